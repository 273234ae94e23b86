#pragma once
// `TEditRecordForm`: edits the current record of the country table ("Edit
// record", non-modal, following the current record) or a new one ("Append
// record", modal). Writes the record only on OK, with a prefix list that is
// not empty. Main thread only.

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TVolgaTable;

class TEditRecordForm : public QDialog {
public:
  TEditRecordForm(QWidget* Parent, TVolgaTable& Table);

  QLineEdit* CountryNameEdit;
  QLineEdit* MainPrefixEdit;
  QSpinBox* WAZEdit;
  QSpinBox* ITUEdit;
  QComboBox* ContinentComboBox;
  QDoubleSpinBox* LatEdit;
  QDoubleSpinBox* LonEdit;
  QDoubleSpinBox* UTCEdit;
  QSpinBox* FlagEdit;
  QSpinBox* ADIFEdit;
  QListWidget* PrefixListBox;
  QLineEdit* AddPrefixEdit;
  QPushButton* AddPrefixButton;
  QPushButton* DeletePrefixButton;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // "Edit record": the controls show the current record.
  void StartEdit();
  // "Append record": a new record with empty controls.
  void StartAppend();
  // Fills the controls from the current record (while editing).
  void FillFromRecord();
  bool Appending() const { return FAppending; }

  // Called after the table changed through OK.
  std::function<void()> OnChanged;

  void accept() override;
  void reject() override;

private:
  void ClearControls();
  void AddPrefix();
  void WriteRecord();

  TVolgaTable& FTable;
  bool FAppending = false;
};
