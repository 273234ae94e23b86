/*
 * Turns modem readings into a picture in two stages. A timer read fills FFTArray and raises
 * FNewDataFromMMVari; the next paint turns that data into a fresh spectrum curve or one more
 * waterfall row in FDrawFFTBitMap. Each paint also redraws the scale strip and lays markers, notes
 * and cursor over a copy of the data image, so overlays stay out of the waterfall history. Mouse
 * and wheel handlers write carriers and notches straight to the modem and ask for a repaint.
 * Drawing and hit testing share the same frequency mapping, built on FBaseFreq, FWidthFreq and the
 * panel width.
 */
#include "controls/gui/FFTPanelQZ.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The notch and the extra receive channel being dragged, -1 for none; shared
// by all panels, as only one drag can run at a time.
int DraggedNotch = -1;
int DraggedChannel = -1;

// Colours given as the settings store them: blue in the high byte.
QColor FromStoredColor(unsigned Value)
{
  // The low byte is red: 0xDCFFE0 becomes red 0xE0, green 0xFF, blue 0xDC.
  return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

// Selects the marker layout in DrawModemMarker: one triangle on the carrier, two at half the shift
// either side of it, or one set off below or above it.
enum TMarkerKind { mkOneTone, mkTwoTones, mkMfskLower, mkMfskUpper };

// Names must match exactly, including case; any other mode gets the single triangle.
TMarkerKind MarkerKind(const QString& ModeName)
{
  if (ModeName == QLatin1String("FSK-W") || ModeName == QLatin1String("rtty-L") ||
      ModeName == QLatin1String("rtty-U")) {
    return mkTwoTones;
  }
  if (ModeName == QLatin1String("mfsk-L")) {
    return mkMfskLower;
  }
  if (ModeName == QLatin1String("mfsk-U")) {
    return mkMfskUpper;
  }
  return mkOneTone;
}

// Rounds up so that twice the result is never narrower than the text: 7 gives 4, 6 gives 3.
int HalfUp(int Width)
{
  return (Width + 1) / 2;
}

}  // namespace

TFFTPanelQZ::TFFTPanelQZ(QWidget* Parent) : QWidget(Parent)
{
  // Qt no longer erases the background before a paint, so paintEvent has to cover the area itself
  // with its two images.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // Moves must arrive with no button held too, for the cursor shape over tags and for opening
  // notes under the mouse.
  setMouseTracking(true);
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
  resize(300, 95);
  // Only sets the interval; the timer starts when SetMMVARI receives a modem.
  FFTReadTimer.setInterval(WaterfallIntervalFromSpeed(1));
  connect(&FFTReadTimer, &QTimer::timeout, this, [this] { FFTReadTimerTimer(); });
  ResetWaterLevels();
  // Has to come before ClearBitmaps, which fills the new images with these colours.
  SetDefaultColors();
  ClearBitmaps();
}

TFFTPanelQZ::~TFFTPanelQZ()
{
  FFTReadTimer.stop();
  FMMVARI = nullptr;
}

// ----------------------------------------------------------------- properties

void TFFTPanelQZ::SetViewType(TViewType Value)
{
  if (Value == FViewType) {
    return;
  }
  FViewType = Value;
  // Needs the new FViewType in place, as does ClearBitmaps, which picks its background by view.
  // The wipe is needed because curve and waterfall share one image.
  if (FViewType == vtWATER) {
    ResetWaterLevels();
  }
  ClearBitmaps();
  update();
}

// The pointer is kept raw and used by the timer, the paint and the mouse handlers, so the owner
// must pass nullptr here before the modem is destroyed.
void TFFTPanelQZ::SetMMVARI(TSpectrumSource* Value)
{
  FMMVARI = Value;
  if (FMMVARI) {
    FFTReadTimer.start();
  } else {
    FFTReadTimer.stop();
  }
}

void TFFTPanelQZ::SetBaseFreq(int Value)
{
  // Values outside 0 to 2799 are ignored, not clamped, and the old base stays.
  if (Value < 0 || Value >= 2800) {
    return;
  }
  FBaseFreq = Value;
  // Waterfall rows drawn for the old base would no longer line up with the scale.
  ClearBitmaps();
  update();
}

