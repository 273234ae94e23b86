// UDP bursts into the log: 3,000 QSO datagrams sent at once, as fast as the
// loopback takes them, to the log network and to the WSJT-X link, each into
// a log of its own. Figures: the QSOs stored (target: every one, each once),
// the datagrams the system dropped for a full receive buffer, and the wall
// time from the first datagram until the last
// QSO is in the log.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SocketThreads.h"
#include "Utils/ThreadHelper.h"
#include "bench/BenchTargets.h"
#include "digital/DigitalLinks.h"
#include "digital/WSJTUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogNetwork.h"
#include "logstore/QSOSave.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/digital/DigitalPeerFake.h"
#include "tests/support/LoopbackSocket.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int KBurst = 3000;
constexpr int KWaitMs = 120000;

// A free UDP port on the loopback.
quint16 FreePort()
{
  quint16 port = 0;
  // The socket is closed at once so that the listener under test can bind the same port number.
  close(BindLoopbackSocket(SOCK_DGRAM, port));
  return port;
}

// Sends every datagram from one socket without a pause.
void SendAtOnce(quint16 Port, const std::vector<QByteArray>& Datagrams)
{
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (const QByteArray& datagram : Datagrams) {
    // UDP reports no loss to the sender: a datagram that finds the receive buffer full is gone,
    // and shows only in the receiver's drop count and in the stored total.
    sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof(address));
  }
  close(fd);
}

// The N-th of a run of distinct calls.
QByteArray CallOf(int N)
{
  // N is split into one digit and three letters, so calls repeat only after 175,760. For N = 2999
  // the digit is 9, 299 % 26 = 13 gives N, 2999 / 260 = 11 gives L and the last letter is A:
  // DL9NLA. The length is always six, which the CALL:6 tag of the ADIF text relies on.
  return "DL" + QByteArray::number(N % 10) + QByteArray(1, char('A' + N / 10 % 26)) +
         QByteArray(1, char('A' + N / 260 % 26)) + QByteArray(1, char('A' + N / 6760 % 26));
}

