#pragma once
// `TSynhForm`, the "Synhronize" window: the operator picks another log
// database file and one of its logs, and "Sinchronize" (or a double click)
// merges that log into the active log (LogSynchronize.h) in the wait window,
// listing the added QSOs in the "New QSOs:" output window; afterwards it asks
// for the log's statistics to be recalculated. Main thread only.

#include "platform/SqliteDatabase.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class TLogDataModule;

class TSynhForm : public QDialog {
  Q_OBJECT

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

signals:
  // After a merge: recalculate the active log's statistic of that name
  // ("CountryStatistic", "DupeQSO").
  void StatisticRecalculationNeeded(const QString& StatisticName);

private:
  void BrowseButtonClick();

  TLogDataModule& FModule;
};
