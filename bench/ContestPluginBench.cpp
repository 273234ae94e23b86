// Rule calls through the contest plug-in wrappers, as the contest window
// makes them for every typed call and exchange: GetFrom_Call, CheckNr and
// GetFrom_Call_Nr of the CQ WW RTTY plug-in (contest lock, wide strings,
// country look-up through the host) for 10,000 real calls.

#include "bench/BenchTargets.h"
#include "contest/ContestPluginLibrary.h"
#include "contest/PluginHost.h"
#include "refdata/CountryLoader.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

constexpr int cQSOCount = 10000;

// Takes the first cQSOCount calls in file order, skipping blank lines and lines that start with
// '#'. The list is empty when the file cannot be opened, which BM_RuleCallsPerQSO takes as a
// reason to skip.
QStringList RealCalls()
{
  QFile file(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"));
  QStringList calls;
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QByteArray call = line.trimmed();
      if (!call.isEmpty() && !call.startsWith('#') && calls.size() < cQSOCount) {
        calls.append(QString::fromLatin1(call));
      }
    }
  }
  return calls;
}

// A configuration folder with a European station.
bool WriteStation(const QTemporaryDir& Data)
{
  // The last folder must bear the configuration name that PluginSetContestData is given later,
  // "bench".
  QDir().mkpath(Data.filePath(QStringLiteral("Contests/bench")));
  QFile ini(Data.filePath(QStringLiteral("Contests/bench/Contest.ini")));
  // A failed write returns -1, hence the test for more than 0. The text is flushed when ini closes
  // on return, so it is on disk before the plug-in is loaded.
  return ini.open(QIODevice::WriteOnly) && ini.write("[StationSetup]\nCountry=DL\nContinent=EU\nWAZ=14\n") > 0;
}

// All loading happens before the timed loop, so only the three rule calls per call sign are
// measured. The folder is declared before the plug-in and so is removed after the plug-in object
// is destroyed.
void BM_RuleCallsPerQSO(benchmark::State& State)
{
  QTemporaryDir data;
  const QStringList calls = RealCalls();
  if (!LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0) || calls.isEmpty() ||
      !WriteStation(data)) {
    State.SkipWithError("install hamradio-files (make deps)");
    return;
  }
  InitHostFunctions();
  TContestPluginLibrary plugin;
  QString error;
  if (!plugin.Load(QStringLiteral(ZELQO_PROGRAM_DIR "/Contests/contest_ww_rtty.so"), error)) {
    const std::string text = error.toStdString();
    State.SkipWithError(text.c_str());
    return;
  }
  // QTemporaryDir gives its path without a closing slash, so one is added.
  plugin.PluginSetContestData(data.path() + QLatin1Char('/'), QStringLiteral("bench"), QString());
  const QString band = QStringLiteral("20M");
  const QString mode = QStringLiteral("RTTY");
  const QString zone = QStringLiteral("14");
  qint64 points = 0;
  for (auto _ : State) {
    QString received;
    QString mults;
    for (const QString& call : calls) {
      points += plugin.PluginGetFrom_Call(call, band, mode, true, received, mults);
      points += plugin.PluginCheckNr(call, zone, QString(), true);
      points += plugin.PluginGetFrom_Call_Nr(call, zone, band, mode, true, mults);
    }
    // Using the sum keeps the compiler from dropping the results as unused.
    benchmark::DoNotOptimize(points);
  }
  // One item is one call sign with its three rule calls, counted from the list really read.
  State.SetItemsProcessed(State.iterations() * calls.size());
  State.SetLabel("10,000 QSOs per iteration");
  TargetAtMostMs(State, BenchGoals::RuleCallsTenThousandMs);
}
BENCHMARK(BM_RuleCallsPerQSO)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
