#pragma once
// What the band maps compute, without a window: the scale and its zoom
// steps, the visible span along the frequency axis and its positioning
// around the radio, the scale ticks, the placing of the call labels beside
// the scale, the list view's scroll end and the band button nearest the
// radio. The windows only draw what these functions return.

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <optional>
#include <vector>

// Scale limits in Hz per pixel.
constexpr quint32 MinHerzInPoint = 10;
constexpr quint32 MaxHerzInPoint = 5000;

// A scale value limited to 10 … 5000 Hz per pixel and rounded to the grid of
// its range (200 above 1000, 2 up to 100, else 20), halves to even.
quint32 RoundHerzInPoint(qint64 Value);
// The scale one numeric-pad + step finer, and one numeric-pad − step coarser
// (before rounding).
quint32 FinerHerzInPoint(quint32 HerzInPoint);
quint32 CoarserHerzInPoint(quint32 HerzInPoint);

// The visible span of a vertical map: `FirstFreq` belongs to y = 0; with
// `LowFreqUp` frequencies grow downwards, else upwards.
struct TBandMapSpan {
  quint64 FirstFreq = 1;
  quint32 HerzInPoint = 100;
  quint32 Height = 0;
  bool LowFreqUp = true;

  // The frequency at the bottom edge; never below 1 Hz.
  quint64 GetLastFreq() const;
  quint64 LowerEdge() const;
  quint64 UpperEdge() const;
  // The y of a frequency, −1 outside the span (both edges included).
  int FreqToPos(quint64 Freq) const;
  // The frequency at a y, rounded down to a multiple of the scale.
  quint64 PosToFreq(quint32 Y) const;
};

// The view rules that decide where the span goes on the next drawing.
struct TSpanRequest {
  bool ChangeHerzInPoint = false;  // the scale changed: re-centre
  bool ZelqoView = true;           // the radio stays in the middle
  bool MoveUp = false;             // a pending scroll, see `GridStepUp`
  bool MoveDown = false;
  quint64 GridStepUp = 0;
  quint64 GridStepDown = 0;
};

// The new `FirstFreq` for radio frequency `Rx`: re-centred, scrolled, or (the
// classic views) moved just enough to keep the radio off the outer tenths.
// The span always stays on the axis: its lower edge is at least 1 Hz.
quint64 PositionSpan(const TBandMapSpan& Span, quint64 Rx, const TSpanRequest& Request);

// The tick and label steps (Hz) of the vertical scale.
struct TScaleSteps {
  quint64 Tick;
  quint64 Label;
};
TScaleSteps VerticalScaleSteps(quint32 HerzInPoint);

enum class TTickKind { Plain, Half, Labelled };
struct TScaleTick {
  quint64 Freq;
  int Pos;
  TTickKind Kind;
};
// The tick and label steps (Hz) of the horizontal scale.
TScaleSteps HorizontalScaleSteps(quint32 HerzInPoint);
// The ticks strictly inside the span, rising in frequency.
std::vector<TScaleTick> ScaleTicks(const TBandMapSpan& Span, TScaleSteps Steps);
std::vector<TScaleTick> VerticalScaleTicks(const TBandMapSpan& Span);
// The length in pixels of a tick mark of each kind on the vertical scale.
int VerticalTickLength(TTickKind Kind);

// One call label to place: the y of its spot and its text height; placing
// sets its top and whether it is shown.
struct TLabelSlot {
  int Pos = 0;
  int Height = 0;
  int Top = 0;
  bool Visible = false;
};

// Places the labels below the radio marker (all labels in the classic view)
// taken in list order (`FirstToLast`) or reversed, nearest the radio first:
// each centred on its spot, pushed below the one before, stopping at the
// first that would leave the bitmap. Returns the boundary for the labels
// above the marker: the first label's top, or the bitmap's height.
int PlaceLabelsBelow(std::vector<TLabelSlot>& Slots, bool FirstToLast, int BitmapHeight);
// Places the labels above the marker, nearest first, lifted above the
// boundary and above each other, stopping at the first that leaves the top.
void PlaceLabelsAbove(std::vector<TLabelSlot>& Slots, bool FirstToLast, int Boundary);

// The left edge of a horizontal map's label centred on its spot at Pos,
// kept inside the bitmap (at least 1, ending at the right edge at most); no
// value when the label is wider than the map.
std::optional<int> HorizontalLabelLeft(int Pos, int Width, int BitmapWidth);

// One label of the horizontal map packed into the rows above the scale.
struct TRowLabel {
  int Left = 0;
  int Width = 0;
  int LineNr = -1;
  bool Visible = false;
};
// The rows the labels are packed into: the right-most and left-most used x
// of each row, −1 while unused.
struct TLabelRows {
  std::vector<int> RightMost;
  std::vector<int> LeftMost;
  explicit TLabelRows(int Count) : RightMost(std::size_t(std::max(Count, 0)), -1), LeftMost(RightMost) {}
};
// Packs the labels right of the radio, first to last (outwards): empty rows
// first, then the row that ends left-most, keeping 3 pixels between labels;
// stops at the first label that would pass the bitmap's right edge.
void PackLabelsRight(std::vector<TRowLabel>& Labels, TLabelRows& Rows, int BitmapWidth);
// Packs the labels left of the radio, last to first (outwards): empty rows
// first, then the row that starts right-most; stops at the left edge.
void PackLabelsLeft(std::vector<TRowLabel>& Labels, TLabelRows& Rows);

// The first row shown in the list view after a redraw: the list cannot be
// scrolled past its end, and a list that fits starts at 0.
int ListViewTop(const std::vector<int>& RowHeights, int BitmapHeight, int CurrentTop);

// The window caption: "Radio1 = 14025.0".
QString BandMapCaption(int TrxIndex, quint64 FreqRx);

// What the nearest-button search needs of one band button.
struct TBandButtonInfo {
  bool Visible = false;
  QString ButtonBand;
  quint64 LastButtonFreq = 0;
};
// The index of the visible button of the radio's transmit band whose last
// frequency lies nearest the receive frequency (the lowest index among
// equals), −1 for none; no value when the radio has no band name (the
// current button then stays).
std::optional<int> NearestBandButton(const std::vector<TBandButtonInfo>& Buttons, const QString& BandTx,
                                     quint64 FreqRx);
