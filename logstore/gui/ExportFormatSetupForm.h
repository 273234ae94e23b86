#pragma once
// `TExportFormatSetupForm`, the column list of the text and Excel exports:
// one row per column (log field, header name, position in a text line),
// loaded from and saved to the format file of the data folder's Forms/
// folder; for the text format also the date pattern of the main settings.
// Main thread only.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TQZIniFile;

class TExportFormatSetupForm : public QDialog {
public:
  // ExportSection "ConvertToExcel" is the Excel format, any other the text
  // format; MainIni keeps the text format's DateFormat (may be null).
  TExportFormatSetupForm(const QString& DataFolder, const QString& ExportSection, TQZIniFile* MainIni,
                         QWidget* Parent = nullptr);

  QTableWidget* Grid;
  QComboBox* FieldComboBox;
  QLineEdit* HeaderEdit;
  QLabel* PositionLabel;
  QLineEdit* PositionEdit;
  QGroupBox* DateFormatPanel;
  QLineEdit* DateFormatEdit;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* DeleteButton;
  QPushButton* LoadButton;
  QPushButton* SaveButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  bool IsExcel() const;
  // The rows: field name, header, position.
  std::vector<QStringList> Rows() const;
  void SetRows(const std::vector<QStringList>& Rows);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void AddRow();
  void EditRow();
  void DeleteRow();
  void ShowCurrentRow();
  void LoadFromFile();
  void SaveToFile();
  void Accept();
  QStringList EditedRow() const;

  QString FDataFolder;
  QString FExportSection;
  TQZIniFile* FMainIni;
};
