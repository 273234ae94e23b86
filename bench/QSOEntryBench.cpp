// The QSO entry window on a log of 1,000,000 QSOs: the main-thread time from
// one character typed into the call field (a real key press on the real
// window) to the country labels showing the call's country; and, with five
// other logs of 200,000 QSOs each chosen for searching, the time from the
// look-up timer firing to its result on the window, and the main-thread
// cost of starting the local look-up, whose search of the logs runs on its
// own thread. Between keystrokes the look-up of the previous text runs to
// its end, as it would while the operator types. The logs are built once
// per run with the bulk insert of an import. Runs under the offscreen
// platform unless another one is set.

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/ThreadHelper.h"
#include "bench/BenchLog.h"
#include "controls/gui/EditQZ.h"
#include "logstore/QSOSave.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/QSOEntryForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BenchLog;

const QString CountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");

// The logs the look-up searches, in the same file as the entry's log.
const QStringList SearchedLogs = {"Search1", "Search2", "Search3", "Search4", "Search5"};
constexpr int QSOsPerSearchedLog = 200000;

// Adds the searched logs to Module's file and makes Active the active log again.
void FillSearchedLogs(TLogDataModule& Module, const QString& Active)
{
  for (const QString& name : SearchedLogs) {
    Module.CreateTable(name);
    Module.SetLogName(name);
    TLogBulkInsert bulk(Module);
    ResetInsertParameters();
    for (int i = 0; i < QSOsPerSearchedLog; ++i) {
      FillQSO(Module.InsertValues, i);
      bulk.Insert();
    }
    bulk.Commit();
  }
  Module.SetLogName(Active);
  Module.LogDataSetOpenAndSort(false);
}

// The window on the million-QSO log, built on first use.
struct TBenchEntry {
  std::unique_ptr<TQZIniFile> View;
  std::unique_ptr<TLogDataModule> Module;
  TQSOSaveSettings SaveSettings;
  std::unique_ptr<TQSOSave> Save;
  std::unique_ptr<TQSOEntryForm> Form;
};

TBenchEntry& BenchEntry()
{
  static TBenchEntry entry = [] {
    TBenchEntry result;
    AppState = asRunning;
    SetBandModeFolders(BenchLog::ProgramFolder() + QLatin1Char('/'), BenchLog::DataFolder().path());
    QStringList problems;
    LoadCountryTables(CountryFile, 0, problems);
    MyData.HomeCoordinate = {52.5, 13.4};
    QDir().mkpath(BenchLog::DataFolder().path() + QStringLiteral("/INI"));
    result.View = std::make_unique<TQZIniFile>(BenchLog::DataFolder().path() + QStringLiteral("/INI/view.ini"));
    result.Module = std::make_unique<TLogDataModule>(BenchLog::DataFolder().path(), nullptr, result.View.get());
    FillBenchLog(*result.Module, QStringLiteral("Entry"));
    FillSearchedLogs(*result.Module, QStringLiteral("Entry"));
    // The view's list of logs to search, and the radio it saved: 20 m CW.
    SetViewIniFile(result.View.get());
    WriteLogsList(QStringLiteral("PrevQSOLogs"), SearchedLogs);
    result.Save = std::make_unique<TQSOSave>(*result.Module, result.SaveSettings);
    result.Form = std::make_unique<TQSOEntryForm>(*result.Module, *result.Save, result.View.get());
    result.Form->SetChecked(QStringLiteral("DropDownCallMenu"), true);
    result.Form->show();
    result.Form->CallEdit->setFocus();
    QCoreApplication::processEvents();
    return result;
  }();
  return entry;
}

