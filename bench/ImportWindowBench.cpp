// The import window and the export dialog on 1,000,000 QSOs. The export
// writes the whole million-QSO log as an ADIF file from the dialog (OK
// pressed at once, the wait window counting the rows). The import takes that
// file into an empty log through the window's "Import" with its default
// options, while a zero timer notes every turn of the event loop: the
// longest wait between two turns shows how well the window answers (repaint,
// "Abort"), and the shortest time between two changes of the counters that
// they are shown at most every 500 ms (seen up to one poll late). Targets: import at least 100,000
// QSOs/s, export at least 200,000 QSOs/s, the loop turned at least every
// 100 ms, the counters changed at most every 500 ms.

#include "Utils/gui/WaitForm.h"
#include "bench/BenchLog.h"
#include "logstore/LogMaintenance.h"
#include "logstore/gui/ExportForm.h"
#include "logstore/gui/ImportForm.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using namespace BenchLog;

QString ExportFile()
{
  return DataFolder().path() + QStringLiteral("/Export.adi");
}

// The wait window answers the log store as in the program.
class TWaitWindowAnswers : public TNoLogStoreAnswers {
public:
  void StartProgress(int Total) override { StartWaitProgress(Total); }
  bool StepProgress(const QString& Text) override { return StepWaitProgress(Text, true); }
  void HideProgress() override { HideWaitForm(); }
};

// The million-QSO log, with the wait window doing the export's steps.
TLogDataModule& SourceModule()
{
  static TWaitWindowAnswers wait;
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    QStringList problems;
    LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0, problems);
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    result->SetQuestions(&wait);
    FillBenchLog(*result, QStringLiteral("Source"));
    return result;
  }();
  return *module;
}

void BM_ExportFromDialog1M(benchmark::State& State)
{
  TLogDataModule& module = SourceModule();
  bool written = false;
  for (auto _ : State) {
    QTimer::singleShot(0, [] {
      if (auto* form = dynamic_cast<TExportForm*>(QApplication::activeModalWidget())) {
        form->OKButton->click();
      }
    });
    written = ExportLogToADIFWithDialog(module, ExportFile(), true, adifExportFile);
  }
  if (!written) {
    State.SkipWithError("the export did not finish");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  TargetAtLeastPerSecond(State, BenchGoals::ExportPerSecond);
}
BENCHMARK(BM_ExportFromDialog1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Each turn of the event loop while the import runs: the longest gap, and
// the shortest time between two changes of the counter labels.
struct TLoopWatch {
  QElapsedTimer Clock;
  qint64 LastTurn = 0;
  qint64 LongestGap = 0;
  qint64 LastChange = -1;
  qint64 ShortestChange = std::numeric_limits<qint64>::max();
  QString Shown;

  void Turn(const QString& Counters)
  {
    const qint64 now = Clock.elapsed();
    LongestGap = std::max(LongestGap, now - LastTurn);
    LastTurn = now;
    if (Counters == Shown) {
      return;
    }
    if (LastChange >= 0) {
      ShortestChange = std::min(ShortestChange, now - LastChange);
    }
    LastChange = now;
    Shown = Counters;
  }
};

void BM_ImportWindowADIF1M(benchmark::State& State)
{
  SourceModule();
  if (!QFile::exists(ExportFile())) {
    State.SkipWithError("run the export first");
    return;
  }
  TImportRunResult result;
  TLoopWatch watch;
  for (auto _ : State) {
    State.PauseTiming();
    QFile::remove(DataFolder().path() + QStringLiteral("/Log/Import.qzd2"));
    TLogDataModule module(DataFolder().path(), nullptr, nullptr);
    OpenDefaultLog(module, DataFolder().path() + QStringLiteral("/Log/Import.qzd2"), QString());
    module.CreateTable(QStringLiteral("Import"));
    module.SetLogName(QStringLiteral("Import"));
    TImportForm form(module, importADIF);
    form.SetFileName(ExportFile(), true);
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] { watch.Turn(form.TotalLabel->text()); });
    loop.start(0);
    State.ResumeTiming();
    watch.Clock.start();
    result = form.ImportFile();
    loop.stop();
  }
  if (result.Counters.AddRecords != KQSOs) {
    State.SkipWithError("the import did not take every QSO");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["loop_gap_ms"] = double(watch.LongestGap);
  State.counters["counter_gap_ms"] = double(watch.ShortestChange);
  TargetAtLeastPerSecond(State, BenchGoals::ImportIntoEmptyLogPerSecond);
  TargetCounterAtMost(State, "loop_gap_ms", BenchGoals::LongestStallMs);
  // Changes are seen at the loop's turns, up to one poll (40 ms) late.
  TargetCounterAtLeast(State, "counter_gap_ms", BenchGoals::ImportCounterGapMs);
}
BENCHMARK(BM_ImportWindowADIF1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
