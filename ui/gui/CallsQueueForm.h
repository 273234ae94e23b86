#pragma once
// `TCallsQueueForm`, "Calls queue": a small tool window where the operator
// lines up calls waiting to be worked. The queue lives in the list only as
// long as the window does. The QSO entry takes the next call through
// TakeCallFromQueue; a Ctrl+click hands a call to the entry at once through
// the hooks below. Main thread only; one window at a time (CallsQueueForm()).

#include "controls/gui/CaptionPanelQZ.h"

#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class TQZIniFile;

// What the window asks of the other windows; each may be empty.
struct TCallsQueueHooks {
  // The call goes to the QSO entry as a call taken from a spot, with the
  // entry's call field focused and the active radio's receive frequency.
  std::function<void(const QString& Call)> HandCallToEntry;
  // Focus the call field of the contest window (first) or of the QSO entry
  // window when that window exists and is shown; false when it is not.
  std::function<bool()> FocusContestCall;
  std::function<bool()> FocusEntryCall;
  // The main window's key handling (the global hot keys).
  std::function<void(QKeyEvent* Event)> MainKeyDown;
};
TCallsQueueHooks& CallsQueueHooks();

class TCallsQueueForm : public TCaptionPanelForm {
public:
  // ViewSettings keeps the window's position (may be null).
  explicit TCallsQueueForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TCallsQueueForm() override;

  QListWidget* CallsQueueListBox;
  QLineEdit* CallEdit;
  QPushButton* InsertButton;
  QPushButton* CloseButton;

  // The queued calls, in order.
  QStringList Calls() const;
  // "Insert call": appends a non-empty CallEdit text and empties CallEdit.
  void InsertButtonClick();
  // Del in the list: deletes the selected entry.
  void DeleteSelected();
  // Ctrl+click: hands the selected entry to the QSO entry and deletes it.
  void HandSelectedToEntry();
  // The QSO entry's turn: see TakeNextQueuedCall (ui/CallsQueue.h).
  QString TakeNextCall(const QString& CurrentCall);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void SetCalls(const QStringList& Calls);
  bool HandleWindowKey(QKeyEvent* Event);

  TQZIniFile* FViewSettings;
};

// The open window, or null.
TCallsQueueForm* CallsQueueForm();
// What the QSO entry calls when its call field empties: the next call of the
// open window's queue, or empty when there is no window or no call.
QString TakeCallFromQueue(const QString& CurrentCall);
// Registers "TCallsQueueForm" with the window factory.
void RegisterCallsQueueForm(std::function<TQZIniFile*()> ViewSettingsOf);
