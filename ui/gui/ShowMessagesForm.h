#pragma once
// `TShowMessagesForm`, "Information and messages": one program-wide window,
// stay on top, that collects the information and error texts any thread
// adds with AddMessage (ui/MessagesList.h). The texts reach the memo on the
// main thread only, through a posted notice; the window keeps its place in
// INI/Messages.ini of the data folder; on a first start the main form
// chooses its place. Created hidden by the main form at start-up, freed at
// shutdown.

#include <QEvent>
#include <QWidget>

#include <functional>
#include <memory>

class TEditQZ;
class TQZIniFile;

class TShowMessagesForm : public QWidget {
public:
  // The notice of pending texts (the window message 1124); the event's
  // "show" flag travels in its own member.
  static QEvent::Type NoticeEventType();

  // DataFolder holds INI/Messages.ini; MainIni gives ShowErrorWindow.
  TShowMessagesForm(const QString& DataFolder, TQZIniFile* MainIni);
  ~TShowMessagesForm() override;

  TEditQZ* MessagesMemo;

  // Appends the pending texts, and shows the window when asked.
  void TakePendingMessages(bool Show);

  // Places the window at its first show when Messages.ini keeps no place
  // for it (a first start); unset: it stays at the screen's corner.
  std::function<void(QWidget* Form)> PlaceAtFirstShow;

protected:
  bool event(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  std::unique_ptr<TQZIniFile> FIniFile;
  TQZIniFile* FMainIni;
  bool FShownBefore = false;
};