void TFFTPanelQZ::SetWidthFreq(int Value)
{
  if (Value == FWidthFreq) {
    return;
  }
  ClearBitmaps();
  FWidthFreq = std::clamp(Value, 0, 3000);
  if (FMMVARI) {
    // Keep the receive carrier in view.
    const int c = FMMVARI->wRxCarrier(MMVARICanel);
    // A carrier near or beyond an edge recentres the view: with base 0, width 1000 and carrier
    // 1500, 1500 exceeds 700, so the base becomes 1500 - 500 = 1000. Otherwise, a carrier in the
    // middle 30 to 70 percent of a view starting at 0 brings the base back to 0: base 500, width
    // 3000 and carrier 1500 does so, as 1500 lies between 900 and 2100.
    if (c < 1.3 * FBaseFreq || c > 0.7 * (FBaseFreq + FWidthFreq)) {
      SetBaseFreq(c - static_cast<int>(std::nearbyint(FWidthFreq / 2.0)));
    } else if (0.3 * FWidthFreq < c && c < 0.7 * FWidthFreq) {
      SetBaseFreq(0);
    }
  }
  update();
}

// 0 hides the cursor, since paintEvent draws it only above 0. The callback runs even if the value
// is unchanged, but not when the mouse handlers write FCursorFreq directly.
void TFFTPanelQZ::SetCursorFreq(int Value)
{
  FCursorFreq = std::clamp(Value, 0, 3000);
  update();
  if (OnCursorFreqChange) {
    OnCursorFreqChange(this);
  }
}

// The speed has no field of its own; the timer interval is the only record of it.
int TFFTPanelQZ::WaterfallSpeed() const
{
  return WaterfallSpeedFromInterval(FFTReadTimer.interval());
}

void TFFTPanelQZ::SetWaterfallSpeed(int Value)
{
  // Clamping before the comparison makes a wheel step beyond the end do nothing: from 7, a request
  // for 8 becomes 7 again and returns without a callback.
  Value = std::clamp(Value, 1, 7);
  if (Value == WaterfallSpeed()) {
    return;
  }
  FFTReadTimer.setInterval(WaterfallIntervalFromSpeed(Value));
  if (OnWaterfallSpeedChange) {
    OnWaterfallSpeedChange(this);
  }
}

void TFFTPanelQZ::SetWaterNoiseL(int Value)
{
  // Below the lowest setting the level formula has no real value.
  Value = std::max(Value, MinWaterNoise);
  // An unchanged setting must not throw away the levels tracked so far.
  if (Value != FWaterNoiseL) {
    FWaterNoiseL = Value;
    ResetWaterLevels();
  }
}

void TFFTPanelQZ::SetWaterNoiseH(int Value)
{
  Value = std::max(Value, MinWaterNoise);
  if (Value != FWaterNoiseH) {
    FWaterNoiseH = Value;
    ResetWaterLevels();
  }
}

// The leading :: is required, because this method's name hides the free function of the same name.
void TFFTPanelQZ::ResetWaterLevels()
{
  ::ResetWaterLevels(FWaterSigData, FWaterNoiseL, FWaterNoiseH);
}

void TFFTPanelQZ::SetDrawMainMarker(bool Value)
{
  FDrawMainMarker = Value;
  update();
}

void TFFTPanelQZ::SetShiftFreq(int Value)
{
  FShiftFreq = Value;
  update();
}

// ------------------------------------------------------------ colours, levels

void TFFTPanelQZ::SetDefaultColors()
{
  // paintEvent takes entries 2 and 0 as fill and outline of the receive marker, here blue and
  // cyan, and entries 3 and 1 for the transmit marker, here red and green.
  MarkerColors = {FromStoredColor(0xFFFF00), FromStoredColor(0x00FF00), FromStoredColor(0xFF0000),
                  FromStoredColor(0x0000FF), QColor(Qt::black)};
  FFTColor_Background = Qt::black;
  FFTColor_Signal = FromStoredColor(0x00FF00);
  FFTColor_Character = Qt::white;
  FFTColor_Scale = FromStoredColor(0x808080);
  FFTColor_SignalBackground = FromStoredColor(0xDCFFE0);
  WaterFallColor_Background = Qt::black;
  FWaterFallLevelColors = {FromStoredColor(0xFF0000), FromStoredColor(0xFFFF00), FromStoredColor(0x00FFFF),
                           FromStoredColor(0x0080FF), FromStoredColor(0x0000FF), FromStoredColor(0x0000FF),
                           FromStoredColor(0x0000FF)};
  WaterFallColor_Character = Qt::white;
  FWaterFallLevels = {10, 60, 134, 192, 220, 240};
  // Must come last, as the palette is computed from the background, level colours and levels set
  // above.
  CreateWaterFallColors();
}

