/*
 * Puts the shared band map on a left-to-right frequency axis with its scale strip along the bottom
 * edge. The windows of both radios go through one constructor, which sets the size and then lets
 * the base class finish the creation. Each drawing positions the span, paints the scale and then
 * the calls, and keeps the placed calls, so that a later hit test answers for what was last drawn.
 */
#include "spots/gui/BandMapHorizontalForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"

#include <QToolButton>

namespace {

constexpr int ButtonHeight = 20;

TBandMapKind HorizontalKind()
{
  return {QStringLiteral("HorizontalBandMap"), QStringLiteral("BMH"), 1, false};
}

}  // namespace

THorizontalBandMapForm::THorizontalBandMapForm(TBandMapContext Context, QWidget* Parent)
    : THorizontalBandMapForm(std::move(Context), 1, QStringLiteral("HorizontalBandMapForm"), Parent)
{
}

THorizontalBandMapForm::THorizontalBandMapForm(TBandMapContext Context, int TrxIndex, const QString& Name,
                                               QWidget* Parent)
    : TBandMapBaseForm(std::move(Context), HorizontalKind(), TrxIndex, Name, Parent)
{
  setMinimumSize(75, 38);
  resize(900, 200);
  // While the base class is being constructed, virtual calls do not reach this class's overrides,
  // so the rest of the creation waits until here.
  FinishCreate(BandMapStateProperties(false));
}

bool THorizontalBandMapForm::SetButtonCount(int Value)
{
  if (Value < 1 || Value > BandButtonCount) {
    MSG(QStringLiteral("Wrong buttom count!"), QStringLiteral("Error!"));
    return false;
  }
  FButtonCount = Value;
  return true;
}

void THorizontalBandMapForm::LayoutButtons()
{
  // Whole pixels: 9 buttons on a 905 pixel panel get 100 each and 5 pixels stay free. The count
  // must not be 0 here.
  const int width = ButtonPanel->width() / FButtonCount;
  for (int index = 0; index < BandButtonCount; ++index) {
    TFreqButton& button = FreqButton[std::size_t(index)];
    button.Visible = index < FButtonCount;
    button.Button->setVisible(button.Visible);
    button.Button->setGeometry(index * width, 0, width, ButtonHeight);
  }
  ButtonPanel->setFixedHeight(ButtonHeight + 1);
}

void THorizontalBandMapForm::SetVisibleButtons()
{
  int count = FButtonCount;
  if (FContext.Peer != nullptr &&
      FContext.Peer->InputValue(QStringLiteral("Set button count"), 1, BandButtonCount, count) &&
      SetButtonCount(count) && FContext.ViewIni != nullptr) {
    WriteLayout(*FContext.ViewIni);
  }
  LayoutButtons();
}

bool THorizontalBandMapForm::InScaleClickArea(QPoint Point) const
{
  // With an image 200 high and a division of 60 the strip starts at 140, so clicks count from y
  // 144 to 199.
  return Point.x() > 0 && Point.x() < BitMap.width() && Point.y() > StripTop() + 3 && Point.y() < BitMap.height();
}

bool THorizontalBandMapForm::InScaleHoverArea(QPoint Point) const
{
  return Point.y() > StripTop() - 2 && Point.y() < BitMap.height();
}

const TCall* THorizontalBandMapForm::CallUnder(QPoint Point) const
{
  return CallAt(FCalls.Before, FCalls.After, Point);
}

void THorizontalBandMapForm::DrawMap(QPainter& Canvas, const TBandMapRadio& Radio, const std::vector<TBand>& Segments)
{
  const TBandMapLook look = Look();
  const TBandMapSpan span = PositionedSpan(Radio);
  DrawHorizontalScale(Canvas, BitMap.size(), span, look, Radio, Segments);
  FCalls =
      DrawHorizontalCalls(Canvas, BitMap.size(), span, look, Radio, VisibleSpots(span.LowerEdge(), span.UpperEdge()));
}

THorizontalBandMap2Form::THorizontalBandMap2Form(TBandMapContext Context, QWidget* Parent)
    : THorizontalBandMapForm(std::move(Context), 2, QStringLiteral("HorizontalBandMap2Form"), Parent)
{
}
