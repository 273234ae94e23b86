#pragma once
// Drawing helpers shared by the map, band-map and spectrum windows: marker
// arrows, semi-transparent areas, rotated and centred text, map labels that
// never overlap, and colour arithmetic on TColor values and bitmaps. Pure
// functions on a QPainter or QImage the caller owns; safe on any thread for
// images, main thread for painters on widgets.

#include "Utils/ColorFontText.h"

#include <QFont>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// One map label: its text, its point in bitmap pixels, and its own font
// (none: the painter's current font).
struct TLabelXY {
  QString Caption;
  qint32 X = 0;
  qint32 Y = 0;
  bool Visible = true;
  std::optional<QFont> Font;
};

// A filled arrow in Color with its tip at (X, Y), pointing right or up; the
// painter's pen and brush are put back afterwards.
void DrawArrowRight(QPainter& Canvas, int X, int Y, TColor Color);
void DrawArrowUp(QPainter& Canvas, int X, int Y, TColor Color);
// The seven corners of those arrows.
QPolygon ArrowRightPolygon(int X, int Y);
QPolygon ArrowUpPolygon(int X, int Y);

// Covers Rect (normalised, within the painter's clip) with Color at opacity
// Alpha 0..255 over what is drawn.
void FillRectAlpha(QPainter& Canvas, QRect Rect, TColor Color, int Alpha);
// The same for a polygon, filled with the odd-even rule.
void FillPolygonAlpha(QPainter& Canvas, const QPolygon& Points, TColor Color, int Alpha);
// The premultiplied pixel FillRectAlpha blends with: each channel x Alpha / 255
// with the remainder dropped, Alpha as its alpha.
QRgb PremultipliedPixel(TColor Color, int Alpha);

// Text at (X, Y) in the painter's font turned by Angle degrees (counter-clockwise).
void TextOutRotated(QPainter& Canvas, double Angle, int X, int Y, const QString& Text);
// The top-left corner that centres Text in Rect: halves rounded to even.
void CenterTextInRect(const QRect& Rect, const QFontMetrics& Metrics, const QString& Text, int& X, int& Y);

// Draws the visible labels onto Bitmap in order, leaving out every label
// whose rectangle touches or overlaps one already drawn. Placement 0 centres
// a label on its point, 1 puts it 3 pixels right of and below the point.
// Returns the indexes of the labels drawn.
std::vector<int> DrawMapLabels(QImage& Bitmap, const std::vector<TLabelXY>& Labels, int Placement);

// The colour's RGB value (system colours resolved) with red and blue swapped.
int ColorToBGR(TColor Color);
// Red, green and blue of Color, each less Amount, or 0 when not above 0.
void DarkenColorBy(int Amount, std::array<quint8, 3>& RGB, TColor Color);
// Mixes Color into the pixels of Rect (right and bottom outside) of a 24- or
// 32-bit image: (KeepPercent x old + (100 - KeepPercent) x colour) / 100 per
// channel, rounded to even; alpha stays. Other formats are left alone.
void BlendColorIntoBitmapRect(QImage& Bitmap, const QRect& Rect, TColor Color, int KeepPercent);