// The level setters only store their values, so call this after changing them or the waterfall
// background. Rows already drawn keep their old colours, as the image holds finished pixels.
void TFFTPanelQZ::CreateWaterFallColors()
{
  std::array<QRgb, 7> levelColors;
  for (int i = 0; i < 7; ++i) {
    levelColors[i] = FWaterFallLevelColors[i].rgb();
  }
  WaterFallColors = ::CreateWaterFallColors(WaterFallColor_Background.rgb(), levelColors, FWaterFallLevels);
}

// Index counts from 1, as in the setter; outside 1 to 7 the result is an invalid QColor.
QColor TFFTPanelQZ::GetWaterFallLevelColors(int Index) const
{
  if (Index < 1 || Index > 7) {
    return QColor();
  }
  return FWaterFallLevelColors[Index - 1];
}

void TFFTPanelQZ::SetWaterFallLevelColors(int Index, const QColor& Value)
{
  if (Index >= 1 && Index <= 7) {
    FWaterFallLevelColors[Index - 1] = Value;
  }
}

// Index runs from 1 to 6; -1 marks an index outside that range.
int TFFTPanelQZ::GetWaterFallLevels(int Index) const
{
  if (Index < 1 || Index > 6) {
    return -1;
  }
  return FWaterFallLevels[Index - 1];
}

void TFFTPanelQZ::SetWaterFallLevels(int Index, int Value)
{
  if (Index >= 1 && Index <= 6) {
    FWaterFallLevels[Index - 1] = Value;
  }
}

// -------------------------------------------------------- frequency and notes

int TFFTPanelQZ::FreqToX(int AudioFreq) const
{
  return AudioFreqToX(AudioFreq, FBaseFreq, FWidthFreq, width());
}

int TFFTPanelQZ::XToFreq(int X) const
{
  return XToAudioFreq(X, FBaseFreq, FWidthFreq, width());
}

// A position left of the panel counts as its left edge. The carrier is cut off at 0 for the
// unsigned output, while the radio frequency is worked out from the uncut value.
void TFFTPanelQZ::FromXToFreq(int X, std::uint64_t& OutRigFreq, std::uint64_t& OutCarrierFreq) const
{
  const int carrier = XToFreq(std::max(X, 0));
  OutCarrierFreq = static_cast<std::uint64_t>(std::max(carrier, 0));
  OutRigFreq = AudioToRadioFreq(carrier, FFreqHz, FLSB);
}

void TFFTPanelQZ::AddNoteFreq(std::uint64_t Freq, const QString& Note)
{
  if (Note.isEmpty()) {
    return;
  }
  // With all 51 slots used, the count restarts: the next note goes into slot 0 and becomes the
  // only one listed.
  if (FNotesForFreq > MaxNotes - 1) {
    FNotesForFreq = 0;
  }
  FNoteFreq[FNotesForFreq] = {Freq, Note};
  ++FNotesForFreq;
  update();
}

// Keeps the used slots contiguous from 0, so later notes move down one index: clearing 1 of 5
// shifts notes 2, 3 and 4 to 1, 2 and 3 and blanks slot 4.
void TFFTPanelQZ::ClearNote(int Index)
{
  if (Index < 0 || Index >= FNotesForFreq) {
    return;
  }
  std::move(FNoteFreq.begin() + Index + 1, FNoteFreq.begin() + FNotesForFreq, FNoteFreq.begin() + Index);
  --FNotesForFreq;
  FNoteFreq[FNotesForFreq] = TNoteFreq();
  update();
}

void TFFTPanelQZ::ClearNoteOnFreq(std::uint64_t Freq)
{
  for (int i = 0; i < FNotesForFreq; ++i) {
    const std::uint64_t f = FNoteFreq[i].Freq;
    // Subtracts the smaller from the larger because the unsigned difference would otherwise wrap.
    // A note 49 Hz away matches, one 50 Hz away does not. Only the first match is removed.
    if ((f > Freq ? f - Freq : Freq - f) < 50) {
      ClearNote(i);
      return;
    }
  }
}

// -------------------------------------------------------------------- reading

