// Spots from a cluster to the spot file: the cluster fake (tests/peers) sends
// a burst of "DX de" lines over loopback to one telnet connection of the spot
// server, which strips, splits, parses, completes (band plan, modes, country
// tables), filters and appends each record to Temp/SpotsDataList.qz, while
// this program reads and deletes the file under the spot-file mutex as the
// main program's intake does. Target: at least 10,000 spots a second.

#include "Utils/ThreadHelper.h"
#include "bench/BenchTargets.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "refdata/CountryLoader.h"
#include "spots/SpotFiles.h"
#include "spotserver/SpotFilters.h"
#include "spotserver/SpotSink.h"
#include "spotserver/Telnet.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int SpotsPerBurst = 20000;
constexpr int WaitSliceMs = 2;
constexpr qint64 BurstTimeoutMs = 60000;

// Lets the event loop run for a moment.
void Pause()
{
  QEventLoop loop;
  QTimer::singleShot(WaitSliceMs, &loop, &QEventLoop::quit);
  loop.exec();
}

bool LoadReferenceTables(const QString& DataFolder)
{
  const QString log = DataFolder + QStringLiteral("Log/bench.qzd2");
  QDir().mkpath(DataFolder + QStringLiteral("Log"));
  SetBandModeFolders(QStringLiteral(ZELQO_PROGRAM_DIR "/"), DataFolder);
  QString error;
  CreateJetDatabase(log, error);
  const std::unique_ptr<TSqlConnection> connection = CreateADOConnection(log);
  if (!error.isEmpty() || !connection) {
    return false;
  }
  TLogBandModeDatabase database(*connection, nullptr);
  ImportBandPlan(database);
  ImportModes(database);
  LoadBandModeTables(database);
  return LoadCountryTables(QStringLiteral(ZELQO_PROGRAM_DIR "/CountryData/cty.dat"), 0);
}

void BM_ClusterSpotsToSpotFile(benchmark::State& State)
{
  QTemporaryDir folder;
  const QString data = folder.path() + u'/';
  QDir().mkpath(data + QStringLiteral("Temp"));
  if (!LoadReferenceTables(data)) {
    State.SkipWithError("the band plan or the country file could not be loaded");
    return;
  }
  TClusterFakePeer cluster;
  WriteTelnetServers(data, 1, {{QStringLiteral("127.0.0.1"), cluster.Port, true}});
  const std::unique_ptr<TNamedMutex> mutex =
      OpenSpotFileMutex(QStringLiteral("/opt/zelqo-bench/ClusterRelay-%1").arg(getpid()));
  TSpotFilters filters;
  TSpotSink sink(data, *mutex, filters);
  TTelnet telnet(1, sink);
  telnet.Connect();
  if (cluster.WaitFor(QStringLiteral("CONNECTED"), 10000).isNull() ||
      !WaitForCondition(10000, [&] { return telnet.TelnetState() == tsConnected; })) {
    State.SkipWithError("the spot server did not connect to the cluster fake");
    return;
  }
  const QString file = SpotsDataListFile(data);
  for (auto _ : State) {
    cluster.Command("SPOTS " + QByteArray::number(SpotsPerBurst));
    int received = 0;
    QElapsedTimer waited;
    waited.start();
    while (received < SpotsPerBurst && waited.elapsed() < BurstTimeoutMs) {
      Pause();
      const TSpotFileLock lock(*mutex, 1000);
      received += lock.Held() ? int(ReadAndDeleteSpotFile(file).size()) : 0;
    }
    if (received != SpotsPerBurst) {
      State.SkipWithError("spots were lost");
      return;
    }
  }
  State.SetItemsProcessed(State.iterations() * SpotsPerBurst);
  TargetAtLeastPerSecond(State, BenchGoals::ClusterSpotsPerSecond);
  telnet.Disconnect();
  FreeBandModeTables();
  FreeCountryTables();
}
BENCHMARK(BM_ClusterSpotsToSpotFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// The telnet connection hands its events to the main thread's event loop.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  AppState = asRunning;
  return RunBenchmarks(argc, argv);
}
