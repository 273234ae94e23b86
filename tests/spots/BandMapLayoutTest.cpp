// What the band maps compute without a window: scale zoom, span position,
// scale ticks, label placing, list-view scrolling and the nearest band
// button.

#include "spots/BandMapLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(BandMapScale, ZoomStepsRoundToTheirGrid)
{
  struct Case {
    quint32 Scale;
    quint32 Finer;
    quint32 Coarser;
  };
  // A stored 1100 is used as read: 1300 rounds half-to-even to 1200.
  const Case Cases[] = {
      {100, 98, 120}, {1000, 980, 1200}, {1100, 900, 1200}, {10, 10, 12}, {5000, 4800, 5000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Scale);
    EXPECT_EQ(RoundHerzInPoint(FinerHerzInPoint(C.Scale)), C.Finer);
    EXPECT_EQ(RoundHerzInPoint(CoarserHerzInPoint(C.Scale)), C.Coarser);
  }
  EXPECT_EQ(RoundHerzInPoint(3), 10u);
  EXPECT_EQ(RoundHerzInPoint(9000), 5000u);
}

TEST(BandMapScale, TickAndLabelStepsFollowFiveTimesTheScale)
{
  struct Case {
    quint32 Scale;
    quint64 Tick;
    quint64 Label;
  };
  // U = 5 × P of exactly 200 gives 5000, of exactly 2000 still 20000.
  const Case Cases[] = {
      {38, 1000, 1000},   {40, 1000, 5000},      {100, 1000, 10000},    {400, 2000, 20000},
      {402, 5000, 50000}, {2000, 10000, 100000}, {4000, 20000, 200000}, {4002, 50000, 500000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Scale);
    const TScaleSteps Steps = VerticalScaleSteps(C.Scale);
    EXPECT_EQ(Steps.Tick, C.Tick);
    EXPECT_EQ(Steps.Label, C.Label);
  }
}

TEST(BandMapScale, TicksAreMarkedByKindInsideTheSpanAtAnyFrequency)
{
  for (quint64 Base : {quint64(14000000), quint64(2400000000), quint64(10000000000)}) {
    SCOPED_TRACE(Base);
    TBandMapSpan Span{Base, 40, 500, true};  // 20 kHz, ticks 1 kHz, labels 5 kHz
    const std::vector<TScaleTick> Ticks = VerticalScaleTicks(Span);
    ASSERT_EQ(Ticks.size(), 19u);
    EXPECT_EQ(Ticks.front().Freq, Base + 1000);
    EXPECT_EQ(Ticks.front().Pos, 25);
    EXPECT_EQ(Ticks[1].Kind, TTickKind::Plain);
    EXPECT_EQ(Ticks[4].Kind, TTickKind::Labelled);  // Base + 5000
    EXPECT_EQ(Ticks.back().Freq, Base + 19000);
  }
  TBandMapSpan Span{14000000, 100, 500, true};  // labels every 10 kHz
  const std::vector<TScaleTick> Ticks = VerticalScaleTicks(Span);
  EXPECT_EQ(Ticks[4].Freq, 14005000u);
  EXPECT_EQ(Ticks[4].Kind, TTickKind::Half);
  EXPECT_EQ(VerticalTickLength(TTickKind::Labelled), 16);
  EXPECT_EQ(VerticalTickLength(TTickKind::Half), 14);
  EXPECT_EQ(VerticalTickLength(TTickKind::Plain), 8);
}

TEST(BandMapSpanTest, FreqToPosAndBackInBothOrientations)
{
  struct Case {
    bool LowFreqUp;
    quint64 Freq;
    int Pos;
  };
  const Case Cases[] = {
      {true, 14000000, 0},  {true, 14000150, 1},  {true, 14100000, 1000},  {true, 14100001, -1},  {true, 13999999, -1},
      {false, 14000000, 0}, {false, 13999850, 1}, {false, 13900000, 1000}, {false, 14000001, -1}, {false, 13899999, -1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Freq);
    const TBandMapSpan Span{14000000, 100, 1000, C.LowFreqUp};
    EXPECT_EQ(Span.FreqToPos(C.Freq), C.Pos);
  }
  const TBandMapSpan Up{14000050, 100, 1000, true};
  EXPECT_EQ(Up.PosToFreq(3), 14000300u);
  const TBandMapSpan Down{14000050, 100, 1000, false};
  EXPECT_EQ(Down.PosToFreq(3), 13999700u);
  EXPECT_EQ(Down.GetLastFreq(), 13900050u);
}

