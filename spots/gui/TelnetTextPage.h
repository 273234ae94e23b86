#pragma once
// One telnet text control of the spot windows (the cluster window's telnet
// pages and the telnet window): a read-only text control of the last 50
// lines a telnet connection received, coloured line by line, a click on a
// spot line putting the spot into the QSO entry, the DX-station hint under
// the mouse, and the scrolling pause: scrolling away from the last line
// freezes the text and shows "Continue scroll" until the operator scrolls
// back or presses it. Main thread.

#include "spots/gui/SpotGridsGui.h"

#include <QObject>

class QMouseEvent;
class QPushButton;
class QWidget;
class TEditQZ;
class TThreadsafeStringList;

// What a telnet text control asks of the window it lies in.
class TTelnetTextHost {
public:
  virtual ~TTelnetTextHost() = default;
  virtual bool HighlightDXCalls() const = 0;
  virtual bool ShowHints() const = 0;
  // True: a double click inserts a spot, false: a single click.
  virtual bool InsertOnDoubleClick() const = 0;
  // Fills the control with its connection's current text (the spot
  // machine's refresh of that connection).
  virtual void RefreshTelnetText(int Connection) = 0;
};

class TTelnetTextPage : public QObject {
  Q_OBJECT

public:
  // Makes the control (named "Telnet" + suffix + "Memo") and its hidden
  // "Continue scroll" button inside Parent for telnet connection 1-3; Host
  // outlives it. Lines are coloured with TelnetLineColours().
  TTelnetTextPage(int Connection, QWidget* Parent, TTelnetTextHost& Host);

  int Connection() const { return FConnection; }
  TEditQZ* Memo() const { return FMemo; }
  QPushButton* ScrollButton() const { return FScrollButton; }
  bool Paused() const;

  // The text of the connection's list, unless the control is paused.
  void Fill(const TThreadsafeStringList& Text);
  // Ends the pause, scrolls to the last line and refills the control.
  void ContinueScroll();
  // Colours every line again (a colour or the highlight switch changed).
  void Recolour();

signals:
  // After every left press (the telnet window starts a drag).
  void LeftPressed();

private:
  void Scrolled();
  void MouseDown(QMouseEvent* Event);

  const int FConnection;
  TTelnetTextHost& FHost;
  TEditQZ* FMemo = nullptr;
  QPushButton* FScrollButton = nullptr;
  bool FFilling = false;
};

// The colours of announcements, WWV and talk lines, one set for all windows.
TTelnetColours& TelnetLineColours();

// A read-only text control of Text (no pause check): the announce and
// messages pages use it too. Lines are coloured with the highlight switch.
void FillTelnetText(TEditQZ* Memo, const TThreadsafeStringList& Text, bool HighlightDXCalls,
                    const TTelnetColours& Colours);
// Colours every line of Memo again and repaints it.
void RecolourTelnetText(TEditQZ* Memo, bool HighlightDXCalls, const TTelnetColours& Colours);

// "Set font" and "Set color" of a text control: the dialogs preset with the
// control's values; a cancelled dialog changes nothing.
void ChooseTextFont(TEditQZ* Memo, QWidget* Parent);
void ChooseTextColor(TEditQZ* Memo, QWidget* Parent);
// The colour dialog for one of the telnet line colours; true when changed.
bool ChooseLineColour(QColor& Colour, QWidget* Parent);
