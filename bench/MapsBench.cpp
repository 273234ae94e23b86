// The map windows' pictures at 1920 x 1080: a repaint (DrawMap composing the
// overlay on the land picture and pasting it onto the panel) with 1,000
// paths drawn, and a rebuild of the land picture with the night shading,
// for the flat map, the globe and the azimuthal map. The overlay holds the
// store's 50 spots (its capacity) and 950 selected QSOs, and the DX path.

#include "Utils/GlobalVariable.h"
#include "bench/BenchTargets.h"
#include "refdata/AzimuthMap.h"
#include "refdata/FlatMap.h"
#include "refdata/GlobeMap.h"

#include <QGuiApplication>
#include <QPainter>

#include <memory>

namespace {

const QSize cPanel(1920, 1080);
constexpr int cPaths = 1000;

TCoordinate SpreadPosition(int Index)
{
  // A fixed spread over the inhabited latitudes and every longitude.
  return {-50.0 + (Index * 37) % 120, -180.0 + (Index * 97) % 360};
}

// The selected QSOs from the 51st path on; Shift moves every far end.
std::vector<TShowCallToCallOnMaps::TSelectedCallsData> SelectedQSOs(int Shift)
{
  std::vector<TShowCallToCallOnMaps::TSelectedCallsData> selected;
  for (int i = 50; i < cPaths; ++i) {
    selected.push_back({SpreadPosition(i), {QStringLiteral("QSO%1").arg(i), SpreadPosition(i * 7 + 3 + Shift)}});
  }
  return selected;
}

void FillOverlay()
{
  TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
  MyData.HomeCoordinate = {51.5, -0.1};
  overlay.DX = {QStringLiteral("K1ABC"), {40.7, -74}};
  overlay.ClearSpots();
  for (int i = 0; i < 50; ++i) {
    const TCoordinate from = SpreadPosition(i);
    const TCoordinate to = SpreadPosition(i * 7 + 3);
    overlay.AddSpots(QStringLiteral("DX%1").arg(i), QStringLiteral("SP%1").arg(i), 14000000, QDateTime());
    overlay.SpotCalls.SetValue(
        i, {{QStringLiteral("DX%1").arg(i), to}, {QStringLiteral("SP%1").arg(i), from}, {}, 14000000});
  }
  overlay.SetSelectedCalls(SelectedQSOs(0));
}

std::unique_ptr<TMapPicture> NewPicture(int Kind)
{
  switch (Kind) {
    case 0:
      return std::make_unique<TFlatMapPicture>();
    case 1:
      return std::make_unique<TGlobePicture>();
    default: {
      auto azimuth = std::make_unique<TAzimuthPicture>();
      azimuth->Center_Lat = 51.5;
      azimuth->Center_Lon = -0.1;
      return azimuth;
    }
  }
}

const char* KindName(int Kind)
{
  static const char* const names[] = {"flat map", "globe", "azimuthal map"};
  return names[Kind];
}

// Range 0: the projection; range 1: 0 for a paint after the DX station
// changed (a keystroke: the lists' layer is kept), 1 for a paint after the
// lists changed (everything is drawn again, the paths' shapes are kept), 2
// for a paint after another 950 QSOs were selected (their paths are
// projected anew).
void BM_DrawMap(benchmark::State& State)
{
  if (!LoadWorldMap()) {
    State.SkipWithError("World.dat is missing from the program folder");
    return;
  }
  FillOverlay();
  const int kind = int(State.range(0));
  const int change = int(State.range(1));
  // Two selections that share no path, taken in turn.
  const std::vector<TShowCallToCallOnMaps::TSelectedCallsData> selections[] = {SelectedQSOs(0), SelectedQSOs(1)};
  auto map = NewPicture(kind);
  map->Options.DrawShadow = true;
  map->Options.ShowCalls = true;
  map->Options.ShowAzimuth = true;
  map->Rebuild(cPanel, QDateTime::currentDateTimeUtc());
  QImage panel(cPanel, QImage::Format_RGB32);
  int step = 0;
  for (auto _ : State) {
    TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
    overlay.DX.Coord = SpreadPosition(++step);
    if (change == 1) {
      overlay.ClearWhoSpotMy();
    } else if (change == 2) {
      overlay.SetSelectedCalls(selections[step % 2]);
    }
    QString caption;
    const QImage picture = map->DrawMap(false, caption);
    QPainter canvas(&panel);
    map->PasteToCanvas(canvas, picture, cPanel);
    benchmark::DoNotOptimize(caption);
  }
  static const char* const changes[] = {", new DX, 1000 paths kept", ", 1000 paths drawn again",
                                        ", 950 new QSOs, 1000 paths drawn again"};
  State.SetLabel(std::string(KindName(kind)) + changes[change]);
  TargetAtMostMs(State, BenchGoals::MapRepaintMs);
}
BENCHMARK(BM_DrawMap)->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_RebuildWithNightShading(benchmark::State& State)
{
  if (!LoadWorldMap()) {
    State.SkipWithError("World.dat is missing from the program folder");
    return;
  }
  const int kind = int(State.range(0));
  auto map = NewPicture(kind);
  map->Options.DrawShadow = true;
  for (auto _ : State) {
    map->Rebuild(cPanel, QDateTime::currentDateTimeUtc());
    benchmark::DoNotOptimize(map->WorldBitMap.constBits());
  }
  State.SetLabel(KindName(kind));
  TargetAtMostMs(State, BenchGoals::MapRebuildMs);
}
BENCHMARK(BM_RebuildWithNightShading)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  // Pictures and their labels need fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication application(argc, argv);
  SetWorldMapFolder(QStringLiteral(ZELQO_PROGRAM_DIR));
  return RunBenchmarks(argc, argv);
}