// A data folder with an empty log "Main", new for every run.
class TBurstLog {
public:
  TBurstLog()
  {
    // The program folder is found from the executable's own place, as its sibling "bin", whatever
    // the working directory is. cleanPath leaves no trailing slash, so one is added back.
    const QString bench = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SetBandModeFolders(QDir::cleanPath(bench + QStringLiteral("/../bin")) + QLatin1Char('/'), FFolder.path());
    QDir().mkpath(FFolder.path() + QStringLiteral("/INI"));
    QDir().mkpath(FFolder.path() + QStringLiteral("/DATA"));
    FSettings = std::make_unique<TQZIniFile>(FFolder.path() + QStringLiteral("/INI/zelqo.ini"));
    FView = std::make_unique<TQZIniFile>(FFolder.path() + QStringLiteral("/INI/view.ini"));
    // The module is given plain pointers to both settings stores, which therefore have to outlive
    // it.
    Module = std::make_unique<TLogDataModule>(FFolder.path(), FSettings.get(), FView.get());
    OpenDefaultLog(*Module, QString(), QString());
    Module->CreateTable(QStringLiteral("Main"));
    Module->SetLogName(QStringLiteral("Main"));
    AppState = asRunning;
  }
  ~TBurstLog()
  {
    // Module is declared before the folder and the settings, so left to itself it would be
    // destroyed after them. Resetting it here ends it while they still exist.
    Module.reset();
    FreeBandModeTables();
  }
  QString Folder() const { return FFolder.path(); }
  TQZIniFile& Settings() { return *FSettings; }
  qint64 Stored() { return Module->LogConnection.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Main")).toLongLong(); }
  // Counts different calls, since a lost QSO and a doubled one would cancel out in Stored: 2,999
  // calls with one of them saved twice still make 3,000 rows.
  qint64 Distinct()
  {
    return Module->LogConnection.QueryValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Call FROM Main)"))
        .toLongLong();
  }
  // Runs the events until the log holds Count QSOs or the wait is over.
  void WaitFor(qint64 Count)
  {
    // When the time runs out the loop just ends, and the shortfall shows in the reported counters.
    // The count query runs on every pass, so its cost is part of the measured burst.
    QDeadlineTimer deadline(KWaitMs);
    while (Stored() < Count && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  std::unique_ptr<TLogDataModule> Module;

private:
  QTemporaryDir FFolder;
  std::unique_ptr<TQZIniFile> FSettings;
  std::unique_ptr<TQZIniFile> FView;
};

void Report(benchmark::State& State, qint64 Stored, qint64 Distinct, qint64 Drops, double Ms)
{
  State.counters["stored"] = double(Stored);
  State.counters["stored_once"] = double(Distinct);
  State.counters["kernel_drops"] = double(Drops);
  State.counters["burst_ms"] = Ms;
  TargetCounterAtLeast(State, "stored", KBurst);
  TargetCounterAtLeast(State, "stored_once", KBurst);
  TargetCounterAtMost(State, "kernel_drops", BenchGoals::IntakeKernelDrops);
}

void BM_LogNetworkBurstOf3000(benchmark::State& State)
{
  for (auto _ : State) {
    State.PauseTiming();
    TBurstLog log;
    const quint16 port = FreePort();
    // The client list and the settings below are written before the network starts; closing the
    // file flushes it to disk.
    QFile clients(NetClientsFileName(log.Folder()));
    clients.open(QIODevice::WriteOnly);
    clients.write("127.0.0.1;" + QByteArray::number(port) + ";False\r\n");
    clients.close();
    log.Settings().WriteBool(QStringLiteral("Network"), QStringLiteral("GetMessages"), true);
    log.Settings().WriteInteger(QStringLiteral("Network"), QStringLiteral("GetPort"), port);
    log.Settings().WriteInteger(QStringLiteral("Network"), QStringLiteral("Interface"), 1);
    StartLogNetwork(*log.Module);
    // Datagrams sent before the socket is bound would be lost, so the burst waits for the
    // listener.
    while (!LogNetworkListening()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<QByteArray> datagrams;
    // All datagrams are built before the clock starts. They differ only in the call, which is what
    // lets Distinct count them.
    for (int i = 0; i < KBurst; ++i) {
      datagrams.push_back(LogNetworkDatagram(
          false, lnmNewQSO,
          "<CALL:6>" + CallOf(i) + " <QSO_DATE:8>20240315 <TIME_ON:4>1000 <BAND:3>20M <MODE:3>FT8 <EOR>"));
    }
    State.ResumeTiming();
    QElapsedTimer burst;
    burst.start();
    SendAtOnce(port, datagrams);
    log.WaitFor(KBurst);
    const double ms = double(burst.nsecsElapsed()) / 1e6;
    State.PauseTiming();
    // Read while the network is still running and the log is open.
    Report(State, log.Stored(), log.Distinct(), LogNetworkCounters().KernelDrops, ms);
    StopLogNetwork();
    // The clock must be running when the loop body ends. The log is destroyed after this point, so
    // burst_ms, taken earlier, is the figure without the teardown.
    State.ResumeTiming();
  }
}
BENCHMARK(BM_LogNetworkBurstOf3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

QByteArray QSOLogged(int N)
{
  const QDateTime on(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
  // Wraps the text in a QByteArray, which is streamed as a length and its bytes; a bare const
  // char* would also send the terminating zero and count it.
  const auto text = [](const char* Text) { return QByteArray(Text); };
  QByteArray datagram;
  QDataStream out(&datagram, QIODevice::WriteOnly);
  // Set before the first write, because the byte layout of QDateTime depends on the stream
  // version.
  out.setVersion(QDataStream::Qt_5_4);
  // The order and the integer widths are the message format: without its cast the frequency would
  // go out as four bytes instead of eight. The end time, 12:01, comes before the call, and the
  // start time, 12:00, follows the name.
  out << quint32(WSJTMagic) << quint32(2) << quint32(wmtQSOLogged) << text("WSJT-X") << on.addSecs(60) << CallOf(N)
      << text("JO62") << quint64(14074000) << text("FT8") << text("-05") << text("-12") << text("100") << text("tnx")
      << text("Hans") << on << text("") << text("K1ABC") << text("FN42") << text("") << text("") << text("");
  return datagram;
}

void BM_WSJTBurstOf3000(benchmark::State& State)
{
  for (auto _ : State) {
    State.PauseTiming();
    TBurstLog log;
    TQSOSave save(*log.Module, TQSOSaveSettings());
    const quint16 port = FreePort();
    log.Settings().WriteInteger(QStringLiteral("WSJT"), QStringLiteral("Port"), port);
    // The main settings are a global pointer to this log's store; it is set before the link is
    // made and cleared below before the store goes.
    SetMainIniFile(&log.Settings());
    TFakeDigitalPeer peer;
    peer.Module = log.Module.get();
    peer.Save = &save;
    TDigitalLinks links(peer);
    // The link refers to links, links to peer, and peer points to the module and save, so they are
    // created in that order and go in reverse.
    auto link = std::make_unique<TWSJT_ExtProg>(epWSJT, links);
    link->BeforeRunExtProg();
    while (!link->Listening()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < KBurst; ++i) {
      datagrams.push_back(QSOLogged(i));
    }
    State.ResumeTiming();
    QElapsedTimer burst;
    burst.start();
    SendAtOnce(port, datagrams);
    log.WaitFor(KBurst);
    const double ms = double(burst.nsecsElapsed()) / 1e6;
    State.PauseTiming();
    // The drop count belongs to the link, so it is read before the reset.
    Report(State, log.Stored(), log.Distinct(), link->KernelDrops(), ms);
    link.reset();
    SetMainIniFile(nullptr);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_WSJTBurstOf3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  // The event loop that WaitFor turns needs the application object, so it exists before any
  // benchmark runs.
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
