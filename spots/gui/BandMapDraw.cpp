/*
 * Paints band maps in vertical, horizontal and list form and reports where each label went. A spot
 * becomes a TCall with its font and colours, the placing functions work on slim copies holding
 * positions and sizes, and their results are copied back by index before the labels are painted.
 * The returned rectangles then let CallAt find the label under the mouse. The scale functions fill
 * the whole background, so they must run before the calls are drawn over it; the list paints its
 * own. One font cache serves a whole drawing, because measuring and shaping text is the costly
 * part.
 */
#include "spots/gui/BandMapDraw.h"

#include "Utils/CountryStatus.h"
#include "Utils/DrawingHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

constexpr int ScaleFontSize = 8;

// The fonts of one drawing with their metrics, made once per font object.
class TFontCache {
public:
  // A size above 0 replaces the point size of each font in the cache; 0 or less keeps the fonts'
  // own sizes.
  explicit TFontCache(int SingleFontSize) : FSingleFontSize(SingleFontSize) {}

  const QFont& Font(const TFontQZ& Source) { return Entry(Source).Font; }
  const QFontMetrics& Metrics(const TFontQZ& Source) { return Entry(Source).Metrics; }
  // The pen of the font's text colour, made once: a label's pen that stays
  // the same costs the painter no new pen.
  const QPen& TextPen(const TFontQZ& Source) { return Entry(Source).TextPen; }
  // Asked of every label; QFontMetrics looks them up in the font each time.
  int Height(const TFontQZ& Source) { return Entry(Source).Height; }
  int Ascent(const TFontQZ& Source) { return Entry(Source).Ascent; }
  // Gives the painter the font unless it has it from the call before.
  void Use(QPainter& Canvas, const TFontQZ& Source)
  {
    // Compares addresses, not contents. It holds only while one painter is used with this cache
    // and nobody else changes that painter's font in between.
    if (FInUse != &Source) {
      Canvas.setFont(Font(Source));
      FInUse = &Source;
    }
  }
  // The width of Text in the font, as QFontMetrics::horizontalAdvance gives it.
  int TextWidth(const TFontQZ& Source, const QString& Text)
  {
    TEntry& entry = Entry(Source);
    if (const QTextLayout* layout = Shaped(entry, Text)) {
      // The layout measures in fractions of a pixel while labels are placed on whole ones.
      return qRound(layout->lineAt(0).horizontalAdvance());
    }
    return entry.Metrics.horizontalAdvance(Text);
  }
  // Draws Text in the font with its base line starting at At.
  void DrawText(QPainter& Canvas, const TFontQZ& Source, QPoint At, const QString& Text)
  {
    Use(Canvas, Source);
    TEntry& entry = Entry(Source);
    // The painter takes the font at its device's resolution, the layout at
    // the font's own: the same on the maps' images.
    const QPaintDevice* device = Canvas.device();
    const bool sameResolution = device != nullptr && device->logicalDpiX() == qRound(entry.Metrics.fontDpi()) &&
                                device->logicalDpiY() == qRound(entry.Metrics.fontDpi());
    // Null either for another resolution or for text that Shaped refuses; in both cases the
    // painter shapes the text itself.
    const QTextLayout* layout = sameResolution ? Shaped(entry, Text) : nullptr;
    if (layout != nullptr) {
      layout->draw(&Canvas, QPointF(At.x(), At.y() - layout->lineAt(0).ascent()));
    } else {
      Canvas.drawText(At, Text);
    }
  }

private:
  struct TEntry {
    QFont Font;
    QFontMetrics Metrics;
    QPen TextPen;
    int Height;
    int Ascent;
    std::unordered_map<QString, QTextLayout> Shaped;
  };

