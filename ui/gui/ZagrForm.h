#pragma once
// `TZagrForm`, the start-up window: the program version, whether it runs
// with administrator rights, a progress bar and the list of start-up steps.
// While it shows, every other window of the program is disabled (a modal
// look without a modal loop, since start-up goes on in the same call). The
// progress bar's maximum is the number of lines the previous start-up
// reported, kept in the main settings. Main thread only.

#include <QWidget>

class QLabel;
class QProgressBar;
class TEditQZ;
class TQZIniFile;

class TZagrForm : public QWidget {
public:
  // MainIni keeps ZagrForm/TotalCallsInformationForLoading; may be null.
  explicit TZagrForm(TQZIniFile* MainIni);
  ~TZagrForm() override;

  QLabel* VersionLabel;
  QLabel* NameLabel;
  QLabel* AdminLabel;
  QProgressBar* LoadProgressBar;
  TEditQZ* ZagrMemo;

  // Lines reported so far in this start-up.
  int TotalCallsInformationForLoading = 0;

  void AddLine(const QString& Text);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  TQZIniFile* FMainIni;
};

// The start-up window: created, shown with every other window disabled,
// and registered as the sink of AddStartupMessage.
void ShowStartupWindow(TQZIniFile* MainIni);
// Closes and frees it, enabling the windows again; nothing when not shown.
void CloseStartupWindow();
TZagrForm* StartupWindow();
