#include "spots/BandMapLayout.h"

#include <algorithm>
#include <functional>

namespace {

// Integer division rounded to the nearest, an exact half to the even quotient.
qint64 DivideHalfEven(qint64 Value, qint64 Divisor)
{
  qint64 Quotient = Value / Divisor;
  const qint64 Twice = 2 * (Value % Divisor);
  if (Twice > Divisor || (Twice == Divisor && Quotient % 2 != 0))
    ++Quotient;
  return Quotient;
}

// Half a label's height, rounded as the label centring rounds.
int HalfHeight(int Height)
{
  return static_cast<int>(DivideHalfEven(Height, 2));
}

// Calls Action with the indices 0 … Count − 1, or in reverse; Action returns
// false to stop.
template <typename TAction>
void ForEachIndex(std::size_t Count, bool FirstToLast, TAction Action)
{
  for (std::size_t Step = 0; Step < Count; ++Step) {
    const std::size_t Index = FirstToLast ? Step : Count - 1 - Step;
    if (!Action(Index))
      return;
  }
}

}  // namespace

quint32 RoundHerzInPoint(qint64 Value)
{
  const qint64 Limited = std::clamp<qint64>(Value, MinHerzInPoint, MaxHerzInPoint);
  const qint64 Grid = Limited > 1000 ? 200 : (Limited <= 100 ? 2 : 20);
  return static_cast<quint32>(DivideHalfEven(Limited, Grid) * Grid);
}

quint32 FinerHerzInPoint(quint32 HerzInPoint)
{
  if (HerzInPoint <= MinHerzInPoint)
    return HerzInPoint;
  if (HerzInPoint > 1000)
    return HerzInPoint - 200;
  return HerzInPoint <= 100 ? HerzInPoint - 2 : HerzInPoint - 20;
}

quint32 CoarserHerzInPoint(quint32 HerzInPoint)
{
  if (HerzInPoint >= MaxHerzInPoint)
    return HerzInPoint;
  if (HerzInPoint >= 1000)
    return HerzInPoint + 200;
  return HerzInPoint < 100 ? HerzInPoint + 2 : HerzInPoint + 20;
}

quint64 TBandMapSpan::GetLastFreq() const
{
  const qint64 Extent = qint64(Height) * HerzInPoint;
  if (LowFreqUp)
    return FirstFreq + Extent;
  return static_cast<quint64>(std::max<qint64>(qint64(FirstFreq) - Extent, 1));
}

quint64 TBandMapSpan::LowerEdge() const
{
  return LowFreqUp ? FirstFreq : GetLastFreq();
}

quint64 TBandMapSpan::UpperEdge() const
{
  return LowFreqUp ? GetLastFreq() : FirstFreq;
}

int TBandMapSpan::FreqToPos(quint64 Freq) const
{
  if (Freq < LowerEdge() || Freq > UpperEdge() || HerzInPoint == 0)
    return -1;
  const quint64 Distance = LowFreqUp ? Freq - FirstFreq : FirstFreq - Freq;
  return static_cast<int>(Distance / HerzInPoint);
}

quint64 TBandMapSpan::PosToFreq(quint32 Y) const
{
  const qint64 Offset = qint64(Y) * HerzInPoint;
  const qint64 Freq = LowFreqUp ? qint64(FirstFreq) + Offset : qint64(FirstFreq) - Offset;
  if (Freq <= 0 || HerzInPoint == 0)
    return 0;
  return quint64(Freq) / HerzInPoint * HerzInPoint;
}