void TFFTPanelQZ::FFTReadTimerTimer()
{
  if (!FMMVARI || !FMMVARI->bActive()) {
    return;
  }
  FCount = std::clamp(FMMVARI->ReadFFT(FFTArray.data(), FFTArraySize), 0, FFTArraySize);
  // Tells paintEvent that this repaint carries a new reading. Without it, every repaint caused by
  // a mouse move would scroll the waterfall.
  FNewDataFromMMVari = true;
  update();
}

// Takes a single FFT bin per pixel column, with no averaging over neighbours. Needs a modem, which
// both callers check first.
std::vector<int> TFFTPanelQZ::PixelValues(int Width) const
{
  std::vector<int> values(std::max(Width, 0));
  const int fftWidth = FMMVARI->wFFTWidth();
  const double sampleFreq = FMMVARI->dblFFTSampleFreq();
  for (int x = 0; x < Width; ++x) {
    values[x] = FFTArray[AudioFreqToBin(XToFreq(x), fftWidth, sampleFreq)];
  }
  return values;
}

// ------------------------------------------------------------------- painting

void TFFTPanelQZ::ClearBitmaps()
{
  // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
  const int w = std::max(width(), 1);
  const int h = std::max(height() - ScaleHeight, 1);
  const QColor background = FViewType == vtFFT ? FFTColor_Background : WaterFallColor_Background;
  FDrawFFTBitMap = QImage(w, h, QImage::Format_RGB32);
  FDrawFFTBitMap.fill(background);
  FMarkerBitMap = QImage(w, h, QImage::Format_RGB32);
  FMarkerBitMap.fill(background);
  FDrawFreqBitMap = QImage(w, ScaleHeight, QImage::Format_RGB32);
  FDrawFreqBitMap.fill(background);
}

void TFFTPanelQZ::DrawScale()
{
  const bool fft = FViewType == vtFFT;
  // Refilling the strip also removes the tags, pennants and cursor label of the previous paint.
  FDrawFreqBitMap.fill(fft ? FFTColor_Background : WaterFallColor_Background);
  QPainter painter(&FDrawFreqBitMap);
  painter.setFont(font());
  painter.setPen(fft ? FFTColor_Character : WaterFallColor_Character);
  const QFontMetrics metrics(font());
  const int w = FDrawFreqBitMap.width();
  for (const TScaleMark& mark : ScaleMarks(FFreqHz, FLSB, FBaseFreq, FWidthFreq, w)) {
    if (!mark.IsLabel) {
      painter.drawLine(mark.X, 16, mark.X, ScaleHeight);
      continue;
    }
    // A label 30 pixels wide at X 10 would start at -5, so its text is dropped; its longer tick is
    // still drawn.
    const int half = metrics.horizontalAdvance(mark.Label) / 2;
    // Only labels that lie wholly inside the control.
    if (mark.X - half > 0 && mark.X + half + 1 < w) {
      painter.drawText(mark.X - half, metrics.ascent(), mark.Label);
    }
    painter.drawLine(mark.X, 13, mark.X, ScaleHeight);
  }
}

// Used for drawing and for hit testing alike, so the clickable width matches the visible tag.
int TFFTPanelQZ::TagHalfWidth(const QString& Label) const
{
  return HalfUp(QFontMetrics(font()).horizontalAdvance(Label));
}

void TFFTPanelQZ::DrawTag(QPainter& Painter, int X, int Half, int TextHeight, const QColor& Fill,
                          const QString& Label) const
{
  // A box ending in a point at X, the exact frequency. The text area is 2 * Half + 1 wide to
  // centre on that pixel: X 100 and Half 4 cover 96 to 104.
  const QPolygon shape({QPoint(X - Half, 0), QPoint(X - Half, TextHeight - 2), QPoint(X, TextHeight + 1),
                        QPoint(X + Half, TextHeight - 2), QPoint(X + Half, 0)});
  Painter.setPen(Qt::red);
  Painter.setBrush(Fill);
  Painter.drawPolygon(shape);
  Painter.setPen(Qt::black);
  Painter.drawText(QRect(X - Half, 0, 2 * Half + 1, TextHeight), Qt::AlignCenter, Label);
}

