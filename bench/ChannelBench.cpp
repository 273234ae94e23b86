// The inter-process channel between two real processes: this program holds
// the server end, the test peer program (tests/peers) the client end, which
// echoes every text. Targets (BenchGoals): round trips (server -> client ->
// server) per second with 100 texts in flight, and the time of one text
// there and back, one at a time, on a quiet machine and with a busy program
// on every core.

#include "Utils/IPCServerQZ.h"
#include "bench/BenchTargets.h"
#include "bench/BusyCores.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

TIPCServerQZ* Server = nullptr;
qint64 Echoes = 0;

// Runs the event loop until Count more echoes have come back.
void WaitForEchoes(qint64 Count)
{
  const qint64 target = Echoes + Count;
  while (Echoes < target) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void BM_ChannelOneText(benchmark::State& State)
{
  std::optional<TBusyCores> load;
  if (State.range(0) != 0) {
    load.emplace();
  }
  for (auto _ : State) {
    Server->WriteString(QStringLiteral("SPOT 14025.0 DL1ABC"));
    WaitForEchoes(1);
  }
  State.SetLabel("round trip of one text");
  TargetAtMostMs(State, BenchGoals::ChannelOneTextMs);
}
BENCHMARK(BM_ChannelOneText)->ArgName("busy_cores")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ChannelRoundTrips(benchmark::State& State)
{
  const int batch = static_cast<int>(State.range(0));
  for (auto _ : State) {
    for (int i = 0; i < batch; ++i) {
      Server->WriteString(QStringLiteral("SPOT 14025.0 DL1ABC"));
    }
    WaitForEchoes(batch);
  }
  State.SetItemsProcessed(State.iterations() * batch);
  State.SetLabel("items/s = round trips/s");
  TargetAtLeastPerSecond(State, BenchGoals::ChannelRoundTripsPerSecond);
}
BENCHMARK(BM_ChannelRoundTrips)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  // A runtime folder of its own, so the benchmark leaves nothing behind.
  QTemporaryDir runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  const QString channel = IPCChannelName(QStringLiteral("/bench/Helper%1").arg(QCoreApplication::applicationPid()));
  auto server = std::make_unique<TIPCServerQZ>(channel);
  Server = server.get();
  server->SetOnReadEvent([](TIPCCustomQZ*, const QString&) { ++Echoes; });
  QProcess peer;
  // The peer logs each text it reads; unread here, it would only wake this
  // process once per text.
  peer.setStandardOutputFile(QProcess::nullDevice());
  peer.start(QStringLiteral(ZELQO_IPC_PEER), {QStringLiteral("client"), channel});
  if (!peer.waitForStarted(5000)) {
    return 1;
  }
  WaitForEchoes(1);  // the client's echo of the answer to its announcement

  const int result = RunBenchmarks(argc, argv);

  server->CloseRemoteApp();
  peer.waitForFinished(5000);
  server.reset();
  return result;
}