  // Measuring a label and drawing it each shape its text, the larger part of
  // a map's drawing; a laid-out text keeps its shaping for both. Only for
  // printable ASCII (every call sign): on that QTextLayout gives the widths
  // and pixels of QFontMetrics and QPainter::drawText exactly, while line
  // separators and soft hyphens it treats differently.
  static const QTextLayout* Shaped(TEntry& Entry, const QString& Text)
  {
    // A single character outside space to tilde, such as an accented letter, sends the whole text
    // down the plain path. TextWidth and DrawText both ask here, so a text is normally measured
    // and drawn the same way.
    const bool printable =
        std::all_of(Text.cbegin(), Text.cend(), [](QChar C) { return C >= QLatin1Char(' ') && C <= QLatin1Char('~'); });
    if (!printable) {
      return nullptr;
    }
    // Builds a layout only if this text is new to this font; a known text comes back ready for
    // use.
    auto [found, made] = Entry.Shaped.try_emplace(Text, Text, Entry.Font);
    QTextLayout& layout = found->second;
    if (made) {
      QTextOption option;
      // Without wrapping the whole text stays on the one line created below, which is why callers
      // may rely on lineAt(0).
      option.setWrapMode(QTextOption::NoWrap);
      layout.setTextOption(option);
      // Makes the layout keep its glyphs after endLayout; otherwise they would be shaped again at
      // each draw.
      layout.setCacheEnabled(true);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
    }
    return &layout;
  }

  // Finds or builds the data of a font. References handed out stay valid as more fonts are added,
  // because an unordered_map does not move its elements when it grows; callers hold on to them
  // across later lookups.
  TEntry& Entry(const TFontQZ& Source)
  {
    auto found = FEntries.find(&Source);
    if (found == FEntries.end()) {
      QFont font = FontToQFont(Source);
      if (FSingleFontSize > 0) {
        font.setPointSize(FSingleFontSize);
      }
      // Taken after the size override, so heights and widths match the font that is really drawn.
      const QFontMetrics metrics(font);
      const QColor text = ColorToQColor(Source.Color);
      found = FEntries
                  .emplace(&Source, TEntry{font,
                                           metrics,
                                           QPen(text.isValid() ? text : QColor(Qt::black)),
                                           metrics.height(),
                                           metrics.ascent(),
                                           {}})
                  .first;
    }
    return found->second;
  }

  const int FSingleFontSize;
  const TFontQZ* FInUse = nullptr;
  // Keyed by the address of the font description. A description must therefore stay in place and
  // unchanged as long as the cache lives; a changed one would still give the old entry.
  std::unordered_map<const TFontQZ*, TEntry> FEntries;
};

QFont ScaleFont()
{
  QFont font = FontToQFont(DefaultFontQZ());
  font.setPointSize(ScaleFontSize);
  return font;
}

// Fills in everything but the place: the rectangle and visibility come from the placing step, and
// the width from MeasureWidth, since hidden vertical labels never need it.
TCall MakeCall(const TSpot& Spot, const TBandMapLook& Look, TFontCache& Fonts)
{
  TCall call;
  call.Callsign = Spot.GetDXCall();
  call.Freq = Spot.Freq;
  call.Mode = Spot.GetMode();
  call.Info = Spot.GetInfo();
  call.IOTA = Spot.GetIOTA();
  call.SpotterCall = Spot.GetSpotterCall();
  call.DateTimeSpot = Spot.DateTimeSpot;
  call.DateTimeOfGet = Spot.DateTimeOfGet;
  call.CountryStatus = Spot.CountryStatus;
  call.LoTWUser = Spot.LoTWUser;
  call.eQSLUser = Spot.eQSLUser;
  call.HamlogUser = Spot.HamlogUser;
  GetCountryStatusFont(call.CountryStatus, call.Font, call.Color, Look.DefaultFont, 0, call.TransparentFont);
  // The height below and the later drawing dereference the font, so a status without one falls
  // back to the default font, which must not be null.
  if (!call.Font) {
    call.Font = Look.DefaultFont;
  }
  call.Height = Fonts.Height(*call.Font);
  return call;
}

// The width of the call's text, measured only for the labels that need it.
void MeasureWidth(TCall& Call, TFontCache& Fonts)
{
  // Has to run before DrawCallText, which sizes the coloured box by this width.
  Call.Width = Fonts.TextWidth(*Call.Font, Call.Callsign);
}

