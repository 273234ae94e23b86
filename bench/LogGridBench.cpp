// The log grid on a log of 1,000,000 QSOs: the time from making the window
// to its first painted rows, and a scroll from the top to the bottom page by
// page with the longest single step (a main-thread stall) as a counter. The
// log is built once per run with the bulk insert of an import. Runs under
// the offscreen platform unless another one is set.

#include "logstore/LogDataModule.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/FlagImages.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Shows the window and waits until it can be painted.
void ShowExposed(TGridForm* Form)
{
  Form->resize(1000, 700);
  Form->show();
  while (!Form->windowHandle() || !Form->windowHandle()->isExposed()) {
    QCoreApplication::processEvents();
  }
}

constexpr int KQSOs = 1000000;
const QString BenchLog = QStringLiteral("Grid");

QString ProgramFolder()
{
  return QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../bin"));
}

QTemporaryDir& DataFolder()
{
  static QTemporaryDir folder;
  return folder;
}

void FillQSO(TLogRecord& Values, int I)
{
  static const QString Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  const auto set = [&Values](const char* Field, const QVariant& Value) {
    Values[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  };
  set("Call", QStringLiteral("DL%1ABC").arg(I % 100000));
  set("DateQSO", 40000.0 + I / 100);
  set("TimeQSO", (I % 1440) / 1440.0);
  set("Freq", 14.0 + (I % 50) / 1000.0);
  set("BandADIF", QStringLiteral("20M"));
  set("Mode", Modes[I % 4]);
  set("RSTR", QStringLiteral("599"));
  set("RSTS", QStringLiteral("579"));
  set("Name", QStringLiteral("Hans"));
  set("Country", QStringLiteral("Germany"));
  set("FlagNumer", 1 + I % 500);
  set("QSLR", I % 3 == 0);
  set("QSLS", I % 2 == 0);
  set("PrintQueue", I % 7 == 0 ? QStringLiteral("Q") : QString());
}

// The module with the million-QSO log active, built on first use.
TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    OpenDefaultLog(*result, DataFolder().path() + QStringLiteral("/Log/Grid.qzd2"), QString());
    result->CreateTable(BenchLog);
    result->SetLogName(BenchLog);
    {
      TLogBulkInsert bulk(*result);
      ResetInsertParameters();
      for (int i = 0; i < KQSOs; ++i) {
        FillQSO(result->InsertValues, i);
        bulk.Insert();
      }
      bulk.Commit();
    }
    result->LogDataSetOpenAndSort(false);
    LoadFlagImages(ProgramFolder());
    return result;
  }();
  return *module;
}

void BM_GridFirstRows(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  int pages = 0;
  for (auto _ : State) {
    auto* form = new TGridForm(module, nullptr);
    ShowExposed(form);
    form->GridLog()->viewport()->repaint();
    State.PauseTiming();
    pages = form->Model()->PagesRead();
    delete form;
    State.ResumeTiming();
  }
  State.counters["rows"] = module.RecordCount();
  State.counters["pages_read"] = pages;
  State.SetLabel("make the window and paint its first rows; target < 100 ms");
}
BENCHMARK(BM_GridFirstRows)->Unit(benchmark::kMillisecond);

void BM_GridScrollTopToBottom(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  auto* form = new TGridForm(module, nullptr);
  ShowExposed(form);
  QTableView* grid = form->GridLog();
  QScrollBar* bar = grid->verticalScrollBar();
  double longest = 0;
  int steps = 0;
  for (auto _ : State) {
    bar->setValue(0);
    QElapsedTimer step;
    while (bar->value() < bar->maximum()) {
      step.start();
      bar->setValue(bar->value() + bar->pageStep());
      grid->viewport()->repaint();
      longest = std::max(longest, step.nsecsElapsed() / 1e6);
      ++steps;
    }
  }
  State.counters["pages"] = steps;
  State.counters["longest_step_ms"] = longest;
  State.counters["pages_read"] = form->Model()->PagesRead();
  State.SetLabel("page by page, each step scrolled and painted; target: longest step < 16 ms");
  delete form;
}
BENCHMARK(BM_GridScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
