#pragma once
// The drawing of the band maps into an off-screen image: the scale with the
// band-plan segments and the radio markers, and the spot calls placed beside
// it (vertical maps, also as a list) or packed into rows above it
// (horizontal maps). The windows fetch one copy of the visible spots and
// hand it in; these functions only paint and report where each call went.

#include "Utils/ColorFontText.h"
#include "spots/BandMapLayout.h"
#include "spots/Spot.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// One spot as placed on a map.
struct TCall {
  QString Callsign;
  quint64 Freq = 0;
  QString Mode;
  QString SpotterCall;
  double DateTimeSpot = 0;
  QString Info;
  QString IOTA;
  bool LoTWUser = false;
  bool eQSLUser = false;
  bool HamlogUser = false;
  double DateTimeOfGet = 0;
  // The label's rectangle; empty until the label is drawn.
  QRect Rect;
  int Width = 0;
  int Height = 0;
  // The label row of a horizontal map (0 on top), −1 until placed.
  int LineNr = -1;
  std::shared_ptr<const TFontQZ> Font;
  bool TransparentFont = true;
  TColor Color = 0;
  quint32 CountryStatus = 0;
  bool Visible = false;
};

enum TBandMapView { bmvZelqo, bmvClassic, bmvClassicModified, bmvList };

// How a map looks: its settings and menu checks.
struct TBandMapLook {
  // Width of the vertical scale column, height of the horizontal scale strip.
  int PositionLineDivision = 60;
  TColor OutBandColor = clWhite;
  TColor LineColor = 15780518;
  TBandMapView View = bmvZelqo;
  bool ShowFreq = false;
  bool ShowSpotter = false;
  bool ShowRemarks = false;
  bool TransparentFont = false;
  bool TuneInfPos = false;
  // 0: every call in its status font's size.
  int SingleFontSize = 0;
  std::shared_ptr<const TFontQZ> DefaultFont = std::make_shared<TFontQZ>(DefaultFontQZ());
  quint32 FreqSpotDelta = 0;
  // A frequency in MHz as the main window writes it.
  std::function<QString(double FreqMHz)> FreqToVisibleStr;
};

// What a map shows of its radio.
struct TBandMapRadio {
  int TrxIndex = 1;
  quint64 FreqRx = 0;
  quint64 FreqTx = 0;
  // Split is on and the radio transmits on the other VFO: a blue marker.
  bool ShowTxMarker = false;
  QString BandTx;
};

// The calls a drawing placed, and the status text of a call on the radio.
struct TPlacedCalls {
  // Vertical: above and below the marker; horizontal: left and right.
  std::vector<TCall> Before;
  std::vector<TCall> After;
  QString StatusText;
};

// The entry of a spot with its status font, colour and text size.
TCall CallFromSpot(const TSpot& Spot, const TBandMapLook& Look);

// ---- Vertical maps
void DrawVerticalScale(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                       const TBandMapRadio& Radio, const std::vector<TBand>& Segments);
// Spots in rising frequency, all within the span.
TPlacedCalls DrawVerticalCalls(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                               const TBandMapRadio& Radio, const std::vector<TSpot>& Spots);
// The list view: the band's spots in rising frequency, shown rising with
// LowFreqUp, else falling, from row TopListViewSpot (corrected here).
std::vector<TCall> DrawCallList(QPainter& Canvas, QSize Size, bool LowFreqUp, const TBandMapLook& Look,
                                const TBandMapRadio& Radio, const std::vector<TSpot>& Spots, int& TopListViewSpot);

// ---- Horizontal maps (the span has LowFreqUp set and the width as Height)
void DrawHorizontalScale(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                         const TBandMapRadio& Radio, const std::vector<TBand>& Segments);
TPlacedCalls DrawHorizontalCalls(QPainter& Canvas, QSize Size, const TBandMapSpan& Span, const TBandMapLook& Look,
                                 const TBandMapRadio& Radio, const std::vector<TSpot>& Spots);

// The first drawn label that contains Point (left and top inclusive), first
// in First, then in Second.
const TCall* CallAt(const std::vector<TCall>& First, const std::vector<TCall>& Second, QPoint Point);