// Half a size, rounded half to even as the label placing does.
int Half(int Value)
{
  // In the default rounding mode 5 gives 2 and 7 gives 4, where integer division would give 2 and
  // 3.
  return int(std::nearbyint(Value / 2.0));
}

bool OnRadio(const TCall& Call, const TBandMapRadio& Radio, const TBandMapLook& Look)
{
  // The smaller is taken from the larger because the frequencies are unsigned and would wrap
  // around below zero. The limit itself is outside: with a delta of 100 Hz a spot 99 Hz away
  // counts, one 100 Hz away does not.
  const quint64 distance = Call.Freq > Radio.FreqRx ? Call.Freq - Radio.FreqRx : Radio.FreqRx - Call.Freq;
  return distance < Look.FreqSpotDelta;
}

// The call's text in its font, on its colour unless drawn transparent.
void DrawCallText(QPainter& Canvas, const TCall& Call, QPoint At, const TBandMapLook& Look, TFontCache& Fonts)
{
  // At is the top left corner of the label. The box goes first so that the text lies on it, and
  // the ascent then moves the text down to its base line.
  const QRect box(At, QSize(Call.Width, Call.Height));
  if (!Look.TransparentFont && !Call.TransparentFont) {
    Canvas.fillRect(box, ColorToQColor(Call.Color));
  }
  Canvas.setPen(Fonts.TextPen(*Call.Font));
  Fonts.DrawText(Canvas, *Call.Font, QPoint(At.x(), At.y() + Fonts.Ascent(*Call.Font)), Call.Callsign);
}

// A one-pixel pen that takes the raster engine's fast line path.
QPen ThinPen(Qt::GlobalColor Color)
{
  return QPen(QColor(Color), 0);
}

QString StatusTextOf(const TCall& Call)
{
  return Call.Callsign + QStringLiteral("  Freq = ") + FreqHzToKHzStr(Call.Freq);
}

QString VisibleFreq(const TBandMapLook& Look, quint64 FreqHz)
{
  const double mhz = double(FreqHz) / 1e6;
  // Without a formatting function the frequency is shown in MHz with three decimals: 14074000 Hz
  // becomes "14.074".
  return Look.FreqToVisibleStr ? Look.FreqToVisibleStr(mhz) : QString::number(mhz, 'f', 3);
}

// Where a band-plan segment lies along the map's frequency axis: the stretch
// to fill and the positions of its visible edges.
struct TAxisFill {
  int From = 0;
  int To = 0;
  std::vector<int> Edges;
};

// LowerEnd and UpperEnd are the map's ends at the lower and the upper edge.
std::optional<TAxisFill> SegmentOnAxis(const TBand& Segment, const TBandMapSpan& Span, int LowerEnd, int UpperEnd)
{
  const double low = Segment.Low * 1e6;
  const double high = Segment.High * 1e6;
  const double lower = double(Span.LowerEdge());
  const double upper = double(Span.UpperEdge());
  // A segment that only touches an edge of the map still counts as on it.
  if (high < lower || low > upper) {
    return std::nullopt;
  }
  // Asked only for frequencies within the map's edges; the parts beyond are replaced by the map's
  // ends.
  const auto pos = [&Span](double Freq) { return Span.FreqToPos(quint64(std::llround(Freq))); };
  const bool highInside = high >= lower && high <= upper;
  // The segment starts on the map. On a map from 14.000 to 14.100 MHz, a segment from 14.070 to
  // 14.150 is filled from the position of 14.070 to UpperEnd and gets one edge line, at 14.070.
  if (low >= lower) {
    TAxisFill fill{pos(low), highInside ? pos(high) : UpperEnd, {pos(low)}};
    if (highInside) {
      fill.Edges.push_back(pos(high));
    }
    return fill;
  }
  // Starts before the map and ends on it, so only the upper limit gets an edge line.
  if (highInside) {
    return TAxisFill{LowerEnd, pos(high), {pos(high)}};
  }
  // The segment covers the whole map, and neither of its limits is in view.
  return TAxisFill{LowerEnd, UpperEnd, {}};
}

