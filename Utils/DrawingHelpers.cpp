/*
 * Draws arrows, translucent areas and text through a QPainter, and does colour arithmetic on
 * TColor values and image pixels. The functions keep no state between calls; those that change a
 * caller's painter save and restore it around the change. Translucent polygons are reduced to a
 * clipped rectangle fill, and map labels are placed greedily, each tested against those already
 * drawn. Colours are split into red, green and blue before any arithmetic.
 */
#include "Utils/DrawingHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

void FillPolygonInColor(QPainter& Canvas, const QPolygon& Points, TColor Color)
{
  Canvas.save();
  const QColor color = ColorToQColor(Color);
  // With the pen in the fill colour, the outline belongs to the arrow instead of showing in the
  // painter's previous pen.
  Canvas.setPen(color);
  Canvas.setBrush(color);
  Canvas.drawPolygon(Points);
  Canvas.restore();
}

// In the default rounding mode a tie goes to the even number: 5 gives 2 and 7 gives 4.
int HalfRounded(int Value)
{
  return static_cast<int>(std::nearbyint(Value / 2.0));
}

// The channels of a colour as red, green, blue.
std::array<int, 3> Channels(TColor Color)
{
  const QColor color = ColorToQColor(Color);
  return {color.red(), color.green(), color.blue()};
}

}  // namespace

QPolygon ArrowRightPolygon(int X, int Y)
{
  return QPolygon(
      {{X, Y}, {X - 5, Y - 5}, {X - 5, Y - 2}, {X - 10, Y - 2}, {X - 10, Y + 2}, {X - 5, Y + 2}, {X - 5, Y + 5}});
}

QPolygon ArrowUpPolygon(int X, int Y)
{
  return QPolygon(
      {{X, Y}, {X - 5, Y + 5}, {X - 2, Y + 5}, {X - 2, Y + 10}, {X + 2, Y + 10}, {X + 2, Y + 5}, {X + 5, Y + 5}});
}

void DrawArrowRight(QPainter& Canvas, int X, int Y, TColor Color)
{
  FillPolygonInColor(Canvas, ArrowRightPolygon(X, Y), Color);
}

void DrawArrowUp(QPainter& Canvas, int X, int Y, TColor Color)
{
  FillPolygonInColor(Canvas, ArrowUpPolygon(X, Y), Color);
}

// Alpha must lie in 0 to 255. A channel of 200 at Alpha 128 becomes 25600 / 255 = 100; dropping
// the remainder keeps every channel at or below Alpha, as the premultiplied format requires.
QRgb PremultipliedPixel(TColor Color, int Alpha)
{
  const std::array<int, 3> c = Channels(Color);
  return qRgba(c[0] * Alpha / 255, c[1] * Alpha / 255, c[2] * Alpha / 255, Alpha);
}

void FillRectAlpha(QPainter& Canvas, QRect Rect, TColor Color, int Alpha)
{
  // A rectangle with swapped corners would otherwise count as empty and draw nothing.
  Rect = Rect.normalized();
  // Without a clip the bounding rectangle is empty, so intersecting unconditionally would suppress
  // the fill on an unclipped painter.
  if (Canvas.hasClipping()) {
    Rect = Rect.intersected(Canvas.clipBoundingRect().toAlignedRect().normalized());
  }
  if (Rect.isEmpty()) {
    return;
  }
  // One premultiplied pixel stretched over the area blends it per pixel.
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  pixel.setPixel(0, 0, PremultipliedPixel(Color, Alpha));
  Canvas.save();
  Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  Canvas.drawImage(Rect, pixel);
  Canvas.restore();
}

void FillPolygonAlpha(QPainter& Canvas, const QPolygon& Points, TColor Color, int Alpha)
{
  Canvas.save();
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addPolygon(Points);
  // Intersecting keeps the caller's own clip in force. FillRectAlpha then covers the bounding box
  // and this clip cuts it to the polygon.
  Canvas.setClipPath(path, Qt::IntersectClip);
  FillRectAlpha(Canvas, Points.boundingRect(), Color, Alpha);
  Canvas.restore();
}

void TextOutRotated(QPainter& Canvas, double Angle, int X, int Y, const QString& Text)
{
  // The text's top-left corner is the turning point, as with an escapement.
  Canvas.save();
  // Moving the origin before turning makes (X, Y) the pivot; the other order would swing the
  // position itself around the old origin.
  Canvas.translate(X, Y);
  // QPainter turns clockwise for positive angles, hence the minus sign.
  Canvas.rotate(-Angle);
  Canvas.drawText(0, Canvas.fontMetrics().ascent(), Text);
  Canvas.restore();
}

// Each half is rounded separately: left 10, width 101 and a text 31 wide give 10 + 50 - 16 = 44.
void CenterTextInRect(const QRect& Rect, const QFontMetrics& Metrics, const QString& Text, int& X, int& Y)
{
  X = Rect.left() + HalfRounded(Rect.width()) - HalfRounded(Metrics.horizontalAdvance(Text));
  Y = Rect.top() + HalfRounded(Rect.height()) - HalfRounded(Metrics.height());
}

