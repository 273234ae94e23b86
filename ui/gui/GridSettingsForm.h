#pragma once
// `TGridSettingsForm`, "Grid settings (Use Drag-and-Drop)": the modal dialog
// in which the operator chooses which columns of a table view show, in which
// order (dragging the list's lines), with which title, alignment, font and
// colour, keeps layouts in INI/Saved/*.ini and sizes the columns to their
// content. Line i of the list always stands for the column at visual
// position i. It changes the grid directly; ShowGridSettingsForm writes the
// whole layout into the view settings when it closes. Main thread only.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class TQZIniFile;

class TGridSettingsForm : public QDialog {
  Q_OBJECT

public:
  // Section is the grid's layout section in ViewSettings (may be null).
  TGridSettingsForm(QTableView& Grid, TQZIniFile* ViewSettings, const QString& Section, QWidget* Parent = nullptr);

  QListWidget* FieldsListBox;
  QLineEdit* CaptionEdit;
  QComboBox* AlignmentComboBox;
  QPushButton* ColorButton;
  QSpinBox* MaxColWidthEdit;

  // Fills the list from the grid's columns (no line selected).
  void FillList();
  // Moves line From to position To, and the grid column with it.
  void MoveLine(int From, int To);
  void SelectAll(bool Visible);
  // "Auto set columns width": false when the break button stopped it (no
  // width changed then).
  bool AutoColWidth();
  void SaveToFile(const QString& FileName);
  void LoadFromFile(const QString& FileName);

private:
  int LogicalOfLine(int Line) const;
  void LineClicked();
  void LineChecked(int Line);
  void CaptionChanged(const QString& Text);
  void AlignmentChanged(int Index);
  void ChooseFont();
  void ChooseColor();
  void RefreshChecks();
  void WriteColumnKey(int Line, const char* Suffix, const QString& Value);
  QString SavedFolder() const;

  QTableView& FGrid;
  TQZIniFile* FViewSettings;
  QString FSection;
};

// Opens the dialog for Grid, its layout section the grid's object name +
// SectionSuffix; afterwards saves the whole layout there and writes the
// view settings file at once. Returns what SaveGridLayout returns.
int ShowGridSettingsForm(QTableView& Grid, const QString& SectionSuffix, TQZIniFile* ViewSettings);
