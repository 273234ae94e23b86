#pragma once
// A real fldigi for the tests: a private copy of the executable (so the
// "fldigi runs" watch sees only this test's fldigi, even beside other tests),
// a private Xvfb, a config folder with a minimal fldigi_def.xml (which skips
// the first-run wizard) and its XML-RPC server on a free loopback port. The
// fldigi operations are pointed at it while it lives.

#include "digital/FldigiUnit.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class TFldigiPeer {
public:
  static constexpr int StartMs = 30000;

  TFldigiPeer()
  {
    Exe = FHome.filePath(QStringLiteral("bin/fldigi"));
    QDir().mkpath(FHome.filePath(QStringLiteral("bin")));
    QDir().mkpath(ConfigDir());
    QFile::copy(QStringLiteral("/usr/bin/fldigi"), Exe);
    QFile defs(ConfigDir() + QStringLiteral("/fldigi_def.xml"));
    if (defs.open(QIODevice::WriteOnly)) {
      defs.write("<FLDIGI_DEFS>\n<MYCALL>K1ABC</MYCALL>\n</FLDIGI_DEFS>\n");
    }
    Port = FreeTcpPort();
    SetFldigiPort(Port);
    SetFldigiExeName(Exe);
  }
  ~TFldigiPeer()
  {
    FFldigi.reset();
    SetFldigiPort(DefaultFldigiPort);
    SetFldigiExeName(QStringLiteral("fldigi"));
  }

  QString ConfigDir() const { return FHome.filePath(QStringLiteral("cfg")); }
  QString HandOverFile() const { return ConfigDir() + QStringLiteral("/temp/log.adif"); }

  // Starts fldigi, in its waterfall-only layout when asked, and waits
  // until it answers; false when it did not. Tests run side by side, so
  // another one may bind the free port first: fldigi then ends, and it is
  // started again on another port.
  bool Start(bool WaterfallOnly = false)
  {
    const QString display = FXvfb.WaitForLine(QString(), StartMs).trimmed();
    if (display.isEmpty()) {
      return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (Launch(display, WaterfallOnly)) {
        return true;
      }
      FFldigi.reset();
      Port = FreeTcpPort();
      SetFldigiPort(Port);
    }
    return false;
  }
  // Like a crash.
  void Kill() { FFldigi->Kill(); }
  bool Running() { return FFldigi != nullptr && FFldigi->Running(); }

  QString Exe;
  quint16 Port = 0;

private:
  bool Launch(const QString& Display, bool WaterfallOnly)
  {
    const QString home = FHome.path();
    FFldigi = std::make_unique<TPeerProcess>(
        Exe,
        QStringList{"--config-dir", ConfigDir(), "--xmlrpc-server-port", QString::number(Port), "--arq-server-port",
                    QString::number(FreeTcpPort())} +
            (WaterfallOnly ? QStringList{"--wo"} : QStringList()),
        QStringList{"DISPLAY=:" + Display, "HOME=" + home, "XDG_RUNTIME_DIR=" + home, "TMPDIR=" + home});
    // Its XML-RPC server answers before its window is built; a log field
    // takes a value once the window is there.
    bool ready = false;
    WaitForCondition(StartMs, [&] {
      FldigiLogSet(flfQTH, QStringLiteral("ready"));
      ready = FldigiLogGet(flfQTH) == QLatin1String("ready");
      return ready || !FFldigi->Running();
    });
    FldigiLogSet(flfQTH, QString());
    return ready;
  }

  QTemporaryDir FHome;
  TPeerProcess FXvfb{QStringLiteral("/usr/bin/Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}};
  std::unique_ptr<TPeerProcess> FFldigi;
};
