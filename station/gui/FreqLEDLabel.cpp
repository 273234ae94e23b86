/*
 * Draws a frequency as seven-segment digits and turns mouse input into callbacks. The setters
 * store a value, digit count or colours and ask for a repaint; paintEvent turns the kHz value into
 * a digit string and draws it cell by cell from the left. The mouse handlers pass on just the
 * button with its x position, or the wheel direction. Finding the digit under x is left to the
 * callback, so the widths drawn here must stay in step with FreqDigitStep.
 */
#include "station/gui/FreqLEDLabel.h"

#include "station/FreqWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Segments a to g of the digits 0 to 9, bit 0 = a.
constexpr quint8 SegmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The seven segment bars of a digit cell: a top, b top right, c bottom
// right, d bottom, e bottom left, f top left, g middle.
void SegmentRects(const QRectF& Cell, QRectF (&Rects)[7])
{
  // The bars are 14% of the cell width thick, at least 1. A cell 50 wide gets t = 7 and horizontal
  // bars 36 long starting 7 in, which leaves the corners free.
  const double t = std::max(1.0, Cell.width() * 0.14);
  const double l = Cell.left(), r = Cell.right() - t, top = Cell.top(), bottom = Cell.bottom() - t;
  const double mid = Cell.center().y() - t / 2;
  const double span = Cell.width() - 2 * t;
  const double upper = mid - top - t, lower = bottom - mid - t;
  Rects[0] = QRectF(l + t, top, span, t);
  Rects[1] = QRectF(r, top + t, t, upper);
  Rects[2] = QRectF(r, mid + t, t, lower);
  Rects[3] = QRectF(l + t, bottom, span, t);
  Rects[4] = QRectF(l, mid + t, t, lower);
  Rects[5] = QRectF(l, top + t, t, upper);
  Rects[6] = QRectF(l + t, mid, span, t);
}

}  // namespace

TFreqLEDLabel::TFreqLEDLabel(QWidget* Parent) : QWidget(Parent)
{
  SetDigits(FreqDefaultDigits);
  setMinimumHeight(16);
}

void TFreqLEDLabel::SetValue(double KHz)
{
  if (KHz != FValueKHz) {
    FValueKHz = KHz;
    update();
  }
}

void TFreqLEDLabel::SetDigits(int Digits)
{
  // The format is derived from the clamped count, so the pattern and the drawn digits agree.
  FDigits = FreqDigitsInRange(Digits);
  FFormat = FreqDisplayFormat(FDigits);
  update();
}

void TFreqLEDLabel::SetColors(TColor Lit, TColor Unlit, TColor Back)
{
  FLit = Lit;
  FUnlit = Unlit;
  FBack = Back;
  update();
}

QString TFreqLEDLabel::DigitText() const
{
  // Rounds to whole hertz, with negative values shown as zero: 14025.5 kHz gives 14025500, padded
  // to "014025500" for nine digits.
  const quint64 hz = quint64(std::llround(std::max(0.0, FValueKHz) * 1000.0));
  return QString::number(hz).rightJustified(FDigits, u'0', true).right(FDigits);
}

void TFreqLEDLabel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), ColorToQColor(FBack));
  // The same shares as FreqDigitStep, so a click lands on the digit drawn.
  const double shares = FreqSmallDigits * FreqSmallDigitScale + (FDigits - FreqSmallDigits);
  // Nine digits, three of them at 0.7, make 8.1 shares: a width of 405 gives cells of 50 and 35.
  const int normal = int(std::lround(width() / shares));
  const int small = int(std::lround(FreqSmallDigitScale * normal));
  const QString digits = DigitText();
  int x = 0;
  for (int i = 0; i < FDigits; ++i) {
    const bool isSmall = i >= FDigits - FreqSmallDigits;
    const int w = isSmall ? small : normal;
    const double h = height() * (isSmall ? FreqSmallDigitScale : 1.0);
    // Small digits hang from the bottom edge, so both sizes share a base line.
    const QRectF box(x, height() - h, w, h);
    // The point follows the last full-size digit, which is the kHz digit.
    DrawDigit(painter, box, digits.at(i).digitValue(), i == FDigits - FreqSmallDigits - 1);
    x += w;
  }
}

void TFreqLEDLabel::DrawDigit(QPainter& Painter, const QRectF& Box, int Digit, bool PointAfter)
{
  const double margin = Box.width() * 0.12;
  const QRectF cell = Box.adjusted(margin, Box.height() * 0.08, -margin, -Box.height() * 0.08);
  QRectF bars[7];
  SegmentRects(cell, bars);
  // A character that is no digit has the value -1 and lights nothing.
  const quint8 lit = Digit >= 0 && Digit <= 9 ? SegmentsOf[Digit] : 0;
  for (int s = 0; s < 7; ++s) {
    const bool on = (lit >> s) & 1;
    if (!on && FUnlit == clNone) {
      continue;
    }
    Painter.fillRect(bars[s].adjusted(0.5, 0.5, -0.5, -0.5), ColorToQColor(on ? FLit : FUnlit));
  }
  if (PointAfter) {
    const double d = std::max(2.0, cell.width() * 0.16);
    Painter.setBrush(ColorToQColor(FLit));
    Painter.setPen(Qt::NoPen);
    Painter.drawEllipse(QRectF(Box.right() - d * 0.8, cell.bottom() - d, d, d));
  }
}

void TFreqLEDLabel::mousePressEvent(QMouseEvent* Event)
{
  if (OnMouseDown) {
    OnMouseDown(this, Event->button(), int(Event->position().x()));
  }
  // Accepted so that the press does not travel on to the parent widget.
  Event->accept();
}

void TFreqLEDLabel::wheelEvent(QWheelEvent* Event)
{
  const int delta = Event->angleDelta().y();
  // A purely horizontal turn has a delta of 0 here and calls nothing.
  if (delta != 0 && OnMouseWheel) {
    OnMouseWheel(this, delta > 0);
  }
  Event->accept();
}
