#pragma once
// `TSearchInInternetForm`, the base of the callbook windows: the virtual
// `ClearForm`, the mark (`Tag`) of a window a look-up has written into, the
// window keys (Enter searches, Ctrl+Enter inserts into the log, the rest goes
// to the main window), the close action of automatic mode, and
// `ShowLookupResult`, which hands look-up messages to a window. What the
// windows need of the main program comes through the TOnlineWindowHost each
// is built with. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "online/gui/OnlineWindowHost.h"

#include "Utils/ThreadHelper.h"

#include <memory>

class QAction;
class QKeyEvent;
class QLineEdit;

class TSearchInInternetForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // Host outlives the window.
  explicit TSearchInInternetForm(TOnlineWindowHost& Host, QWidget* Parent = nullptr);

  TOnlineWindowHost& Host() const { return FHost; }

  // Empties the call box and all data shown, sets the plain caption and
  // shows Text in the first data place.
  virtual void ClearForm(const QString& Text) = 0;

  // 1 once a look-up has shown this window or written a message into it.
  int Tag = 0;
  // Whether the shown result belongs to the call as typed (location data
  // may be copied).
  bool ItHomeCall = true;
  // "Automatically show/hide" of the window's menu; null when it has none.
  QAction* AutoShowHideMenu = nullptr;
  // Closing frees the window even in automatic mode (HamQTH).
  bool AlwaysFreeOnClose = false;

protected:
  // The window's search (Enter) and "Insert in log" (Ctrl+Enter).
  virtual void SearchButtonClick() = 0;
  virtual void InsertInLogButtonClick() {}
  // Adds Key-preview: handled keys never reach the focused control.
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // Installs the key preview on the window and all its children.
  void InstallKeyPreview();
  // The call box ("CallEdit"): typed text upper case, keys through the Latin
  // call-sign filter.
  QLineEdit* NewCallEdit(QWidget* Parent);

private:
  bool HandleKey(QObject* Sender, QKeyEvent* Event);

  TOnlineWindowHost& FHost;
};

// Hands Text to a callbook window: nothing without a window; Force clears it
// with Text; else in automatic mode a window a look-up brought up is closed,
// and otherwise it is marked and cleared with Text.
// The viewer's box for a Picture of PhotoSize over a window at Window:
// widened (or heightened) about its centre to the photo, and cut to the
// Screen with Shrink set.
QRect RealSizeBounds(const QRect& Window, const QSize& PhotoSize, const QRect& Screen, bool& Shrink);

void ShowLookupResult(TSearchInInternetForm* Form, bool Force, const QString& Text);

// The program-wide look-up runner renewed: every look-up still running or
// waiting is stopped; the new runner takes Thread (queued with
// CallBook/UseInetQueue).
void StartCallbookLookup(std::unique_ptr<TThread> Thread);
