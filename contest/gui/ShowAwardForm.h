#pragma once
// The "Award" window: one award's references against the selected logs, by
// bands or by modes, each cell "Cfm", "Snt" or "Wkd" (or the QSL methods'
// marks), with the worked and confirmed totals per column. Reads the log
// through the connection its opener hands over; main thread.

#include "contest/AwardCrosstab.h"
#include "contest/AwardExport.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;

// What the window reads: the open log's connection and its log names, and
// the award database file.
struct TShowAwardSources {
  std::function<TSqlConnection*()> LogConnection;
  std::function<QStringList()> Logs;
  QString AwardsBaseFile;
};

class TShowAwardForm : public QWidget {
public:
  TShowAwardForm(const TShowAwardSources& Sources, QWidget* Owner = nullptr);

  // Refills the award list and shows the first award.
  void FillAwards();
  // Recomputes the table of the chosen award.
  void AwardComboBoxChange();
  const TCrosstab& Table() const { return FTable; }
  // The "Result" menu: the award by bands and by modes side by side, saved
  // as a semicolon-separated file or an .xlsx workbook.
  void SaveToCSVMenuClick();
  void SaveToExcelMenuClick();

private:
  using TAwardWriter = std::function<bool(const QString&, const TAwardExport&, const TAwardExportProgress&, QString&)>;
  TAwardFilter CurrentFilter(TSqlConnection& Log) const;
  void SaveResult(const QString& Title, const QString& Filter, const QString& ProgressText,
                  const TAwardWriter& Write);
  TQSLChoice ChosenMethods() const;
  void ShowTable();
  void ShowError(const QString& Text);

  TShowAwardSources FSources;
  TCrosstab FTable;
  QComboBox* FAwardComboBox;
  QRadioButton* FByBands;
  QCheckBox* FShowMethod;
  std::vector<QCheckBox*> FMethodBoxes;
  QTableWidget* FGrid;
  QLabel* FStatus;
};

// Registers the window class "TShowAwardForm" with its sources.
void RegisterShowAwardForm(const std::function<TShowAwardSources()>& Sources);