QPen SegmentEdgePen()
{
  return QPen(QColor(Qt::red), 1, Qt::DotLine);
}

// Fills the segments across the spot area; Across turns an axis stretch into
// a rectangle and an axis position into an edge line.
template <class TRectOf, class TLineOf>
void DrawSegments(QPainter& Canvas, const std::vector<TBand>& Segments, const TBandMapSpan& Span, int LowerEnd,
                  int UpperEnd, TRectOf RectOf, TLineOf LineOf)
{
  for (const TBand& segment : Segments) {
    const std::optional<TAxisFill> fill = SegmentOnAxis(segment, Span, LowerEnd, UpperEnd);
    if (!fill) {
      continue;
    }
    // Where high frequencies are at the top, From is larger than To; sorting them keeps the
    // rectangle's height from going negative.
    Canvas.fillRect(RectOf(std::min(fill->From, fill->To), std::max(fill->From, fill->To)),
                    ColorToQColor(segment.Color));
    Canvas.setPen(SegmentEdgePen());
    for (int edge : fill->Edges) {
      Canvas.drawLine(LineOf(edge));
    }
  }
}

// A negative position means the frequency is off the map, and its arrow is left out. The transmit
// arrow is drawn second and so lies over the receive arrow where they meet.
void DrawMarkers(QPainter& Canvas, const TBandMapSpan& Span, const TBandMapRadio& Radio,
                 void (*Arrow)(QPainter&, int, int, TColor), const std::function<QPoint(int Pos)>& TipAt)
{
  const int rx = Span.FreqToPos(Radio.FreqRx);
  if (rx >= 0) {
    const QPoint tip = TipAt(rx);
    Arrow(Canvas, tip.x(), tip.y(), clRed);
  }
  if (Radio.ShowTxMarker) {
    const int tx = Span.FreqToPos(Radio.FreqTx);
    if (tx >= 0) {
      const QPoint tip = TipAt(tx);
      Arrow(Canvas, tip.x(), tip.y(), clBlue);
    }
  }
}

// ---- Vertical labels

void DrawFreqInfo(QPainter& Canvas, const TCall& Call, int Pos, const TBandMapLook& Look, TFontCache& Fonts)
{
  Fonts.Use(Canvas, *Look.DefaultFont);
  const QFontMetrics& metrics = Fonts.Metrics(*Look.DefaultFont);
  // Shifts the text to sit level with the middle of the call label: a 20 pixel label moves it 3
  // pixels down, a 14 pixel one not at all.
  const int y = Call.Rect.top() + Half(Call.Height - 14);
  const auto write = [&](const QString& Text, Qt::GlobalColor Color) {
    Canvas.setPen(QColor(Color));
    Canvas.drawText(QPoint(Pos, y + metrics.ascent()), Text);
    // Pos is the function's own copy and moves on after each text, so a part that is switched off
    // leaves no gap.
    Pos += metrics.horizontalAdvance(Text) + 5;
  };
  if (Look.ShowFreq) {
    write(VisibleFreq(Look, Call.Freq), Qt::darkGreen);
  }
  if (Look.ShowSpotter) {
    write(Call.SpotterCall, Qt::darkGreen);
  }
  if (Look.ShowRemarks) {
    write(Call.Info, Qt::red);
  }
}

