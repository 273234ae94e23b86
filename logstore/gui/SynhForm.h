#pragma once
// `TSynhForm`, the "Synhronize" window: the operator picks another log
// database file and one of its logs, and "Sinchronize" (or a double click)
// merges that log into the active log (LogSynchronize.h) in the wait window,
// listing the added QSOs in the "New QSOs:" output window. Main thread only.

#include "platform/SqliteDatabase.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class TLogDataModule;

// What the window asks of the layers above the log store after a merge.
struct TSynhFormHooks {
  // Recalculates the active log's statistic of that name ("CountryStatistic",
  // "DupeQSO").
  std::function<void(const QString& StatisticName)> RecalculateStatistic;
};
TSynhFormHooks& SynhFormHooks();

class TSynhForm : public QDialog {
public:
  explicit TSynhForm(TLogDataModule& Module, QWidget* Parent = nullptr);
  ~TSynhForm() override;

  QLineEdit* FilenameEdit;
  QPushButton* BrowseButton;
  QListWidget* TablesListBox;
  QPushButton* SynchronizeButton;
  QPushButton* CloseButton;
  // The window's own connection to the other file.
  TSqlConnection LogConnection;

  // Opens FileName on LogConnection and lists its logs; "Error open
  // DataBase!" when it is no log database.
  void OpenBaseFile(const QString& FileName);
  // Merges the selected log; nothing while none is selected.
  void SynchronizeButtonClick();

private:
  void BrowseButtonClick();

  TLogDataModule& FModule;
};

// Registers TSynhForm with the window factory on the module ModuleOf gives.
void RegisterSynhForm(std::function<TLogDataModule*()> ModuleOf);
