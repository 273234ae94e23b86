#pragma once
// "Change country for QSO(s)" (`TChangeDataForCallForm`): the country data
// of the log's current QSO set by hand, from the edits or from the grid of
// all countries; "OK" applies them to the current QSO or, for "For selected
// stations", also to every selected QSO (ui/CountryChange.h). Registers hot
// key 18 and the log grid's "For selected stations". Main thread only.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class TLogDataModule;
class TQZIniFile;
struct TCountryChangeValues;

class TChangeDataForCallForm : public QDialog {
public:
  TChangeDataForCallForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TChangeDataForCallForm() override;

  // The edits' values as the change to apply.
  TCountryChangeValues Values() const;

  QLabel* CallLabel;
  QComboBox* DXCCEdit;
  QComboBox* P150CEdit;
  QLineEdit* WAZEdit;
  QLineEdit* ITUEdit;
  QLineEdit* PrefixEdit;
  QComboBox* ContinentComboBox;
  QCheckBox* CountryByHandCheckBox;
  QTableView* CountryGrid;

private:
  void FillFromCurrentQSO();
  void EnableEdits();
  // Puts the grid on the row whose two columns hold the two texts.
  void LocateCountry(int FirstColumn, const QString& First, int SecondColumn, const QString& Second);
  void CountryRowChanged(int Row);

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  QStandardItemModel* CountryTable;
  bool FLocating = false;
};

// Shows the window modally for the current QSO (Selected false) or the
// current and the selected QSOs; true when QSOs were changed.
bool ChangeCountryForQSOs(TLogDataModule& Module, TQZIniFile* ViewSettings, bool Selected, QWidget* Parent);