void TFFTPanelQZ::DrawTags()
{
  QPainter painter(&FDrawFreqBitMap);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int textHeight = metrics.height();
  const int w = FDrawFreqBitMap.width();
  const int notchHalf = TagHalfWidth(QStringLiteral("N"));
  for (int i = 0; i < FMMVARI->wNumNotches(); ++i) {
    const int x = AudioFreqToX(FMMVARI->wNotches(i), FBaseFreq, FWidthFreq, w);
    DrawTag(painter, x, notchHalf, textHeight, Qt::yellow, QStringLiteral("N"));
  }
  // One width serves all nine channels, and ChannelAt measures the same digit.
  const int channelHalf = TagHalfWidth(QStringLiteral("9"));
  for (int channel = 1; channel <= 9; ++channel) {
    if (FMMVARI->bRxEnabled(channel)) {
      const int x = AudioFreqToX(FMMVARI->wRxCarrier(channel), FBaseFreq, FWidthFreq, w);
      DrawTag(painter, x, channelHalf, textHeight, Qt::white, QString::number(channel));
    }
  }
}

void TFFTPanelQZ::DrawSpectrum()
{
  FDrawFFTBitMap.fill(FFTColor_Background);
  const int w = FDrawFFTBitMap.width();
  const int h = FDrawFFTBitMap.height();
  // The curve leaves out column 0, so at least two columns are needed for it to have a value to
  // scale by.
  if (!FMMVARI || w <= 1 || h <= 0) {
    return;
  }
  std::vector<int> values = PixelValues(w);
  const std::vector<int> curveValues(values.begin() + 1, values.end());
  const TSpectrumScale scale = SpectrumScale(FfftViewType, h, curveValues);
  QPolygon curve;
  curve.reserve(w + 2);
  // Starts at the bottom left corner, y growing downwards, in place of a value for column 0.
  curve << QPoint(0, h);
  for (int x = 1; x < w; ++x) {
    curve << QPoint(x, SpectrumHeight(values[x], FfftViewType, h, scale));
  }
  QPainter painter(&FDrawFFTBitMap);
  // The fill is a separate closed shape so that the signal line is not drawn along the right and
  // bottom edges.
  QPolygon area = curve;
  area << QPoint(w - 1, h) << QPoint(0, h);
  painter.setOpacity(80 / 255.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(FFTColor_SignalBackground);
  painter.drawPolygon(area);
  painter.setOpacity(1);
  painter.setPen(FFTColor_Signal);
  painter.drawPolyline(curve);
  // Goes through the same scale as the curve, so the two can be compared by eye. A level at or
  // above the top edge is not drawn.
  const int squelch = SpectrumHeight(FMMVARI->wSQLevel(MMVARICanel), FfftViewType, h, scale);
  if (squelch >= 1) {
    painter.setPen(FFTColor_Scale);
    painter.drawLine(0, squelch, w - 1, squelch);
  }
}

void TFFTPanelQZ::DrawWaterfallRow()
{
  const int w = FDrawFFTBitMap.width();
  const int h = FDrawFFTBitMap.height();
  if (!FMMVARI || w <= 0 || h <= 0) {
    FDrawFFTBitMap.fill(WaterFallColor_Background);
    return;
  }
  // Rows move down by one in place; the bottom row drops out.
  const qsizetype stride = FDrawFFTBitMap.bytesPerLine();
  uchar* bits = FDrawFFTBitMap.bits();
  // Source and target overlap, which memmove allows and memcpy does not. With 75 rows, rows 0 to
  // 73 move to 1 to 74.
  std::memmove(bits + stride, bits, stride * (h - 1));
  // Format_RGB32 holds each pixel as one QRgb, so the row can be written directly.
  auto* top = reinterpret_cast<QRgb*>(FDrawFFTBitMap.scanLine(0));
  const TWaterRowStats row = WaterfallRow(PixelValues(w), FWaterSigData, WaterFallColors, top);
  // Runs after the row is coloured, so the levels it adjusts show from the next row on.
  TrackWaterLevels(FWaterSigData, row, FMMVARI->bTX(), FMMVARI->wMode(MMVARICanel));
}

// Markers sit at the top in the spectrum view and at the bottom in the waterfall. The receive tip
// points into the picture and the transmit tip away from it, so both stay visible on one carrier:
// at height 75 in the waterfall the base is at 65, the receive tip at 58 and the transmit tip at
// 75.
void TFFTPanelQZ::DrawTriangle(QPainter& Painter, int X, const QColor& Fill, const QColor& Outline, bool Receive) const
{
  const int h = FMarkerBitMap.height();
  const bool fft = FViewType == vtFFT;
  const int base = fft ? 7 : h - 10;
  const int tip = fft ? (Receive ? 14 : 0) : (Receive ? h - 17 : h);
  Painter.setPen(Outline);
  Painter.setBrush(Fill);
  Painter.drawPolygon(QPolygon({QPoint(X - 4, base), QPoint(X + 4, base), QPoint(X, tip)}));
  if (Receive) {
    Painter.setPen(QPen(Outline, 1, Qt::DotLine));
    if (fft) {
      Painter.drawLine(X, 15, X, h);
    } else {
      Painter.drawLine(X, h - 18, X, 0);
    }
  }
}

// The flag is green for receive and red for transmit whatever MarkerColors holds; only the pole,
// which stands on the carrier, takes the outline colour.
void TFFTPanelQZ::DrawPennant(QPainter& Strip, int X, const QColor& Outline, bool Receive) const
{
  const QPolygon shape({QPoint(X, 12), QPoint(X + 4, 12), QPoint(X + 4, 13), QPoint(X + 8, 13), QPoint(X + 8, 18),
                        QPoint(X + 4, 18), QPoint(X + 4, 17), QPoint(X, 17)});
  Strip.setPen(Receive ? QColor(0, 128, 0) : QColor(128, 0, 0));
  Strip.setBrush(Receive ? QColor(0, 255, 0) : QColor(255, 0, 0));
  Strip.drawPolygon(shape);
  Strip.drawLine(X + 6, 13, X + 6, 18);
  Strip.setPen(Outline);
  Strip.drawLine(X, ScaleHeight, X, 11);
}

void TFFTPanelQZ::DrawModemMarker(QPainter& Marker, QPainter& Strip, int Carrier, const QColor& Fill,
                                  const QColor& Outline, bool Receive) const
{
  const int h = FMarkerBitMap.height();
  const bool fft = FViewType == vtFFT;
  const int lineY = fft ? 7 : h - 10;
  // A five pixel stub marks the carrier itself in layouts whose triangles stand elsewhere, on the
  // same side of the base line as the triangle's tip.
  const auto centreLine = [&](int X) {
    Marker.setPen(Outline);
    if (fft) {
      Marker.drawLine(X, Receive ? 7 : 2, X, Receive ? 12 : 7);
    } else {
      Marker.drawLine(X, Receive ? h - 10 : h - 5, X, Receive ? h - 15 : h - 10);
    }
  };
  const int x = FreqToX(Carrier);
  switch (MarkerKind(FMMVARI->strMode(MMVARICanel))) {
    case mkOneTone:
      DrawTriangle(Marker, x, Fill, Outline, Receive);
      break;
    case mkTwoTones: {
      // Carrier 1000 with shift 170 puts the triangles at 915 and 1085.
      const int low = FreqToX(Carrier - FShiftFreq / 2);
      const int high = FreqToX(Carrier + FShiftFreq / 2);
      centreLine(x);
      DrawTriangle(Marker, low, Fill, Outline, Receive);
      DrawTriangle(Marker, high, Fill, Outline, Receive);
      Marker.setPen(Outline);
      Marker.drawLine(low, lineY, high, lineY);
      break;
    }
    case mkMfskLower:
    case mkMfskUpper: {
      const bool lower = MarkerKind(FMMVARI->strMode(MMVARICanel)) == mkMfskLower;
      // Carrier 1500 puts the triangle at 1275 for the lower kind and 1725 for the upper.
      const int tone = FreqToX(lower ? Carrier - 225 : Carrier + 225);
      centreLine(x);
      DrawTriangle(Marker, tone, Fill, Outline, Receive);
      Marker.setPen(Outline);
      Marker.drawLine(std::min(tone, x), lineY, std::max(tone, x), lineY);
      break;
    }
  }
  DrawPennant(Strip, x, Outline, Receive);
}

void TFFTPanelQZ::DrawNotes(QPainter& Painter) const
{
  const std::uint64_t rightEdge = AudioToRadioFreq(FBaseFreq + FWidthFreq, FFreqHz, FLSB);
  // On lower sideband the radio frequency falls as audio rises, so the right edge can be the
  // smaller limit.
  const std::uint64_t low = std::min(FFreqHz, rightEdge);
  const std::uint64_t high = std::max(FFreqHz, rightEdge);
  const QFontMetrics metrics(font());
  const int boxHeight = metrics.height() + 1;
  const int h = FMarkerBitMap.height();
  const bool mouseInside = rect().contains(FMousePos);
  for (int i = 0; i < FNotesForFreq; ++i) {
    const TNoteFreq& note = FNoteFreq[i];
    if (note.Freq <= low || note.Freq >= high) {
      continue;
    }
    const int x = RadioFreqToX(note.Freq, FFreqHz, FLSB, FBaseFreq, FWidthFreq, FMarkerBitMap.width());
    // With HideNotes set, a note shows only its index until the mouse comes within 8 pixels of it
    // sideways, at any height in the panel.
    const bool full = !HideNotes || (mouseInside && std::abs(FMousePos.x() - x) <= 8);
    const QString text = full ? note.Note : QString::number(i);
    const int half = HalfUp(metrics.horizontalAdvance(full ? note.Note : QStringLiteral("X")));
    const QRect box = FViewType == vtFFT ? QRect(QPoint(x - half - 1, 0), QPoint(x + half + 1, boxHeight))
                                         : QRect(QPoint(x - half - 1, h - boxHeight), QPoint(x + half + 1, h));
    Painter.setPen(Qt::red);
    Painter.setBrush(Qt::yellow);
    Painter.drawRoundedRect(box, 3, 3);
    Painter.setPen(Qt::blue);
    Painter.drawText(box, Qt::AlignCenter, text);
  }
}

void TFFTPanelQZ::DrawCursor(QPainter& Marker, QPainter& Strip) const
{
  const QString text = QString::number(FCursorFreq) + QStringLiteral("Hz");
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text);
  const int textHeight = metrics.height();
  const int x = FreqToX(FCursorFreq);
  Strip.setPen(Qt::yellow);
  Strip.drawLine(x, textHeight + 1, x, ScaleHeight);
  // The label stays centred on the cursor line and is cut off near the panel's edges.
  const QRect box(QPoint(x - textWidth / 2 - 2, 1), QPoint(x + textWidth / 2 + 2, textHeight + 1));
  Strip.setBrush(Qt::yellow);
  Strip.drawRoundedRect(box, 3, 3);
  Strip.setPen(Qt::black);
  Strip.drawText(box, Qt::AlignCenter, text);
  Marker.setPen(Qt::yellow);
  Marker.drawLine(x, 0, x, FMarkerBitMap.height());
}