quint64 PositionSpan(const TBandMapSpan& Span, quint64 Rx, const TSpanRequest& Request)
{
  const qint64 H = Span.Height;
  const qint64 P = Span.HerzInPoint;
  const qint64 R = qint64(Rx);
  const qint64 Margin = (H / 10) * P;
  const qint64 Extent = H * P;
  qint64 First = qint64(Span.FirstFreq);
  const bool Up = Span.LowFreqUp;

  if (Request.ChangeHerzInPoint || First == 0 || (Request.ZelqoView && !Request.MoveUp && !Request.MoveDown)) {
    First = Up ? R - (H / 2) * P : R + (H / 2) * P;
  } else if (Request.MoveUp) {
    First = Up ? First + qint64(Request.GridStepUp) : First - qint64(Request.GridStepUp);
  } else if (Request.MoveDown) {
    First = Up ? First - qint64(Request.GridStepDown) : First + qint64(Request.GridStepDown);
  } else {
    // The classic views follow the radio only out of the outer tenths.
    const qint64 Last = qint64(Span.GetLastFreq());
    if (Up) {
      if (R > Last - Margin)
        First = R - P * (H - H / 10);
      else if (R < First + Margin)
        First = R - Margin;
    } else {
      if (R < Last + Margin)
        First = R + P * (H - H / 10);
      else if (R > First - Margin)
        First = R + Margin;
    }
  }
  // Keep the whole span on the axis: its lower edge is at least 1 Hz.
  const qint64 Floor = Up ? 1 : Extent + 1;
  return static_cast<quint64>(std::max(First, Floor));
}

TScaleSteps VerticalScaleSteps(quint32 HerzInPoint)
{
  const quint64 U = 5 * quint64(HerzInPoint);
  if (U < 200)
    return {1000, 1000};
  if (U < 500)
    return {1000, 5000};
  if (U < 1000)
    return {1000, 10000};
  if (U <= 2000)
    return {2000, 20000};
  if (U <= 5000)
    return {5000, 50000};
  if (U <= 10000)
    return {10000, 100000};
  if (U <= 20000)
    return {20000, 200000};
  return {50000, 500000};
}

TScaleSteps HorizontalScaleSteps(quint32 HerzInPoint)
{
  const quint64 U = 5 * quint64(HerzInPoint);
  if (U == 50)
    return {1000, 1000};
  if (U < 250)
    return {1000, 5000};
  if (U < 1000)
    return {1000, 10000};
  return VerticalScaleSteps(HerzInPoint);
}

std::vector<TScaleTick> VerticalScaleTicks(const TBandMapSpan& Span)
{
  return ScaleTicks(Span, VerticalScaleSteps(Span.HerzInPoint));
}

std::vector<TScaleTick> ScaleTicks(const TBandMapSpan& Span, TScaleSteps Steps)
{
  std::vector<TScaleTick> Ticks;
  const quint64 Lower = Span.LowerEdge();
  const quint64 Upper = Span.UpperEdge();
  for (quint64 Freq = Lower / Steps.Tick * Steps.Tick; Freq < Upper; Freq += Steps.Tick) {
    if (Freq <= Lower)
      continue;
    const quint64 Rest = Freq % Steps.Label;
    const TTickKind Kind =
        Rest == 0 ? TTickKind::Labelled : (2 * Rest == Steps.Label ? TTickKind::Half : TTickKind::Plain);
    Ticks.push_back({Freq, Span.FreqToPos(Freq), Kind});
  }
  return Ticks;
}

int VerticalTickLength(TTickKind Kind)
{
  switch (Kind) {
    case TTickKind::Labelled:
      return 16;
    case TTickKind::Half:
      return 14;
    case TTickKind::Plain:
      break;
  }
  return 8;
}

int PlaceLabelsBelow(std::vector<TLabelSlot>& Slots, bool FirstToLast, int BitmapHeight)
{
  int Boundary = BitmapHeight;
  bool First = true;
  int PreviousBottom = 0;
  ForEachIndex(Slots.size(), FirstToLast, [&](std::size_t Index) {
    TLabelSlot& Slot = Slots[Index];
    Slot.Top = Slot.Pos - HalfHeight(Slot.Height);
    if (First)
      Boundary = Slot.Top;
    else if (Slot.Top < PreviousBottom)
      Slot.Top = PreviousBottom;
    First = false;
    if (Slot.Top + Slot.Height > BitmapHeight)
      return false;
    Slot.Visible = true;
    PreviousBottom = Slot.Top + Slot.Height;
    return true;
  });
  return Boundary;
}

void PlaceLabelsAbove(std::vector<TLabelSlot>& Slots, bool FirstToLast, int Boundary)
{
  int Limit = Boundary;
  ForEachIndex(Slots.size(), FirstToLast, [&](std::size_t Index) {
    TLabelSlot& Slot = Slots[Index];
    Slot.Top = Slot.Pos - HalfHeight(Slot.Height);
    if (Slot.Top + Slot.Height > Limit)
      Slot.Top = Limit - Slot.Height;
    if (Slot.Top < 0)
      return false;
    Slot.Visible = true;
    Limit = Slot.Top;
    return true;
  });
}

