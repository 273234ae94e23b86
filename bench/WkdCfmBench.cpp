// Speed of the worked/confirmed frame over a log of 1,000,000 QSOs: the
// DXCC frame of one entity (its band/mode crosstab and cell texts, as the
// frame's thread computes them), on a log with the Country index every log
// table has; and the locator map's world view, its worked and confirmed
// fields computed and the map drawn by the window. The log holds the columns
// the queries read.

#include "Utils/ProgramSettings.h"
#include "bench/BenchLog.h"
#include "bench/CrosstabBenchLog.h"
#include "contest/WkdCfmQuery.h"
#include "contest/gui/WWLocMapForm.h"
#include "contest/gui/WkdCfmFrame.h"
#include "platform/SqliteDatabase.h"

namespace {

using namespace CrosstabBenchLog;

QString LogFile()
{
  return Folder().path() + QStringLiteral("/Bench.qzd2");
}

// The log with the Country index every log table has, made once.
void MakeIndexedLog()
{
  static bool made = false;
  if (made) {
    return;
  }
  made = true;
  TSqlConnection log;
  MakeLog(log, LogFile());
  log.Execute(QStringLiteral("CREATE INDEX Bench_Country_ind ON Bench (Country)"));
}

void BM_DXCCFrameOneEntity(benchmark::State& State)
{
  MakeIndexedLog();
  TWkdCfmOptions options;
  options.Logs = {QStringLiteral("Bench")};
  options.Bands = Bands;
  options.GridModes = Modes;
  options.Choice.Sent[0] = options.Choice.Received[0] = true;
  const TWkdCfmAward award = InitAwardData(QStringLiteral("DXCC"));
  TSqlConnection log;
  log.Open(LogFile(), somExisting);
  for (auto _ : State) {
    const TWkdCfmCells cells =
        FillWkdCfmCells(RunCrosstab(log, BuildWkdCfmQuery(award, {QStringLiteral("C5")}, options), Modes), options);
    if (WkdCfmCellsEmpty(cells)) {
      State.SkipWithError("no cells");
    }
  }
  State.SetLabel("one entity of 340, 1,000,000 QSOs");
  TargetAtMostMs(State, BenchGoals::WkdCfmEntityMs);
}
BENCHMARK(BM_DXCCFrameOneEntity)->Unit(benchmark::kMillisecond);

// The bench log as the open log; nothing else is asked.
class TBenchWkdCfmPeer : public TWkdCfmPeer {
public:
  QString LogFile() override { return ::LogFile(); }
  QString LogName() override { return QStringLiteral("Bench"); }
  TWkdCfmKeyInput KeyInput() override { return {}; }
  TWkdCfmKeyInput EntryInput() override { return {}; }
  QString ActiveBand() override { return QString(); }
  QString ActiveMode() override { return QString(); }
  void MainKey(int, Qt::KeyboardModifiers) override {}
  void ShowQSOsForBandMode(const QStringList&, const QString&) override {}
  bool SelectLogs(QWidget*, QStringList&) override { return false; }
};

void BM_LocatorMapWorldView(benchmark::State& State)
{
  MakeIndexedLog();
  TBenchWkdCfmPeer peer;
  SetDataFolder(QStringLiteral(ZELQO_PROGRAM_DIR));  // the shipped Maps/GreenMap.gif
  TWWLocMapForm form(peer);
  form.resize(900, 480);
  for (auto _ : State) {
    form.ShowLocators();
    // The fields are read on the window's thread and drawn when they come.
    while (form.Computing()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!form.Caption().startsWith(QStringLiteral("WWLocators: (AA-RR) Wkd = 324"))) {
      State.SkipWithError("wrong number of fields");
    }
  }
  State.SetLabel("fields computed and map drawn, 1,000,000 QSOs");
  TargetAtMostMs(State, BenchGoals::LocatorMapMs);
}
BENCHMARK(BM_LocatorMapWorldView)->Unit(benchmark::kMillisecond);

}  // namespace

// The map's labels need fonts, not a screen: the offscreen platform.
int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
