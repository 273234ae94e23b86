#pragma once
// A Python web fake of tests/online (Script, on a free loopback port, with
// Args after the port) as a child of the test: it is ready once it printed
// "LISTENING". The fakes that keep a request log answer it on /_log. Main
// thread of a test.

#include "Utils/HTTPSendThread.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QStringList>

struct TLoopbackPeer {
  explicit TLoopbackPeer(const char* Script, const QStringList& Args = {})
      : Port(FreeTcpPort()),
        // Debian's own Python, whatever else the PATH offers; -B: the shared
        // module leaves no byte code in the source tree.
        Process(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-B"), QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/") + QLatin1String(Script),
                        QString::number(Port)} +
                Args)
  {
    Listening = !Process.WaitForLine(QStringLiteral("LISTENING"), 20000).isNull();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }
  // The answer to a GET of one of the fake's own paths ("/_log").
  QByteArray Get(const QString& Path) const { return HTTPGetText(Base() + Path, 0, nullptr, false); }
  // Every request the fake has answered, one a line.
  QString Log() const { return QString::fromUtf8(Get(QStringLiteral("/_log"))); }
  int Count(const QString& Part) const { return int(Log().count(Part)); }

  const quint16 Port;
  TPeerProcess Process;
  bool Listening = false;
};