void DrawVerticalLabels(QPainter& Canvas, std::vector<TCall>& Calls, const TBandMapSpan& Span, const TBandMapLook& Look,
                        const TBandMapRadio& Radio, TFontCache& Fonts, QString& Status)
{
  const int x0 = Look.PositionLineDivision + 15;
  int widest = 0;
  for (TCall& call : Calls) {
    if (!call.Visible) {
      continue;
    }
    // TakePlaces left only the top in the rectangle; it is read before the full rectangle replaces
    // it.
    const int top = call.Rect.top();
    MeasureWidth(call, Fonts);
    DrawCallText(Canvas, call, QPoint(x0, top), Look, Fonts);
    call.Rect = QRect(x0, top, call.Width, call.Height);
    widest = std::max(widest, call.Width);
    const int middle = top + Half(call.Height);
    // Set again for each label, because drawing the call text changes the pen.
    Canvas.setPen(ThinPen(Qt::darkCyan));
    // Labels may have been pushed away from their frequency; the line leads from the label's
    // middle back to the true position on the scale.
    Canvas.drawLine(x0, middle, Look.PositionLineDivision - 1, Span.FreqToPos(call.Freq));
    if (OnRadio(call, Radio, Look)) {
      DrawArrowRight(Canvas, x0 - 1, middle, clRed);
      // If several spots are within the delta, the last one drawn gives the status text.
      Status = StatusTextOf(call);
    }
  }
  if (!Look.ShowFreq && !Look.ShowSpotter && !Look.ShowRemarks) {
    return;
  }
  // The extra texts start in one column, which needs a second pass because the widest call is
  // known only after the first. With the division at 50, x0 is 65; a widest call of 70 puts the
  // column at 140, the fixed width at 150.
  const int infoX = x0 + (Look.TuneInfPos ? widest : 80) + 5;
  for (const TCall& call : Calls) {
    if (call.Visible) {
      DrawFreqInfo(Canvas, call, infoX, Look, Fonts);
    }
  }
}

// Slots keep the order of the calls, since TakePlaces matches them again by index alone.
std::vector<TLabelSlot> SlotsOf(const std::vector<TCall>& Calls, const TBandMapSpan& Span)
{
  std::vector<TLabelSlot> result;
  result.reserve(Calls.size());
  for (const TCall& call : Calls) {
    TLabelSlot slot;
    slot.Pos = Span.FreqToPos(call.Freq);
    slot.Height = call.Height;
    result.push_back(slot);
  }
  return result;
}

// The placed tops go to the rectangles' tops until the labels are drawn.
void TakePlaces(std::vector<TCall>& Calls, const std::vector<TLabelSlot>& Slots)
{
  for (std::size_t index = 0; index < Calls.size(); ++index) {
    Calls[index].Visible = Slots[index].Visible;
    Calls[index].Rect = QRect(0, Slots[index].Top, 0, 0);
  }
}

}  // namespace

// For a single spot outside a drawing. The cache is temporary, but the call refers to the font
// description and not to the cache's entry, so it can be kept after the return. No place is set.
TCall CallFromSpot(const TSpot& Spot, const TBandMapLook& Look)
{
  TFontCache fonts(Look.SingleFontSize);
  TCall call = MakeCall(Spot, Look, fonts);
  MeasureWidth(call, fonts);
  return call;
}

// The first list wins where labels overlap. The pointer leads into the given vectors and is good
// only until they change.
const TCall* CallAt(const std::vector<TCall>& First, const std::vector<TCall>& Second, QPoint Point)
{
  for (const std::vector<TCall>* calls : {&First, &Second}) {
    for (const TCall& call : *calls) {
      if (call.Visible && call.Rect.contains(Point)) {
        return &call;
      }
    }
  }
  return nullptr;
}

// ---- Vertical maps

void DrawVerticalScale(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                       const TBandMapRadio& Radio, const std::vector<TBand>& Segments)
{
  const int width = Size.width();
  const int height = Size.height();
  const int line = Look.PositionLineDivision;
  Canvas.fillRect(QRect(line, 0, width - line, height), ColorToQColor(Look.OutBandColor));
  Canvas.fillRect(QRect(0, 0, line, height), ColorToQColor(clBtnFace));
  // The pixel ends swap with the direction: on a map 400 high with low frequencies at the bottom,
  // the lower edge is at 400 and the upper at 0.
  const int lowerEnd = Span.LowFreqUp ? 0 : height;
  const int upperEnd = Span.LowFreqUp ? height : 0;
  DrawSegments(
      Canvas, Segments, Span, lowerEnd, upperEnd,
      [&](int From, int To) { return QRect(line, From, width - line, To - From); },
      [&](int Pos) { return QLine(line, Pos, width, Pos); });

  Canvas.setFont(ScaleFont());
  Canvas.setPen(QColor(Qt::black));
  const int ascent = Canvas.fontMetrics().ascent();
  for (const TScaleTick& tick : VerticalScaleTicks(Span)) {
    Canvas.drawLine(line - 4, tick.Pos, line - 4 - VerticalTickLength(tick.Kind), tick.Pos);
    if (tick.Kind == TTickKind::Labelled) {
      // The label names whole kHz, so 14070000 Hz reads "14070". Its top is 7 pixels above the
      // tick, which puts the text about level with it.
      Canvas.drawText(QPoint(2, tick.Pos - 7 + ascent), QString::number(tick.Freq / 1000));
    }
  }
  Canvas.setPen(ColorToQColor(Look.LineColor));
  Canvas.drawLine(line - 2, 0, line - 2, height);
  DrawMarkers(Canvas, Span, Radio, DrawArrowRight, [line](int Pos) { return QPoint(line - 7, Pos); });
}