void TFFTPanelQZ::paintEvent(QPaintEvent*)
{
  // The scale goes first because it clears the strip that the tags, pennants and cursor label are
  // drawn on.
  DrawScale();
  if (FMMVARI) {
    DrawTags();
  }
  if (FNewDataFromMMVari) {
    if (FViewType == vtFFT) {
      DrawSpectrum();
    } else if (FViewType == vtWATER) {
      DrawWaterfallRow();
    }
    FNewDataFromMMVari = false;
  }
  // Overlays go on this copy; drawn on the data image, they would scroll down with the waterfall.
  FMarkerBitMap = FDrawFFTBitMap.copy();
  {
    // The surrounding block ends both painters before their images are drawn to the widget.
    QPainter marker(&FMarkerBitMap);
    QPainter strip(&FDrawFreqBitMap);
    marker.setFont(font());
    strip.setFont(font());
    if (FMMVARI && FDrawMainMarker) {
      const int rx = FMMVARI->wRxCarrier(MMVARICanel);
      const int tx = FMMVARI->bNET() ? rx : FMMVARI->wTxCarrier();
      // Transmit goes first, so the receive marker and pennant lie on top where the two meet.
      DrawModemMarker(marker, strip, tx, MarkerColors[3], MarkerColors[1], false);
      DrawModemMarker(marker, strip, rx, MarkerColors[2], MarkerColors[0], true);
    }
    DrawNotes(marker);
    if (FCursorFreq > 0) {
      DrawCursor(marker, strip);
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FDrawFreqBitMap);
  painter.drawImage(0, ScaleHeight, FMarkerBitMap);
}

void TFFTPanelQZ::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  // Images follow the new size, which drops the waterfall history; new data appears with the next
  // read.
  ClearBitmaps();
}

