#pragma once
// The receive pane of the digital-mode terminal as logic: moving received
// text into the pane with its 100-line limit while the operator follows it,
// finding and styling the call signs of a line, and deciding what a double
// click in the pane does. The window's pane (a TEditQZ) is reached through
// TRxPaneText, so the rules run without a window in tests. Main thread.

#include <QColor>
#include <QString>

#include <vector>

inline constexpr int RxPaneMaxLines = 100;

class TRxPaneText {
public:
  virtual ~TRxPaneText() = default;
  virtual int LineCount() const = 0;
  virtual void Append(const QString& Text, bool MoveCaret) = 0;
  virtual void DeleteFirstLine() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Follow mode: not scrolled back, nothing selected, and no mouse button
  // held in the pane.
  virtual bool Following(bool KeyMouseDown) const = 0;
};

// Appends Str (when not empty) and, in follow mode, trims the pane to
// RxPaneMaxLines lines from the top; nothing happens for an empty Str unless
// RefreshWindow.
void AddCharToRXWindow(TRxPaneText& Pane, const QString& Str, bool RefreshWindow, bool KeyMouseDown);

// A valid call of a line: its first and last column (0-based).
struct TCallWord {
  int First = 0;
  int Last = 0;
  QString Call;
};
// Words made of "/", digits and capital letters that are valid calls.
std::vector<TCallWord> FindCallWords(const QString& Line);

// The pop-up check items that shape marked calls.
struct TCallMarkOptions {
  bool ColorSelectForCall = true;
  bool DefBkColorForCall = false;
  bool UnderlineSelectForCall = false;
  bool SelectOwnCall = true;
};
struct TCallStyle {
  bool Apply = false;
  QColor FontColor;   // invalid: the pane's font colour
  QColor BkColor;     // invalid: the pane's background
  quint8 Styles = 0;  // fsBold 1, fsItalic 2, fsUnderline 4
};
// The style of a marked call on the active radio's band and mode.
TCallStyle CallWordStyle(const QString& Call, const TCallMarkOptions& Options, const QString& OwnCall,
                         const QString& BandADIF, const QString& Mode);

// What a double click in the receive pane does, tried from the top.
enum TDblClickAction {
  dcaNextCall,     // Ctrl+Alt: the QSO entry's next-call edit
  dcaCall,         // a valid call without Ctrl, or Alt: the call edit
  dcaContestCall,  // Ctrl, contest window open: its call edit
  dcaQTH,          // Ctrl, no contest window: the QTH edit
  dcaReceivedNr,   // no modifier, contest window open: received number
  dcaCopyToPopup,  // no modifier, no contest window: the "copy to" pop-up
  dcaNothing
};
TDblClickAction DblClickAction(bool Ctrl, bool Alt, bool SelectionIsCall, bool ContestOpen);

// The trailing run of digits and capital letters ("599 014" gives "014").
QString TrailingNrChars(const QString& Text);
// "copy to" Name and QTH: trimmed, first letter capital, the rest lower case.
QString CapitalizedWord(const QString& Text);