namespace {

// A label's rectangle with the platform's edges: Right and Bottom lie outside.
struct TLabelRect {
  int Left, Top, Right, Bottom;
};

// Rectangles collide unless one lies wholly beside the other; touching edges collide.
bool Collide(const TLabelRect& A, const TLabelRect& B)
{
  // A right edge at 114 collides with a left edge at 114, but not with one at 115.
  return !(A.Right < B.Left || B.Right < A.Left || A.Bottom < B.Top || B.Bottom < A.Top);
}

// First matters only for centred labels. At X = 100 with a text 30 wide, the first spans 86 to 116
// and later ones 86 to 114; the first also starts 2 pixels higher, which moves its text up as
// well.
TLabelRect LabelRect(const TLabelXY& Label, const QFontMetrics& Metrics, int Placement, bool First)
{
  const int textWidth = Metrics.horizontalAdvance(Label.Caption);
  const int textHeight = Metrics.height();
  if (Placement == 1) {
    return {Label.X + 3, Label.Y + 3, Label.X + 3 + textWidth, Label.Y + 3 + textHeight};
  }
  const int w = textWidth / 2;
  const int h = textHeight / 2;
  // The first label's rectangle is a little larger than the later ones.
  if (First) {
    return {Label.X - w + 1, Label.Y - h - 1, Label.X + w + 1, Label.Y + h - 1};
  }
  return {Label.X - w + 1, Label.Y - h + 1, Label.X + w - 1, Label.Y + h - 1};
}

}  // namespace

std::vector<int> DrawMapLabels(QImage& Bitmap, const std::vector<TLabelXY>& Labels, int Placement)
{
  std::vector<int> drawn;
  if (Placement != 0 && Placement != 1) {
    return drawn;
  }
  std::vector<TLabelRect> used;
  used.reserve(1000);
  QPainter canvas(&Bitmap);
  // Taken before the loop changes the font, so a label without its own font does not inherit the
  // previous label's.
  const QFont defaultFont = canvas.font();
  for (size_t i = 0; i < Labels.size(); ++i) {
    const TLabelXY& label = Labels[i];
    if (!label.Visible) {
      continue;
    }
    canvas.setFont(label.Font.value_or(defaultFont));
    const QFontMetrics metrics = canvas.fontMetrics();
    // First means the first label actually drawn, not index 0, since hidden labels add nothing to
    // the list.
    const TLabelRect rect = LabelRect(label, metrics, Placement, used.empty());
    const bool collides =
        std::any_of(used.begin(), used.end(), [&rect](const TLabelRect& Used) { return Collide(rect, Used); });
    // Earlier labels win, so the order of Labels is their priority. A label left out reserves no
    // space for itself.
    if (!used.empty() && collides) {
      continue;
    }
    used.push_back(rect);
    canvas.drawText(rect.Left, rect.Top + metrics.ascent(), label.Caption);
    drawn.push_back(static_cast<int>(i));
  }
  return drawn;
}

// Puts red in the high byte: red 0x12, green 0x34 and blue 0x56 give 0x123456.
int ColorToBGR(TColor Color)
{
  const std::array<int, 3> c = Channels(Color);
  return (c[0] << 16) | (c[1] << 8) | c[2];
}

void DarkenColorBy(int Amount, std::array<quint8, 3>& RGB, TColor Color)
{
  const std::array<int, 3> c = Channels(Color);
  for (size_t i = 0; i < 3; ++i) {
    // Computed as int so that a result below zero is seen before narrowing: 30 less 50 becomes 0
    // instead of wrapping.
    const int value = c[i] - Amount;
    RGB[i] = static_cast<quint8>(value > 0 ? value : 0);
  }
}

void BlendColorIntoBitmapRect(QImage& Bitmap, const QRect& Rect, TColor Color, int KeepPercent)
{
  const QImage::Format format = Bitmap.format();
  const bool supported = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                         format == QImage::Format_RGB888 || format == QImage::Format_BGR888;
  if (!supported) {
    return;
  }
  const std::array<int, 3> c = Channels(Color);
  // Keeping 75 percent of 100 and mixing in 200 gives (7500 + 5000) / 100 = 125. KeepPercent from
  // 0 to 100 keeps the result between the two inputs.
  const auto mix = [KeepPercent](int Old, int New) {
    return static_cast<int>(std::nearbyint((KeepPercent * Old + (100 - KeepPercent) * New) / 100.0));
  };
  // Limits the loops to existing pixels; a rectangle wholly outside leaves an empty area and they
  // do not run.
  const QRect area = Rect.intersected(Bitmap.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor old = Bitmap.pixelColor(x, y);
      QColor mixed(mix(old.red(), c[0]), mix(old.green(), c[1]), mix(old.blue(), c[2]), old.alpha());
      Bitmap.setPixelColor(x, y, mixed);
    }
  }
}
