#pragma once
// The texts and geometry of the IPv4 address edit (controls/gui/IPEdit.h):
// how a dotted text fills the four boxes, the address as a 32-bit number, and
// where boxes and dots go. Pure functions, safe on any thread.

#include <QRect>
#include <QString>

#include <array>

using TIPBoxTexts = std::array<QString, 4>;

// A box's text held to 0..255: not a number or empty gives "0", 256 and above
// "255", below 0 "0", anything else stays as written.
QString NormalizeIPByteText(const QString& Text);

// Writes a dotted text into Boxes: the pieces between the dots fill boxes 0
// to 3 in order; further pieces are ignored and boxes without a piece keep
// their text.
void SetIPBoxTexts(const QString& Text, TIPBoxTexts& Boxes);
QString IPBoxesText(const TIPBoxTexts& Boxes);

// Box 0 is the highest byte; a box that is not a number counts as 0.
quint32 IPBoxesValue(const TIPBoxTexts& Boxes);
TIPBoxTexts IPBoxesFromValue(quint32 Value);

// The layout of the edit for its current size and font measures.
struct TIPEditMetrics {
  int Width = 0;  // control width and height, client width and height
  int Height = 0;
  int ClientWidth = 0;
  int ClientHeight = 0;
  int DotWidth = 0;     // width of "."
  int ThreeDigits = 0;  // width of "000"
  int DigitHeight = 0;  // height of "0"
};
struct TIPEditLayout {
  // Set when the control must first grow; the resize then lays it out again.
  int NewWidth = 0;
  int NewHeight = 0;
  std::array<QRect, 4> Boxes;
  std::array<QRect, 4> Dots;
};
TIPEditLayout LayoutIPEdit(const TIPEditMetrics& M);