std::optional<int> HorizontalLabelLeft(int Pos, int Width, int BitmapWidth)
{
  int Left = Pos - HalfHeight(Width);
  if (Left <= 0)
    Left = 1;
  if (Left + Width >= BitmapWidth)
    Left = BitmapWidth - Width;
  if (Left <= 0)
    return std::nullopt;
  return Left;
}

namespace {

// The first unused row, else the one whose edge Better prefers (the first of
// equals); −1 when Usable rules out every used row.
template <class TBetter, class TUsable>
int ChooseRow(const std::vector<int>& Edges, TBetter Better, TUsable Usable)
{
  int Chosen = -1;
  for (std::size_t Row = 0; Row < Edges.size(); ++Row) {
    if (Edges[Row] == -1)
      return int(Row);
    if (Usable(Edges[Row]) && (Chosen < 0 || Better(Edges[Row], Edges[std::size_t(Chosen)])))
      Chosen = int(Row);
  }
  return Chosen;
}

}  // namespace

void PackLabelsRight(std::vector<TRowLabel>& Labels, TLabelRows& Rows, int BitmapWidth)
{
  for (TRowLabel& Label : Labels) {
    const int Row = ChooseRow(Rows.RightMost, std::less<int>(), [&](int Edge) { return Edge < BitmapWidth; });
    if (Row < 0)
      return;
    int& Right = Rows.RightMost[std::size_t(Row)];
    if (Right == -1)
      Rows.LeftMost[std::size_t(Row)] = Label.Left;
    else if (Right >= Label.Left - 3)
      Label.Left = Right + 3;
    Right = Label.Left + Label.Width;
    if (Right > BitmapWidth)
      return;
    Label.Visible = true;
    Label.LineNr = Row;
  }
}

void PackLabelsLeft(std::vector<TRowLabel>& Labels, TLabelRows& Rows)
{
  for (auto It = Labels.rbegin(); It != Labels.rend(); ++It) {
    TRowLabel& Label = *It;
    const int Row = ChooseRow(Rows.LeftMost, std::greater<int>(), [](int) { return true; });
    if (Row < 0)
      return;
    int& Left = Rows.LeftMost[std::size_t(Row)];
    if (Left != -1) {
      if (Left < 1)
        return;
      if (Label.Left + Label.Width + 3 >= Left)
        Label.Left = Left - Label.Width - 3;
      if (Label.Left < 1)
        return;
    }
    Left = Label.Left;
    Label.Visible = true;
    Label.LineNr = Row;
  }
}

int ListViewTop(const std::vector<int>& RowHeights, int BitmapHeight, int CurrentTop)
{
  int Sum = 0;
  for (int Row = int(RowHeights.size()) - 1; Row >= 0; --Row) {
    Sum += RowHeights[std::size_t(Row)];
    if (Sum > BitmapHeight)
      return std::min(Row + 1, CurrentTop);
  }
  return 0;
}

QString BandMapCaption(int TrxIndex, quint64 FreqRx)
{
  return QStringLiteral("Radio%1 = %2").arg(TrxIndex).arg(double(FreqRx) / 1000.0, 0, 'f', 1);
}

std::optional<int> NearestBandButton(const std::vector<TBandButtonInfo>& Buttons, const QString& BandTx, quint64 FreqRx)
{
  if (BandTx.isEmpty())
    return std::nullopt;
  qint64 BestDistance = 100000000000LL;
  int Best = -1;
  for (std::size_t Index = 0; Index < Buttons.size(); ++Index) {
    const TBandButtonInfo& Button = Buttons[Index];
    if (!Button.Visible || Button.ButtonBand != BandTx)
      continue;
    const qint64 Distance = qAbs(qint64(Button.LastButtonFreq) - qint64(FreqRx));
    if (Distance < BestDistance) {
      BestDistance = Distance;
      Best = int(Index);
    }
  }
  return Best;
}
