#pragma once
// The export dialog: which QSOs of the active log leave the system (the
// selected ones, a date range, some operators, the log's filter), and the
// exports that run over its choice: the ADIF file and the row writers of the
// other formats. The walk shows its steps in the wait window, whose break
// ends it. Main thread only.

#include "logstore/ADIFExport.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

class TExportForm : public QDialog {
public:
  // ShowUTF8: the "Convert to UTF8" box shows (the ADIF export).
  TExportForm(TLogDataModule& Module, const QString& Caption, bool ShowUTF8, QWidget* Parent = nullptr);

  QCheckBox* SelectedQSOCheckBox;
  QCheckBox* TimeStampCheckBox;
  QDateEdit* FromTimeStamp;
  QDateEdit* ToTimeStamp;
  QCheckBox* AllOperatorsCheckBox;
  QLineEdit* OperatorsEdit;
  QListWidget* OperarorsListBox;
  QCheckBox* LogFilterCheckBox;
  QCheckBox* UTF8CheckBox;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // The choice the controls make.
  TExportChoice Choice() const;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void UpdateEnableStates();
  void AddOperator();

  TLogDataModule& FModule;
};

// The dialog with Caption ("Convert to UTF8" shown with ShowUTF8); its
// query, or none when cancelled.
std::optional<TExportQuery> ChooseExportQuery(TLogDataModule& Module, const QString& Caption, bool ShowUTF8,
                                              QWidget* Parent = nullptr);

// Writes the chosen QSOs as an ADIF file; false when cancelled, the file
// could not be created or the operator broke off.
bool ExportLogToADIFWithDialog(TLogDataModule& Module, const QString& FileName, bool ShowMessages,
                               TADIFExportType ExportType, QWidget* Parent = nullptr);
// Runs RowWriter over the chosen QSOs (BeforeFirst once before them); false
// when cancelled or broken off.
bool ExportWithDialog(TLogDataModule& Module, const QString& FileName, const TExportPoc& RowWriter,
                      const TExportPoc& BeforeFirst, bool ShowMessages, QWidget* Parent = nullptr);
// The menu's "ADIF format (*.adi)": a file chosen in Folder, then the dialog.
void ExportADIFMenuClick(TLogDataModule& Module, const QString& Folder, QWidget* Parent = nullptr);