TEST(BandMapSpanTest, ZelqoViewCentresTheRadioAndKeepsAScroll)
{
  for (bool LowFreqUp : {true, false}) {
    SCOPED_TRACE(LowFreqUp);
    TBandMapSpan Span{7000000, 100, 601, LowFreqUp};
    Span.FirstFreq = PositionSpan(Span, 14025000, TSpanRequest{});
    EXPECT_EQ(Span.FreqToPos(14025000), 300);

    TSpanRequest Scroll;
    Scroll.MoveUp = true;
    Scroll.GridStepUp = 5000;
    const quint64 Scrolled = PositionSpan(Span, 14025000, Scroll);
    EXPECT_EQ(Scrolled, LowFreqUp ? Span.FirstFreq + 5000 : Span.FirstFreq - 5000);
    Scroll.GridStepUp = 0;  // the flag stays set: the span stays put
    EXPECT_EQ(PositionSpan(TBandMapSpan{Scrolled, 100, 601, LowFreqUp}, 14026000, Scroll), Scrolled);
  }
}

TEST(BandMapSpanTest, ClassicViewsMoveOnlyOutOfTheOuterTenths)
{
  TSpanRequest Classic;
  Classic.ZelqoView = false;
  const TBandMapSpan Span{14000000, 100, 1000, true};  // 14000000 … 14100000, tenth 10 kHz
  EXPECT_EQ(PositionSpan(Span, 14010000, Classic), 14000000u);
  EXPECT_EQ(PositionSpan(Span, 14090000, Classic), 14000000u);
  const TBandMapSpan Moved{PositionSpan(Span, 14009000, Classic), 100, 1000, true};
  EXPECT_EQ(Moved.FreqToPos(14009000), 100);
  const TBandMapSpan MovedUp{PositionSpan(Span, 14095000, Classic), 100, 1000, true};
  EXPECT_EQ(MovedUp.FreqToPos(14095000), 900);

  const TBandMapSpan Down{14100000, 100, 1000, false};
  EXPECT_EQ(PositionSpan(Down, 14050000, Classic), 14100000u);
  const TBandMapSpan DownMoved{PositionSpan(Down, 14005000, Classic), 100, 1000, false};
  EXPECT_EQ(DownMoved.FreqToPos(14005000), 900);
}

TEST(BandMapSpanTest, SpanStaysOnTheAxisAtLeastOneHz)
{
  TSpanRequest ScrollDown;
  ScrollDown.ZelqoView = false;
  ScrollDown.MoveDown = true;
  ScrollDown.GridStepDown = 10000000;
  TSpanRequest ScrollUp;
  ScrollUp.ZelqoView = false;
  ScrollUp.MoveUp = true;
  ScrollUp.GridStepUp = 10000000;
  for (bool LowFreqUp : {true, false}) {
    SCOPED_TRACE(LowFreqUp);
    // 136 kHz in a 1080-pixel map at 5000 Hz per pixel: the centred span
    // would reach 2.7 MHz below 0 Hz.
    TBandMapSpan Span{1, 5000, 1080, LowFreqUp};
    for (const TSpanRequest& Request : {TSpanRequest{}, LowFreqUp ? ScrollDown : ScrollUp}) {
      Span.FirstFreq = PositionSpan(Span, 136000, Request);
      EXPECT_EQ(Span.LowerEdge(), 1u);
      EXPECT_EQ(Span.UpperEdge(), 1u + 1080 * 5000);
      EXPECT_GE(Span.FreqToPos(136000), 0);
    }
  }
}

TEST(BandMapLabels, PlacingBelowStacksAndStopsAtTheBottom)
{
  // Two spots on one pixel row, then one far below that would fit but comes
  // after a label that does not.
  std::vector<TLabelSlot> Slots = {{100, 13}, {100, 13}, {190, 15}, {195, 13}};
  const int Boundary = PlaceLabelsBelow(Slots, true, 200);
  EXPECT_EQ(Boundary, 94);
  EXPECT_EQ(Slots[0].Top, 94);
  EXPECT_EQ(Slots[1].Top, 107);
  EXPECT_TRUE(Slots[1].Visible);
  EXPECT_EQ(Slots[2].Top, 182);
  EXPECT_TRUE(Slots[2].Visible);
  EXPECT_FALSE(Slots[3].Visible);  // 195 − 6 + 13 = 202 > 200

  std::vector<TLabelSlot> Reversed = {{50, 10}, {60, 10}};
  PlaceLabelsBelow(Reversed, false, 200);
  EXPECT_EQ(Reversed[1].Top, 55);  // the last is nearest the radio
  EXPECT_EQ(Reversed[0].Top, 65);
}

TEST(BandMapLabels, PlacingAboveLiftsOverTheBoundaryAndStopsAtTheTop)
{
  std::vector<TLabelSlot> Slots = {{5, 10}, {30, 10}, {98, 10}};
  PlaceLabelsAbove(Slots, false, 94);  // last nearest the radio
  EXPECT_EQ(Slots[2].Top, 84);
  EXPECT_EQ(Slots[1].Top, 25);
  EXPECT_TRUE(Slots[1].Visible);
  EXPECT_EQ(Slots[0].Top, 0);
  EXPECT_TRUE(Slots[0].Visible);

  std::vector<TLabelSlot> Crowded = {{8, 10}, {9, 10}};
  PlaceLabelsAbove(Crowded, true, 20);
  EXPECT_EQ(Crowded[0].Top, 3);
  EXPECT_FALSE(Crowded[1].Visible);  // would start at −7
}

