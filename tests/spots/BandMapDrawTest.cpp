// The drawing of a horizontal band map against a plain drawing of the same
// placed labels: each label's width as QFontMetrics measures it, its text
// drawn with QPainter::drawText at its rectangle and its connector drawn as a
// one-pixel line, so that the map's own way of drawing them changes no pixel.

#include "Utils/ColorFontText.h"
#include "spots/gui/BandMapDraw.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr quint64 RadioFreq = 14100000;

TBandMapSpan Span(int Width)
{
  TBandMapSpan span;
  span.HerzInPoint = 100;
  span.Height = quint32(Width);
  span.FirstFreq = RadioFreq - quint64(Width / 2) * span.HerzInPoint;
  return span;
}

// Crowded calls around the radio (packed aside, slanted connectors), lone
// ones (straight connectors), and calls outside printable ASCII.
std::vector<TSpot> Spots(const TBandMapSpan& Span)
{
  const char* calls[] = {"K1ABC", "AV/LY7To", "DL0XX", "W1AW/MM", "VK9 XX", "JA1ZZZ", "F5AB", "PA3/OK1Q"};
  std::vector<TSpot> spots;
  for (int i = 0; i < 24; ++i) {
    TSpot spot;
    spot.SetDXCall(QString::fromLatin1(calls[i % 8]) + QString::number(i));
    spot.Freq = Span.LowerEdge() + quint64(i < 16 ? 20000 + i * 700 : 20000 + i * 3000);
    spots.push_back(spot);
  }
  for (const QString& odd : {QStringLiteral("DL1\u00c4BC"), QStringLiteral("W1\u00adZ")}) {
    TSpot spot;
    spot.SetDXCall(odd);
    spot.Freq = spots.back().Freq + 3000;
    spots.push_back(spot);
  }
  return spots;
}

void DrawPlainly(QPainter& Canvas, const std::vector<TCall>& Calls, const TBandMapSpan& Span, int Strip)
{
  Canvas.setPen(QPen(QColor(Qt::lightGray), 0));
  for (const TCall& call : Calls) {
    if (call.Visible) {
      const int spotX = Span.FreqToPos(call.Freq);
      const bool under = spotX >= call.Rect.left() && spotX < call.Rect.left() + call.Width;
      Canvas.drawLine(under ? spotX : call.Rect.left() + call.Width / 2, call.Rect.bottom() + 1, spotX, Strip);
    }
  }
  for (const TCall& call : Calls) {
    if (call.Visible) {
      const QFont font = FontToQFont(*call.Font);
      Canvas.setFont(font);
      const QColor text = ColorToQColor(call.Font->Color);
      Canvas.setPen(text.isValid() ? text : QColor(Qt::black));
      Canvas.drawText(QPoint(call.Rect.left(), call.Rect.top() + QFontMetrics(font).ascent()), call.Callsign);
    }
  }
}

TEST(BandMapDraw, HorizontalLabelsAndConnectorsAsDrawnPlainly)
{
  const QSize size(900, 200);
  const TBandMapSpan span = Span(size.width());
  TBandMapLook look;
  look.TransparentFont = true;
  TBandMapRadio radio;
  radio.FreqRx = radio.FreqTx = RadioFreq;
  const std::vector<TBand> segments;
  QImage drawn(size, QImage::Format_RGB32);
  QImage expected(size, QImage::Format_RGB32);
  TPlacedCalls placed;
  {
    QPainter canvas(&drawn);
    DrawHorizontalScale(canvas, size, span, look, radio, segments);
    placed = DrawHorizontalCalls(canvas, size, span, look, radio, Spots(span));
  }
  {
    QPainter canvas(&expected);
    DrawHorizontalScale(canvas, size, span, look, radio, segments);
    const int strip = size.height() - look.PositionLineDivision;
    DrawPlainly(canvas, placed.Before, span, strip);
    DrawPlainly(canvas, placed.After, span, strip);
  }
  int visible = 0;
  for (const std::vector<TCall>* calls : {&placed.Before, &placed.After}) {
    for (const TCall& call : *calls) {
      EXPECT_EQ(call.Width, QFontMetrics(FontToQFont(*call.Font)).horizontalAdvance(call.Callsign))
          << call.Callsign.toStdString();
      visible += call.Visible ? 1 : 0;
    }
  }
  EXPECT_GE(visible, 20);
  EXPECT_TRUE(drawn == expected);
}

}  // namespace