// ---------------------------------------------------------------------- mouse

void TFFTPanelQZ::UpdateMouseFreq(int X)
{
  FromXToFreq(X, FMouseFreq, FMouseFreqCarrier);
}

// Gives the first notch in index order whose tag covers X, or -1. Needs a modem, which the callers
// check.
int TFFTPanelQZ::NotchAt(int X) const
{
  const int half = TagHalfWidth(QStringLiteral("N"));
  for (int i = 0; i < FMMVARI->wNumNotches(); ++i) {
    if (std::abs(X - FreqToX(FMMVARI->wNotches(i))) <= half) {
      return i;
    }
  }
  return -1;
}

int TFFTPanelQZ::ChannelAt(int X) const
{
  const int half = TagHalfWidth(QStringLiteral("9"));
  for (int channel = 1; channel <= 9; ++channel) {
    if (FMMVARI->bRxEnabled(channel) && std::abs(X - FreqToX(FMMVARI->wRxCarrier(channel))) <= half) {
      return channel;
    }
  }
  return -1;
}

void TFFTPanelQZ::mousePressEvent(QMouseEvent* Event)
{
  const int x = Event->position().toPoint().x();
  if (!LockMouse) {
    UpdateMouseFreq(x);
    if (Event->button() == Qt::LeftButton && FMMVARI) {
      DraggedNotch = NotchAt(x);
      // A notch wins over a channel tag at the same spot, so at most one of the two is being
      // dragged.
      DraggedChannel = DraggedNotch < 0 ? ChannelAt(x) : -1;
      if (DraggedNotch < 0 && DraggedChannel < 0) {
        FMMVARI->SetwRxCarrier(MMVARICanel, XToFreq(x));
      }
      update();
    } else if (Event->button() == Qt::RightButton) {
      // Shows the cursor until a button is released.
      FCursorFreq = std::clamp(XToFreq(x), 0, 3000);
      update();
    }
  }
  if (OnMouseDown) {
    OnMouseDown(this, Event);
  }
}

