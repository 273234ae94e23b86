#pragma once
// `TReloadForm`, the restarter's only window: a small borderless busy
// indicator in the middle of the screen, on top of everything, that does the
// restart once it shows. The work: wait until the main program (Zelqo3 in
// the restarter's folder) has ended, at most 30 s, then start the program of
// the command line with its arguments, or the main program again, and close.
// Every failure is shown once and ends the restarter. Main thread.

#include <QStringList>
#include <QWidget>

#include <functional>

class TReloadForm : public QWidget {
  Q_OBJECT

public:
  // Arguments: the command line without the restarter itself; MainProgram:
  // the main program's file.
  TReloadForm(const QStringList& Arguments, const QString& MainProgram);

protected:
  void showEvent(QShowEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  void Work();
  void RunCommandLine();
  void RunMainProgram();

  QStringList FArguments;
  QString FMainProgram;
  int FAngle = 0;
  bool FStarted = false;
};

// Waits while Running() holds, testing every 50 ms for at most TimeoutMs,
// with the event loop running; true when it stopped holding in time.
bool WaitWhile(const std::function<bool()>& Running, int TimeoutMs);
