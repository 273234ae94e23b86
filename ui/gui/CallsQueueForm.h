#pragma once
// `TCallsQueueForm`, "Calls queue": a small tool window where the operator
// lines up calls waiting to be worked. The queue lives in the list only as
// long as the window does. The QSO entry takes the next call through
// TakeCallFromQueue; a Ctrl+click hands a call to the entry at once, as a call
// taken from a spot at the active radio's receive frequency. Ctrl+Tab goes to
// the call field of the contest window, else of the QSO entry; every other key
// also reaches the main form's hot keys. Main thread only; one window at a
// time (CallsQueueForm()).

#include "controls/gui/CaptionPanelQZ.h"

#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMainForm;
class TQZIniFile;

class TCallsQueueForm : public TCaptionPanelForm {
public:
  // ViewSettings keeps the window's position; Main owns the window and takes
  // its keys and its contest window's focus (either may be null).
  explicit TCallsQueueForm(TQZIniFile* ViewSettings, TMainForm* Main = nullptr);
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
  bool FocusContestCall() const;

  TQZIniFile* FViewSettings;
  TMainForm* FMain;
};

// The open window, or null.
TCallsQueueForm* CallsQueueForm();
// What the QSO entry calls when its call field empties: the next call of the
// open window's queue, or empty when there is no window or no call.
QString TakeCallFromQueue(const QString& CurrentCall);
// Registers "TCallsQueueForm" with the window factory.
void RegisterCallsQueueForm(std::function<TQZIniFile*()> ViewSettingsOf);