TPlacedCalls DrawVerticalCalls(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                               const TBandMapRadio& Radio, const std::vector<TSpot>& Spots)
{
  TPlacedCalls placed;
  TFontCache fonts(Look.SingleFontSize);
  for (const TSpot& spot : Spots) {
    TCall call = MakeCall(spot, Look, fonts);
    // True for spots whose position is above the radio's marker, whichever way the scale runs. A
    // spot exactly on the radio's frequency goes to After, and so do all spots in the classic
    // view.
    const bool beyondMarker = Span.LowFreqUp ? spot.Freq < Radio.FreqRx : spot.Freq > Radio.FreqRx;
    (Look.View != bmvClassic && beyondMarker ? placed.Before : placed.After).push_back(std::move(call));
  }
  if (placed.Before.empty() && placed.After.empty()) {
    return placed;
  }
  std::vector<TLabelSlot> below = SlotsOf(placed.After, Span);
  // The lower group is placed first because the boundary it returns limits the group above.
  const int boundary = PlaceLabelsBelow(below, Span.LowFreqUp, Size.height());
  std::vector<TLabelSlot> above = SlotsOf(placed.Before, Span);
  PlaceLabelsAbove(above, !Span.LowFreqUp, boundary);
  TakePlaces(placed.After, below);
  TakePlaces(placed.Before, above);
  // Both groups write the same status text, so a match in Before, drawn second, replaces one from
  // After.
  DrawVerticalLabels(Canvas, placed.After, Span, Look, Radio, fonts, placed.StatusText);
  DrawVerticalLabels(Canvas, placed.Before, Span, Look, Radio, fonts, placed.StatusText);
  return placed;
}

std::vector<TCall> DrawCallList(QPainter& Canvas, QSize Size, bool LowFreqUp, const TBandMapLook& Look,
                                const TBandMapRadio& Radio, const std::vector<TSpot>& Spots, int& TopListViewSpot)
{
  TFontCache fonts(Look.SingleFontSize);
  std::vector<TCall> rows;
  rows.reserve(Spots.size());
  std::vector<int> heights;
  for (std::size_t index = 0; index < Spots.size(); ++index) {
    // Rows are stored in display order. With five spots and high frequencies first, row 0 takes
    // spot 4, so TopListViewSpot counts rows on screen and not spots.
    rows.push_back(MakeCall(Spots[LowFreqUp ? index : Spots.size() - 1 - index], Look, fonts));
    heights.push_back(rows.back().Height);
  }
  // The caller's scroll position goes in and the one to be used comes back, fitted to the row
  // heights and the window.
  TopListViewSpot = ListViewTop(heights, Size.height(), TopListViewSpot);
  Canvas.fillRect(QRect(QPoint(0, 0), Size), ColorToQColor(Look.OutBandColor));
  const QFontMetrics& defaultMetrics = fonts.Metrics(*Look.DefaultFont);
  int y = 0;
  // Only the top of a row is tested, so the last one may be cut by the lower edge: 16 pixel rows
  // in a 100 pixel window start at 0 to 96, seven in all.
  for (std::size_t index = std::size_t(TopListViewSpot); index < rows.size() && y < Size.height(); ++index) {
    TCall& row = rows[index];
    row.Rect = QRect(0, y, Size.width(), row.Height);
    row.Visible = true;
    y += row.Height;
    const QColor rowColour = ColorToQColor(GetBandColorFromFreq(double(row.Freq) / 1e6));
    Canvas.fillRect(row.Rect, rowColour);
    int x = 0;
    // The arrow takes the left margin, so the text of this row starts further right.
    if (OnRadio(row, Radio, Look)) {
      DrawArrowRight(Canvas, row.Rect.left() + 12, row.Rect.top() + row.Height / 2, clRed);
      x = 13;
    }
    const QString freq = VisibleFreq(Look, row.Freq) + QStringLiteral(" - ");
    fonts.Use(Canvas, *Look.DefaultFont);
    Canvas.setPen(QColor(Qt::black));
    Canvas.drawText(QPoint(x, row.Rect.top() + defaultMetrics.ascent()), freq);
    x += defaultMetrics.horizontalAdvance(freq);
    MeasureWidth(row, fonts);
    DrawCallText(Canvas, row, QPoint(x, row.Rect.top()), Look, fonts);
  }
  return rows;
}

