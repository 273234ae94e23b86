#pragma once
// The column map of the Excel import: which log field each sheet column
// fills. The map lives in a text file named in the main settings
// ([ConvertFromExcel] FileName); this dialog edits it and writes it on OK.
// Main thread only.

#include "logstore/ImportEngines.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TQZIniFile;

class TImportExcelSetupForm : public QDialog {
public:
  // Settings: the main settings that name the map file (may be null).
  explicit TImportExcelSetupForm(TQZIniFile* Settings, QWidget* Parent = nullptr);

  QComboBox* LogFieldBox;
  QSpinBox* ColumnSpin;
  QTableWidget* Grid;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // The grid's rows with a field name.
  TExcelColumnMap Map() const;
  // The map file the settings name; empty when none.
  QString MapFileName() const;

  void AddButtonClick();
  void EditButtonClick();
  // Asks for a file and loads it; its name is kept in the settings.
  void LoadButtonClick();
  // Asks for a file name, keeps it in the settings and writes the map; false
  // when no name was chosen or it could not be written.
  bool SaveButtonClick();
  void OKButtonClick();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void LoadMap(const QString& FileName);
  void SetRow(int Row, const QString& Field, int Column);
  void GridRowClicked(int Row);
  bool WriteMap(const QString& FileName);
  void SetMapFileName(const QString& FileName);

  TQZIniFile* FSettings;
};
