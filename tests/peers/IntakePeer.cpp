// The program's intakes in a process of their own, for the tests that kill
// it: opens the log "Main" of a data folder, starts the log network (it
// listens when the settings say so) and, when they give [WSJT] Port, the
// WSJT-X link, and with "hold" holds
// the log as an import does, so that every QSO received waits behind it.
// Reports on standard output:
//   "LISTENING" once the listeners are bound,
//   "RECEIVED <n> STORED <m> WAITING <w>" whenever it changes, and right
//   after "LISTENING": the log network's counters and the writes waiting
//   for the log.
// Commands on standard input: "release" ends the hold. It ends by itself
// after two minutes at the latest, so it never outlives a test that crashed.
//   zelqo_intake_peer <data folder> <band plan folder> [hold]

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "digital/DigitalLinks.h"
#include "digital/WSJTUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogNetwork.h"
#include "logstore/LogWriteQueue.h"
#include "logstore/QSOSave.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/digital/DigitalPeerFake.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

void Say(const QString& Line)
{
  std::printf("%s\n", Line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: zelqo_intake_peer <data folder> <band plan folder> [hold]\n");
    return 2;
  }
  const QString folder = args[1];
  SetBandModeFolders(args[2], folder);
  TQZIniFile settings(folder + QStringLiteral("/INI/zelqo.ini"));
  TQZIniFile view(folder + QStringLiteral("/INI/view.ini"));
  TLogDataModule module(folder, &settings, &view);
  if (!OpenDefaultLog(module, QString(), QString()) || !module.SetLogName(QStringLiteral("Main"))) {
    Say(QStringLiteral("FAILED no log Main"));
    return 1;
  }
  AppState = asRunning;
  auto hold = args.value(3) == QLatin1String("hold") ? std::make_unique<TLogWriteHold>() : nullptr;
  StartLogNetwork(module);
  TQSOSave save(module, TQSOSaveSettings());
  TFakeDigitalPeer peer;
  peer.Module = &module;
  peer.Save = &save;
  TDigitalLinks links(peer);
  std::unique_ptr<TWSJT_ExtProg> link;
  if (settings.ReadInteger(QStringLiteral("WSJT"), QStringLiteral("Port"), 0) > 0) {
    SetMainIniFile(&settings);
    link = std::make_unique<TWSJT_ExtProg>(epWSJT, links);
    link->BeforeRunExtProg();
  }

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    if (size <= 0) {
      input.setEnabled(false);
    } else if (QByteArray(buffer, int(size)).contains("release")) {
      hold.reset();
    }
  });
  bool listening = false;
  QString last;
  QTimer report;
  QObject::connect(&report, &QTimer::timeout, [&] {
    if (!listening && (!ReadLogNetworkSettings(&settings).GetMessages || LogNetworkListening()) &&
        (!link || link->Listening())) {
      listening = true;
      Say(QStringLiteral("LISTENING"));
      // The counters follow at once, also when they were told before.
      last.clear();
    }
    const TLogNetworkCounters counters = LogNetworkCounters();
    const QString line = QStringLiteral("RECEIVED %1 STORED %2 WAITING %3")
                             .arg(counters.Received)
                             .arg(counters.Stored)
                             .arg(PendingLogWrites());
    if (line != last) {
      last = line;
      Say(line);
    }
  });
  report.start(5);
  QTimer::singleShot(120000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  link.reset();
  StopLogNetwork();
  return result;
}