// ---- Horizontal maps

void DrawHorizontalScale(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                         const TBandMapRadio& Radio, const std::vector<TBand>& Segments)
{
  const int width = Size.width();
  // The height of the spot area above the scale: a 200 pixel map with the division at 40 leaves
  // 160.
  const int strip = Size.height() - Look.PositionLineDivision;
  Canvas.fillRect(QRect(0, 0, width, strip), ColorToQColor(Look.OutBandColor));
  Canvas.fillRect(QRect(0, strip, width, Look.PositionLineDivision), ColorToQColor(clBtnFace));
  DrawSegments(
      Canvas, Segments, Span, 0, width, [&](int From, int To) { return QRect(From, 0, To - From, strip); },
      [&](int Pos) { return QLine(Pos, 0, Pos, strip); });

  Canvas.setFont(ScaleFont());
  Canvas.setPen(QColor(Qt::black));
  const QFontMetrics metrics = Canvas.fontMetrics();
  const int baseLine = strip + 22 + metrics.ascent();
  const std::vector<TScaleTick> ticks = ScaleTicks(Span, HorizontalScaleSteps(Span.HerzInPoint));
  // The ticks end above the labels' row, so they can go in one call first.
  std::vector<QLine> lines;
  lines.reserve(ticks.size());
  for (const TScaleTick& tick : ticks) {
    lines.emplace_back(tick.Pos, strip + 4, tick.Pos, strip + 4 + VerticalTickLength(tick.Kind));
  }
  Canvas.drawLines(lines.data(), int(lines.size()));
  for (const TScaleTick& tick : ticks) {
    if (tick.Kind == TTickKind::Labelled) {
      const QString text = QString::number(tick.Freq / 1000);
      // Half the text's width is taken off to centre it under the tick: 36 pixels wide at position
      // 300 starts at 282.
      Canvas.drawText(QPoint(tick.Pos - metrics.horizontalAdvance(text) / 2, baseLine), text);
    }
  }
  Canvas.setPen(ColorToQColor(Look.LineColor));
  Canvas.drawLine(0, strip + 2, width, strip + 2);
  DrawMarkers(Canvas, Span, Radio, DrawArrowUp, [strip](int Pos) { return QPoint(Pos, strip + 7); });
}

