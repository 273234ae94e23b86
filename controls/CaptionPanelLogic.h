#pragma once
// The arithmetic of the caption bar (controls/gui/CaptionPanelQZ.h): the
// enumerations of its buttons and looks, the gradient colour table and its
// stripes, the placing of the buttons and the fitting of the window text.
// Pure functions, safe on any thread; the bar calls them while it paints and
// whenever it is resized.

#include "controls/Alignment.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

enum TWndSysCommand { wscMinimized, wscMaximized, wscMaximizeRestore, wscClose, wscRestore, wscSize, wscCustom };
enum TWndBtnAlignment { wbaLeft, wbaRight };
enum TWndCapDrawStyle { dsStartColorOnly, dsStartEndGradient, dsStartLightGradient, dsBackground };
enum TWndCapIcon { icoNone, icoOnLeft, icoOnRight };

// A set of window commands.
class TSetOfWndSysCommand {
public:
  TSetOfWndSysCommand() = default;
  TSetOfWndSysCommand(std::initializer_list<TWndSysCommand> Commands);
  bool Contains(TWndSysCommand Command) const { return (FBits & Bit(Command)) != 0; }
  void Include(TWndSysCommand Command) { FBits |= Bit(Command); }
  bool operator==(const TSetOfWndSysCommand& Other) const = default;

private:
  static unsigned Bit(TWndSysCommand Command) { return 1u << Command; }
  unsigned FBits = 0;
};

// The hint of a standard button ("Minimize", "Close", ...).
QString WndSysCommandHint(TWndSysCommand Command);

// Adds Amount to red, green and blue, each capped at 255.
QColor LightenColor(const QColor& Color, int Amount);

// 256 colours from Start (entry 0) to End (entry 255); the entries between
// go down from Start by (Start - End) / 255 per entry, truncated.
using TGradientTable = std::array<QColor, 256>;
TGradientTable BuildGradientTable(const QColor& Start, const QColor& End);

// One full-height stripe of the gradient: x from Left to Right (exclusive)
// in colour Entry.
struct TGradientStripe {
  int Left;
  int Right;
  int Entry;
};
// Below 256 pixels one stripe per pixel (entries 0 to the width); else 256
// stripes of about width / 255 pixels.
std::vector<TGradientStripe> GradientStripes(int ClientWidth);

// Margin limited to 0 .. half the client height; the icon indent to 0 .. 16.
int ClampMargin(int Margin, int ClientHeight);
int ClampIndentIcon(int IndentIcon);

// The left edges of the buttons, in the given order: right-aligned buttons
// from the right end leftwards, left-aligned ones from the left. IconLeft and
// IconRight are the space a form icon takes on that side (0 without one).
std::vector<int> ArrangeButtonLefts(const std::vector<TWndBtnAlignment>& Alignments, int ClientWidth, int Margin,
                                    int ButtonsWidth, int IconLeft, int IconRight);

// The window text as the bar draws it within Rect, and where: blanks added
// by the alignment, first characters dropped until it fits. TextWidth
// measures a text.
struct TCaptionTextPlace {
  QString Text;
  QRect Rect;
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
  int HorizontalAlign;
};
TCaptionTextPlace PlaceCaptionText(const QString& WindowText, TAlignment Alignment, QRect Rect, int ClientWidth,
                                   const std::function<int(const QString&)>& TextWidth);
