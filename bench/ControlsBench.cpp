// Speed of the text editor control: appending coloured, wrapped lines as a
// busy cluster window does, and repainting a full window of text. Targets:
// at least 200,000 lines per second appended; a repaint under 5 ms.

#include "bench/BenchTargets.h"
#include "controls/gui/EditQZ.h"

#include <QApplication>
#include <QImage>

namespace {

constexpr int AppendedLines = 100000;

// A spot line of a cluster: long enough to wrap in a narrow window.
QString SpotLine(int Index)
{
  return QStringLiteral("DX de DL%1ABC:     14074.0  K1ABC        FT8 -12 dB 1234 Hz strong signal  %2Z")
      .arg(Index % 10)
      .arg(1000 + Index % 1000);
}

void AppendLines(TEditQZ& Edit, int Count)
{
  for (int i = 0; i < Count; ++i) {
    Edit.AddLine(SpotLine(i));
    const int line = Edit.StringListAttr().Count() - 1;
    // The spotted call in its own colour, as the cluster window marks it.
    Edit.SetFontXY(26, line, 31, line, Qt::blue, Qt::white, fsBold);
  }
}

void MakeEdit(TEditQZ& Edit, bool WordWrap)
{
  Edit.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
  Edit.resize(400, 600);
  Edit.SetScrollBars(ssVertical);
  Edit.SetWordWrap(WordWrap);
}

// The cluster window keeps the last 50 lines.
void BM_AppendClusterLines(benchmark::State& State)
{
  for (auto _ : State) {
    State.PauseTiming();
    TEditQZ edit;
    MakeEdit(edit, true);
    edit.SetMaxCount(50);
    State.ResumeTiming();
    AppendLines(edit, AppendedLines);
    benchmark::DoNotOptimize(edit.StringListAttr().Count());
  }
  State.SetItemsProcessed(State.iterations() * AppendedLines);
  TargetAtLeastPerSecond(State, BenchGoals::AppendLinesPerSecond);
}
BENCHMARK(BM_AppendClusterLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pane that keeps everything (messages window): the text grows to 100,000 lines.
void BM_AppendUnboundedLines(benchmark::State& State)
{
  for (auto _ : State) {
    State.PauseTiming();
    auto edit = std::make_unique<TEditQZ>();
    MakeEdit(*edit, true);
    State.ResumeTiming();
    AppendLines(*edit, AppendedLines);
    benchmark::DoNotOptimize(edit->StringListAttr().Count());
    State.PauseTiming();
    edit.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * AppendedLines);
  TargetAtLeastPerSecond(State, BenchGoals::AppendLinesPerSecond);
}
BENCHMARK(BM_AppendUnboundedLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of a full window (800 x 600) of coloured text with a selection.
void BM_RepaintFullWindow(benchmark::State& State)
{
  TEditQZ edit;
  MakeEdit(edit, false);
  edit.resize(800, 600);
  AppendLines(edit, 200);
  edit.SetSelStart(100);
  edit.SetSelEnd(900);
  QImage target(edit.size(), QImage::Format_RGB32);
  for (auto _ : State) {
    edit.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
  TargetAtMostMs(State, BenchGoals::TextRepaintMs);
}
BENCHMARK(BM_RepaintFullWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
