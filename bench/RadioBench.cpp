// The radio pair against real rigctld programs (the dummy rig on free
// loopback ports, started and ended by this program). Targets: a frequency
// change at rigctld reaches DataChanged on the main thread in under
// 100 ms (95th percentile) with StatusCommandPollInterval 20 ms; two radios
// polled at the default interval cost under 1% of one core.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "bench/BenchTargets.h"
#include "station/Trx.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int StartWaitMs = 10000;
constexpr int IdleSeconds = 5;
// A waited-for condition is tested again only after a slice has passed, so a measured latency can
// come out up to about 5 ms longer than the change really took.
constexpr int WaitSliceMs = 5;

// Both this and the rig pointers are borrowed from locals of main, so they are valid only while
// main is running the benchmarks. Radio 1 uses Rigs[0], radio 2 uses Rigs[1].
QTemporaryDir* DataDir = nullptr;
TRigctldPeer* Rigs[2] = {nullptr, nullptr};

// Condition is tested before the clock, so one that already holds returns true without entering
// the event loop. The nested loop handles the main thread's events, which is how reports queued
// for it arrive during the wait.
bool WaitFor(qint64 TimeoutMs, const std::function<bool()>& Condition)
{
  QElapsedTimer timer;
  timer.start();
  while (!Condition()) {
    if (timer.elapsed() > TimeoutMs) {
      return false;
    }
    // Sleeps in the event loop, so the wait itself costs no processor time.
    QEventLoop loop;
    QTimer::singleShot(WaitSliceMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// A client of its own that turns the radio's knob: "F" and its RPRT line.
class TKnob {
public:
  explicit TKnob(quint16 Port)
  {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(Port);
    Connected = connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~TKnob() { close(FSocket); }
  // Blocks until rigctld answers, so on return the command has been processed. For 14000100 the
  // line is "F 14000100" and a newline, 11 bytes. MSG_NOSIGNAL turns a closed connection into an
  // error return instead of a signal that ends the program.
  bool Set(quint64 Freq)
  {
    const QByteArray line = "F " + QByteArray::number(Freq) + '\n';
    if (send(FSocket, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size()) {
      return false;
    }
    char reply[64];
    return recv(FSocket, reply, sizeof(reply), 0) > 0;
  }
  bool Connected = false;

private:
  int FSocket = -1;
};

// Both radios' back-end files in network mode, polled at Interval ms.
void WriteBackEndFiles(int Interval)
{
  for (int radio = 1; radio <= 2; ++radio) {
    TQZIniFile file(DataDir->path() + QStringLiteral("/INI/CAT/Hamlib%1.ini").arg(radio));
    file.WriteBool("RIGSetup", "NetworkRadio", true);
    file.WriteString("RIGSetup", "NetAddress", "127.0.0.1");
    file.WriteInteger("RIGSetup", "NetPort", Rigs[radio - 1]->Port);
    file.WriteInteger("RIGSetup", "StatusCommandPollInterval", Interval);
  }
}

// The radios opened on the back-end files; OnChange hears every report.
std::unique_ptr<TTrx> OpenPair(int Interval, TOnTrxDataChange OnChange)
{
  // The files are written before the pair exists, so the radios open with this benchmark's
  // interval and not the one an earlier benchmark left.
  WriteBackEndFiles(Interval);
  auto pair = std::make_unique<TTrx>(std::move(OnChange));
  for (int radio = 1; radio <= 2; ++radio) {
    pair->GetData(radio)->OpenRadio();
  }
  return pair;
}

// Counts the processor time of all threads of this process, polling threads included. The rigctld
// programs are processes of their own and stay out of it.
double ProcessCpuSeconds()
{
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

void BM_FrequencyChangeToWindows(benchmark::State& State)
{
  // Declared before the pair, so it outlives the callback that writes to it.
  quint64 shown = 0;
  std::unique_ptr<TTrx> pair = OpenPair(20, [&shown](TTrxData* Sender, quint32 Mask) {
    // Both radios are polled, but the knob turns only the first one, so reports of the second are
    // ignored.
    if (Sender->NumberRadio() == 1 && (Mask & tdcFreqRx)) {
      shown = Sender->TrxFreqRx();
    }
  });
  TKnob knob(Rigs[0]->Port);
  if (!knob.Connected || !WaitFor(StartWaitMs, [&] { return pair->GetData(1)->CATLink() == clkUp; })) {
    State.SkipWithError("rigctld not reached");
    return;
  }
  std::vector<double> latencies;
  quint64 freq = 14000000;
  for (auto _ : State) {
    // Each round needs a new value: a repeated one would already equal shown and end the wait at
    // once. The 100 rounds run from 14000100 to 14010000.
    freq += 100;
    if (!knob.Set(freq)) {
      State.SkipWithError("the knob's rigctld client failed");
      return;
    }
    // Started after the knob has its reply, so the client's own round trip is not part of the
    // latency.
    QElapsedTimer timer;
    timer.start();
    WaitFor(StartWaitMs, [&] { return shown == freq; });
    latencies.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(latencies.begin(), latencies.end());
  // With 100 samples the index is 99 * 0.95 = 94.05, cut to 94: the 95th smallest latency.
  State.counters["p95_ms"] = latencies[size_t(double(latencies.size() - 1) * 0.95)];
  State.SetLabel("rigctld F to DataChanged, poll 20 ms");
  TargetCounterAtMost(State, "p95_ms", BenchGoals::FrequencyChangeP95Ms);
}
BENCHMARK(BM_FrequencyChangeToWindows)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoRadiosIdleCpu(benchmark::State& State)
{
  std::unique_ptr<TTrx> pair = OpenPair(500, [](TTrxData*, quint32) {});
  // Both links must be up first, or the cost of connecting would count as idle load.
  if (!WaitFor(StartWaitMs,
               [&] { return pair->GetData(1)->CATLink() == clkUp && pair->GetData(2)->CATLink() == clkUp; })) {
    State.SkipWithError("rigctld not reached");
    return;
  }
  double percent = 0;
  for (auto _ : State) {
    const double cpuStart = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(IdleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    // Share of one core: 0.05 s of processor time over 5 s of wall time gives 1 percent.
    percent = (ProcessCpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9) * 100;
  }
  State.counters["cpu_percent"] = percent;
  State.SetLabel("two radios polled every 500 ms");
  TargetCounterAtMost(State, "cpu_percent", BenchGoals::TwoRadiosCpuPercent);
}
BENCHMARK(BM_TwoRadiosIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  // Declared before the view file and the rigs, so the folder is removed only after they are gone.
  QTemporaryDir dataDir;
  DataDir = &dataDir;
  QDir().mkpath(dataDir.path() + QStringLiteral("/INI/CAT"));
  SetDataFolder(dataDir.path() + QLatin1Char('/'));
  TQZIniFile view(dataDir.path() + QStringLiteral("/INI/zelqo_view.ini"));
  view.WriteInteger("CATSetup", "CATType", ctHamlib);
  view.WriteInteger("CATSetup2", "CATType", ctHamlib);
  view.WriteInteger("CATSetup", "ModeFrom", mfRadio);
  view.WriteInteger("CATSetup2", "ModeFrom", mfRadio);
  SetViewIniFile(&view);
  AppState = asRunning;
  TRigctldPeer rig1;
  TRigctldPeer rig2;
  Rigs[0] = &rig1;
  Rigs[1] = &rig2;
  if (!rig1.Listening() || !rig2.Listening()) {
    qWarning("rigctld did not start");
    return 1;
  }
  const int result = RunBenchmarks(argc, argv);
  // Undone while view still exists, so the settings code keeps no pointer to a destroyed local.
  AppState = asCreated;
  SetViewIniFile(nullptr);
  return result;
}
