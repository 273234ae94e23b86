// A full redraw of a band map with 500 spots in its span: one copy of the
// visible spots out of the store, the scale with band-plan segments and
// markers, and the calls placed and drawn, into a 1920 × 1080 vertical map
// and a 1920-wide horizontal map. Target: under 8 ms each, so the map
// follows a turning VFO.

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "bench/BenchTargets.h"
#include "platform/DateTime.h"
#include "spots/SpotsCall.h"
#include "spots/gui/BandMapDraw.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

constexpr int SpotCount = 500;
constexpr quint64 RadioFreq = 14100000;

// 500 spots spread over the span around the radio.
void FillStore(TSpotsCall& Store, quint64 Lower, quint64 Upper)
{
  const double now = DateTimeToSerial(QDateTime::currentDateTimeUtc());
  const quint64 step = (Upper - Lower) / (SpotCount + 1);
  for (int i = 0; i < SpotCount; ++i) {
    TSpot spot;
    spot.SetDXCall(QStringLiteral("K%1ABC").arg(i));
    spot.SetSpotterCall(QStringLiteral("G4ABC"));
    spot.SetInfo(QStringLiteral("cq test"));
    spot.SetBandADIF(QStringLiteral("20M"));
    spot.SetMode(QStringLiteral("CW"));
    spot.Freq = Lower + quint64(i + 1) * step;
    spot.DateTimeSpot = spot.DateTimeOfGet = now;
    Store.Append(spot, true);
  }
}

std::vector<TBand> Segments()
{
  TBand cw;
  cw.Low = 14.0;
  cw.High = 14.07;
  cw.Color = 0xF0FFD0;
  TBand digital = cw;
  digital.Low = 14.07;
  digital.High = 14.1;
  digital.Color = 0xD0F0FF;
  TBand phone = cw;
  phone.Low = 14.1;
  phone.High = 14.35;
  phone.Color = 0xFFE0E0;
  return {cw, digital, phone};
}

TBandMapRadio Radio()
{
  TBandMapRadio radio;
  radio.FreqRx = RadioFreq;
  radio.FreqTx = RadioFreq + 2000;
  radio.ShowTxMarker = true;
  radio.BandTx = QStringLiteral("20M");
  return radio;
}

TBandMapLook Look()
{
  TBandMapLook look;
  look.ShowFreq = true;
  look.ShowRemarks = true;
  look.FreqSpotDelta = 300;
  return look;
}

// Runs Draw on an image of Size over a store filled across Span.
template <class TDraw>
void RunRedraw(benchmark::State& State, QSize Size, const TBandMapSpan& Span, TDraw Draw)
{
  TargetAtMostMs(State, BenchGoals::BandMapRedrawMs);
  QTemporaryDir folder;
  TQZIniFile ini(folder.filePath(QStringLiteral("main.ini")));
  TGlobalThreadSaveVariable settings(ini);
  TSpotsCall store(SpotCount, settings);
  FillStore(store, Span.LowerEdge(), Span.UpperEdge());
  QImage bitmap(Size, QImage::Format_RGB32);
  const std::vector<TBand> segments = Segments();
  std::size_t visible = 0;
  for (auto _ : State) {
    const std::vector<TSpot> spots = store.CopyFreqRange(Span.UpperEdge(), Span.LowerEdge(), 1, false);
    QPainter canvas(&bitmap);
    const TPlacedCalls calls = Draw(canvas, Span, segments, spots);
    visible = calls.Before.size() + calls.After.size();
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  State.counters["spots"] = double(visible);
}

// Arg 1: the vertical map, 0: the horizontal map.
void BM_Redraw(benchmark::State& State)
{
  const bool vertical = State.range(0) == 1;
  const QSize size = vertical ? QSize(1920, 1080) : QSize(1920, 240);
  TBandMapSpan span;
  span.HerzInPoint = 100;
  span.Height = quint32(vertical ? size.height() : size.width());
  span.FirstFreq = RadioFreq - (span.Height / 2) * span.HerzInPoint;
  RunRedraw(State, size, span,
            [&](QPainter& Canvas, const TBandMapSpan& Span, const std::vector<TBand>& Bands,
                const std::vector<TSpot>& Spots) {
              if (vertical) {
                DrawVerticalScale(Canvas, size, Span, Look(), Radio(), Bands);
                return DrawVerticalCalls(Canvas, size, Span, Look(), Radio(), Spots);
              }
              DrawHorizontalScale(Canvas, size, Span, Look(), Radio(), Bands);
              return DrawHorizontalCalls(Canvas, size, Span, Look(), Radio(), Spots);
            });
}
BENCHMARK(BM_Redraw)->ArgName("vertical")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  // The labels need fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv);
}