namespace {

std::vector<TRowLabel> RowLabelsOf(const std::vector<TCall>& Calls)
{
  std::vector<TRowLabel> labels;
  labels.reserve(Calls.size());
  for (const TCall& call : Calls) {
    // No row yet and not visible, until a packing function finds room.
    labels.push_back({call.Rect.left(), call.Width, -1, false});
  }
  return labels;
}

void TakeRows(std::vector<TCall>& Calls, const std::vector<TRowLabel>& Labels)
{
  for (std::size_t index = 0; index < Calls.size(); ++index) {
    TCall& call = Calls[index];
    call.Visible = Labels[index].Visible;
    call.LineNr = Labels[index].LineNr;
    // Row 2 of 16 pixel labels has its top at 32. A label that found no row gets an empty
    // rectangle, so no mouse position can hit it.
    call.Rect = call.Visible ? QRect(Labels[index].Left, call.LineNr * call.Height, call.Width, call.Height) : QRect();
  }
}

void DrawHorizontalLabels(QPainter& Canvas, const std::vector<TCall>& Calls, const TBandMapSpan& Span, int Strip,
                          const TBandMapLook& Look, const TBandMapRadio& Radio, TFontCache& Fonts)
{
  std::vector<QLine> connectors;
  connectors.reserve(Calls.size());
  for (const TCall& call : Calls) {
    if (call.Visible) {
      const int spotX = Span.FreqToPos(call.Freq);
      // A spot under its own label gets a vertical line, others a slanted one from the label's
      // middle: a label at 100 with width 40 starts the line at 110 for a spot at 110, but at 120
      // for a spot at 90.
      const int fromX = spotX >= call.Rect.left() && spotX < call.Rect.left() + call.Width
                            ? spotX
                            : call.Rect.left() + call.Width / 2;
      connectors.emplace_back(fromX, call.Rect.top() + call.Height, spotX, Strip);
    }
  }
  Canvas.setPen(ThinPen(Qt::lightGray));
  // Drawn together before the labels, so the boxes and texts lie over the lines.
  Canvas.drawLines(connectors.data(), int(connectors.size()));
  for (const TCall& call : Calls) {
    if (!call.Visible) {
      continue;
    }
    DrawCallText(Canvas, call, call.Rect.topLeft(), Look, Fonts);
    if (OnRadio(call, Radio, Look)) {
      DrawArrowUp(Canvas, call.Rect.left() + call.Width / 2, call.Rect.top() + call.Height, clRed);
    }
  }
}

}  // namespace

TPlacedCalls DrawHorizontalCalls(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                                 const TBandMapRadio& Radio, const std::vector<TSpot>& Spots)
{
  TPlacedCalls placed;
  TFontCache fonts(Look.SingleFontSize);
  int tallest = 0;
  for (const TSpot& spot : Spots) {
    TCall call = MakeCall(spot, Look, fonts);
    // Unlike on the vertical map, the width is needed before placing, as it decides where the
    // label can start.
    MeasureWidth(call, fonts);
    const std::optional<int> left = HorizontalLabelLeft(Span.FreqToPos(spot.Freq), call.Width, Size.width());
    // A spot without a possible place is left out of the result altogether, not just hidden.
    if (!left) {
      continue;
    }
    // Only the left edge is known so far; RowLabelsOf reads it from here and TakeRows later writes
    // the full rectangle.
    call.Rect = QRect(*left, 0, 0, 0);
    tallest = std::max(tallest, call.Height);
    const bool leftOfRadio = Look.View != bmvClassic && spot.Freq < Radio.FreqRx;
    (leftOfRadio ? placed.Before : placed.After).push_back(std::move(call));
  }
  const int strip = Size.height() - Look.PositionLineDivision;
  // The tallest label sets the row count: 160 pixels and labels of 16 give 157 / 16, so 9 rows.
  // With no labels left the height is 0, and the test avoids dividing by it.
  const int lines = tallest > 0 ? (strip - 3) / tallest : 0;
  if (lines <= 0) {
    // Without room for a single row nothing is drawn, so no calls are reported either.
    placed.Before.clear();
    placed.After.clear();
    return placed;
  }
  TLabelRows rows(lines);
  std::vector<TRowLabel> right = RowLabelsOf(placed.After);
  // Both groups are packed into the same rows object, the right one first, so swapping the two
  // calls could change which labels find room.
  PackLabelsRight(right, rows, Size.width());
  std::vector<TRowLabel> left = RowLabelsOf(placed.Before);
  PackLabelsLeft(left, rows);
  TakeRows(placed.After, right);
  TakeRows(placed.Before, left);
  DrawHorizontalLabels(Canvas, placed.Before, Span, strip, Look, Radio, fonts);
  DrawHorizontalLabels(Canvas, placed.After, Span, strip, Look, Radio, fonts);
  return placed;
}