void TFFTPanelQZ::mouseMoveEvent(QMouseEvent* Event)
{
  const QPoint position = Event->position().toPoint();
  FMousePos = position;
  // Qt keeps sending moves while a button is held outside the panel. Those to the left are dropped
  // entirely, OnMouseMove included.
  if (position.x() < 0) {
    return;
  }
  if (!LockMouse) {
    UpdateMouseFreq(position.x());
    if (FMMVARI) {
      const int freq = XToFreq(position.x());
      const bool dragging = DraggedNotch >= 0 || DraggedChannel >= 0;
      if (Event->buttons().testFlag(Qt::LeftButton)) {
        if (DraggedNotch >= 0) {
          FMMVARI->SetwNotches(DraggedNotch, freq);
        } else if (DraggedChannel >= 0) {
          FMMVARI->SetwRxCarrier(DraggedChannel, freq);
        } else {
          // Dragging with no tag grabbed keeps tuning the followed channel, as the press did.
          FMMVARI->SetwRxCarrier(MMVARICanel, freq);
        }
        setCursor(dragging ? Qt::SizeHorCursor : Qt::ArrowCursor);
      } else {
        const bool overTag = NotchAt(position.x()) >= 0 || ChannelAt(position.x()) >= 0;
        setCursor(overTag ? Qt::SizeHorCursor : Qt::ArrowCursor);
      }
    }
    update();
  }
  if (OnMouseMove) {
    OnMouseMove(this, Event);
  }
}

// Releasing any button ends the drag and hides the cursor. With LockMouse set only the callback
// runs, as in the press handler.
void TFFTPanelQZ::mouseReleaseEvent(QMouseEvent* Event)
{
  if (!LockMouse) {
    UpdateMouseFreq(Event->position().toPoint().x());
    DraggedNotch = -1;
    DraggedChannel = -1;
    setCursor(Qt::ArrowCursor);
    FCursorFreq = 0;
    update();
  }
  if (OnMouseUp) {
    OnMouseUp(this, Event);
  }
}

void TFFTPanelQZ::wheelEvent(QWheelEvent* Event)
{
  // Accepted before any check, so a parent does not scroll even when the wheel is locked here.
  Event->accept();
  const int delta = Event->angleDelta().y();
  if (LockMouse || delta == 0) {
    return;
  }
  // Only the direction counts: a delta of 15 and one of 120 both make one step.
  const int step = delta > 0 ? 1 : -1;
  if (Event->modifiers().testFlag(Qt::ControlModifier)) {
    SetWaterfallSpeed(WaterfallSpeed() + step);
  } else if (FMMVARI) {
    FMMVARI->SetwRxCarrier(MMVARICanel, FMMVARI->wRxCarrier(MMVARICanel) + step * MouseWheelFreqStep);
    update();
  }
}

void TFFTPanelQZ::leaveEvent(QEvent* Event)
{
  // Parks the position outside the panel; otherwise a note opened by the mouse would stay open
  // after it left.
  FMousePos = QPoint(-1000, -1000);
  update();
  QWidget::leaveEvent(Event);
}
