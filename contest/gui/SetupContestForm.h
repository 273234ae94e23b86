#pragma once
// `TSetupContestForm`, "Setup for contest": the settings of one contest
// configuration (its Contest.ini): on page "Contest" the rules plug-in, the
// band-change rule and the dupe time; on page "Properties" the own station,
// the user exchange and the CW cut numbers. Save writes every value at
// once. Main thread, modal.

#include <QDialog>

#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class TQZIniFile;

class TSetupContestForm : public QDialog {
public:
  enum TPage { spContest = 0, spProperties = 1 };
  // Setup: the configuration's store; ProgramFolder holds Contests/ with
  // the plug-ins. ContestPage false greys the "Contest" page.
  TSetupContestForm(TQZIniFile& Setup, const QString& ProgramFolder, TPage Page, bool ContestPage,
                    QWidget* Parent = nullptr);

  QListWidget* PluginList() const { return FPlugins; }
  QLineEdit* CallEdit() const { return FCall; }
  QComboBox* CountryBox() const { return FCountry; }
  // Writes the values and closes, or stays open with a message.
  void SaveButtonClick();

private:
  QWidget* ContestPage();
  QWidget* PropertiesPage();
  QWidget* ChoiceGroup(const QString& Title, const QStringList& Items, QButtonGroup*& Group);
  QLineEdit* StationEdit(const QString& Key);
  void ReadValues(const QString& ProgramFolder);
  void CallChanged(const QString& Call);

  TQZIniFile& FSetup;
  QTabWidget* FPages;
  QListWidget* FPlugins;
  QButtonGroup* FBandChange;
  QSpinBox* FDupeAfter;
  QLineEdit* FCall;
  QLineEdit* FUserExchange;
  QCheckBox* FUseUserExchange;
  QComboBox* FCountry;
  std::vector<std::pair<QString, QLineEdit*>> FStationEdits;
  QButtonGroup* FSend1As;
  QButtonGroup* FSend9As;
  QButtonGroup* FSend0As;
  QCheckBox* FLeadingZero;
  QCheckBox* FShow599;
  QCheckBox* FNeedRecalc;
};

// The plug-in names (file names without extension) in ProgramFolder/Contests.
QStringList ContestPluginNames(const QString& ProgramFolder);