TEST(BandMapListView, ScrollingStopsAtTheEnd)
{
  const std::vector<int> Rows(10, 15);      // 150 pixels of rows
  EXPECT_EQ(ListViewTop(Rows, 200, 5), 0);  // all fit
  EXPECT_EQ(ListViewTop(Rows, 100, 9), 4);  // rows 4 … 9 fill 90 pixels
  EXPECT_EQ(ListViewTop(Rows, 100, 2), 2);  // a smaller top is kept
  EXPECT_EQ(ListViewTop({}, 100, 3), 0);
}

TEST(BandMapButtons, NearestVisibleButtonOfTheBand)
{
  const std::vector<TBandButtonInfo> Buttons = {
      {true, "40M", 7010000},  {true, "20M", 14000000}, {false, "20M", 14024000},
      {true, "20M", 14050000}, {true, "20M", 14000000},
  };
  EXPECT_EQ(NearestBandButton(Buttons, "20M", 14030000), 3);
  EXPECT_EQ(NearestBandButton(Buttons, "20M", 14010000), 1);  // a tie: the lowest wins
  EXPECT_EQ(NearestBandButton(Buttons, "80M", 3500000), -1);
  EXPECT_EQ(NearestBandButton(Buttons, "", 14010000), std::nullopt);
}

TEST(BandMapCaptionTest, RadioAndFrequencyInKilohertz)
{
  EXPECT_EQ(BandMapCaption(1, 14025000), "Radio1 = 14025.0");
  EXPECT_EQ(BandMapCaption(2, 7001250), "Radio2 = 7001.3");
}

TEST(BandMapHorizontal, StepsDifferFromTheVerticalScaleBelowU1000)
{
  struct Case {
    quint32 Scale;
    quint64 Tick;
    quint64 Label;
  };
  // U = 50, 100, 300, 1000: the vertical map labels 1000, 1000, 5000, 20000.
  const Case Cases[] = {{10, 1000, 1000}, {20, 1000, 5000}, {60, 1000, 10000}, {200, 2000, 20000}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Scale);
    EXPECT_EQ(HorizontalScaleSteps(C.Scale).Tick, C.Tick);
    EXPECT_EQ(HorizontalScaleSteps(C.Scale).Label, C.Label);
  }
}

TEST(BandMapHorizontal, LabelsStayInsideTheMap)
{
  EXPECT_EQ(HorizontalLabelLeft(100, 40, 500), 80);
  EXPECT_EQ(HorizontalLabelLeft(10, 40, 500), 1);
  EXPECT_EQ(HorizontalLabelLeft(495, 40, 500), 460);
  EXPECT_EQ(HorizontalLabelLeft(20, 600, 500), std::nullopt);
}

TEST(BandMapHorizontal, RowsFillEmptyFirstThenTheShortest)
{
  TLabelRows Rows(2);
  std::vector<TRowLabel> Right = {{100, 40}, {110, 40}, {120, 40}, {200, 40}};
  PackLabelsRight(Right, Rows, 500);
  // One label per empty row at its own x, then the row ending first: 3
  // pixels after its end, or at its own x when it starts later.
  EXPECT_EQ(Right[0].LineNr, 0);
  EXPECT_EQ(Right[1].LineNr, 1);
  EXPECT_EQ(Right[1].Left, 110);
  EXPECT_EQ(Right[2].LineNr, 0);
  EXPECT_EQ(Right[2].Left, 143);
  EXPECT_EQ(Right[3].LineNr, 1);
  EXPECT_EQ(Right[3].Left, 200);

  // Outwards from the radio, into the row that starts right-most, moved to
  // end 3 pixels before it.
  std::vector<TRowLabel> Left = {{70, 30}, {80, 30}};
  PackLabelsLeft(Left, Rows);
  EXPECT_EQ(Left[1].LineNr, 1);
  EXPECT_EQ(Left[1].Left, 77);
  EXPECT_EQ(Left[0].LineNr, 0);
  EXPECT_EQ(Left[0].Left, 67);
}

TEST(BandMapHorizontal, PackingStopsAtTheRightEdge)
{
  TLabelRows Rows(1);
  std::vector<TRowLabel> Right = {{100, 40}, {130, 40}, {150, 40}, {195, 4}};
  PackLabelsRight(Right, Rows, 200);
  EXPECT_TRUE(Right[1].Visible);
  EXPECT_FALSE(Right[2].Visible);
  EXPECT_FALSE(Right[3].Visible);
}

}  // namespace