// Lets the look-up of the call field's text run to its end on its thread
// and its result reach the window.
void FinishLookup(TQSOEntryForm& Form)
{
  Form.SearchInLocalBaseTimerTimer();
  while (Form.QSOEntryDataThread() && !Form.QSOEntryDataThread()->Finished()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  QCoreApplication::processEvents();
}

// Keeps the worst time of the runs; a run whose result is not Done fails the
// benchmark with Error.
bool KeepWorst(benchmark::State& State, double& WorstMs, double Ms, bool Done, const char* Error)
{
  WorstMs = std::max(WorstMs, Ms);
  if (!Done) {
    State.SkipWithError(Error);
  }
  return Done;
}

void BM_EntryKeystrokeToCountryLabels(benchmark::State& State)
{
  TQSOEntryForm& form = *BenchEntry().Form;
  double worstMs = 0;
  QElapsedTimer stroke;
  int calls = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // A call of the log without its last letter, its look-up done.
    form.CallEdit->SetText(QStringLiteral("DL%1AB").arg(calls++ % 100000));
    FinishLookup(form);
    form.CountryLabel->clear();
    State.ResumeTiming();
    stroke.start();
    QTest::keyClick(form.CallEdit, Qt::Key_C);
    const double ms = stroke.nsecsElapsed() / 1e6;
    State.PauseTiming();
    if (!KeepWorst(State, worstMs, ms, form.CountryLabel->text().contains(QStringLiteral("Germany")),
                   "the country labels were not filled")) {
      break;
    }
    State.ResumeTiming();
  }
  State.counters["worst_ms"] = worstMs;
  State.SetLabel("typed character to country labels, 1M-QSO log");
  TargetAtMostMs(State, BenchGoals::EntryKeystrokeToCountryMs);
}
BENCHMARK(BM_EntryKeystrokeToCountryLabels)->Unit(benchmark::kMillisecond);

// From the look-up timer firing to the result on the window: the search of
// the five logs on the worker and the hand-off back to the main thread.
void BM_EntryLookupFiveLogsToResult(benchmark::State& State)
{
  TQSOEntryForm& form = *BenchEntry().Form;
  double worstMs = 0;
  QElapsedTimer lookUp;
  int calls = 0;
  for (auto _ : State) {
    State.PauseTiming();
    form.CallEdit->SetText(QStringLiteral("DL%1ABC").arg(calls++ % 100000));
    form.SetTextForEditForLogField(efName, QString(), false, false);
    State.ResumeTiming();
    lookUp.start();
    form.SearchInLocalBaseTimerTimer();
    while (form.GetTextFromEditForLogField(efName).isEmpty() && lookUp.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double ms = lookUp.nsecsElapsed() / 1e6;
    State.PauseTiming();
    if (!KeepWorst(State, worstMs, ms, form.GetTextFromEditForLogField(efName) == QLatin1String("Hans"),
                   "the name was not filled")) {
      break;
    }
    State.ResumeTiming();
  }
  State.counters["worst_ms"] = worstMs;
  State.SetLabel("look-up timer to result on the window, 5 searched logs of 200,000 QSOs");
  TargetAtMostMs(State, BenchGoals::EntryLookupMs);
}
BENCHMARK(BM_EntryLookupFiveLogsToResult)->Unit(benchmark::kMillisecond);

// What the local look-up costs the main thread: starting the thread and
// applying its result. The search itself runs on the worker.
void BM_EntryLookupMainThreadShare(benchmark::State& State)
{
  TQSOEntryForm& form = *BenchEntry().Form;
  QElapsedTimer worker;
  double workerMs = 0;
  int calls = 0;
  for (auto _ : State) {
    State.PauseTiming();
    form.CallEdit->SetText(QStringLiteral("DL%1ABC").arg(calls++ % 100000));
    State.ResumeTiming();
    form.SearchInLocalBaseTimerTimer();
    State.PauseTiming();
    worker.start();
    while (form.QSOEntryDataThread() && !form.QSOEntryDataThread()->Finished()) {
      QThread::usleep(50);
    }
    workerMs += worker.nsecsElapsed() / 1e6;
    State.ResumeTiming();
    QCoreApplication::processEvents();
  }
  State.counters["worker_ms"] = benchmark::Counter(workerMs, benchmark::Counter::kAvgIterations);
  State.SetLabel("start the look-up and apply its result on the main thread");
  TargetAtMostMs(State, BenchGoals::EntryLookupMainThreadMs);
}
BENCHMARK(BM_EntryLookupMainThreadShare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv, [] { BenchEntry().Form.reset(); });
}
