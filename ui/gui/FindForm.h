#pragma once
// `TFindForm`, "Filter window": the operator describes which QSOs of the
// active log the log grid shows (calls, bands, modes, zones, countries,
// continents, club, dates, QSL states, five free conditions `TFindFrame`,
// one QSO per call or country) and sets it as the log's main filter; the
// state can be kept in filter files (*.fl in Filters/). The window only
// moves values between its controls and TFindFilterState (ui/FindFilter.h),
// which builds the filter. Opened by name "Find"; closing only hides it.
// Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "ui/FindFilter.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TLogDataModule;
class TQZIniFile;

// One free condition of the filter window ("FindFrame_1" .. "FindFrame_5").
class TFindFrame : public QFrame {
  Q_OBJECT

public:
  TFindFrame(int Number, QWidget* Parent = nullptr);

  QCheckBox* CustomFieldCheckBox;
  QComboBox* FieldNameComboBox;
  QLineEdit* ValueEdit;
  QCheckBox* EmptyCheckbox;
  QCheckBox* NotEmptyCheckbox;
  QCheckBox* CustomCommandCheckBox;
  QLineEdit* CustomWHERECommandEdit;
  QLineEdit* CustomORDERBYCommandEdit;
  QCheckBox* UniqueCheckBox;

  TFindFrameState State() const;
  // Sets the controls in the filter file's order; the check boxes run their
  // click handling.
  void SetState(const TFindFrameState& State);
  // Field name, value, "Unique data", both empty boxes and the custom box
  // enabled and unchecked; the custom edits disabled.
  void ResetFindFrame();

private:
  void CustomFieldClick();
  void EmptinessClick(QCheckBox* Box, QCheckBox* Partner);
  void CustomCommandClick();
};

class TFindForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // DataFolder holds Filters/ and DATA/UserDataBase.mdb; ViewSettings keeps
  // the window's place (may be null).
  TFindForm(TLogDataModule& Module, const QString& DataFolder, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TFindForm() override;

  TFindFilterState State() const;
  void SetState(const TFindFilterState& State);

  // "Set filter": builds the filter, shows the warnings, applies it.
  void FilterButtonClick();
  // "Clear form".
  void ClearFormClick();
  // The file parts of "Save filter to file" and "Load filter from file".
  void SaveFilterToFile(const QString& FileName);
  void LoadFilterFromFile(const QString& FileName);
  // "Add calls from file": the list becomes the file's trimmed lines.
  void AddCallsFromFile(const QString& FileName);

  TFindFrame* Frame(int Index) const { return FFrames[size_t(Index)]; }
  QLineEdit* CallEdit;
  QListWidget* CallsListBox;
  QListWidget* BandEdit;
  QListWidget* ModeEdit;
  QListWidget* WAZEdit;
  QListWidget* ITUEdit;
  QCheckBox* UseCountryCheckBox;
  QListWidget* CountryEdit;
  QComboBox* ClubNameEdit;
  QCheckBox* FromDateCheckBox;
  QDateTimeEdit* FromDateEdit;
  QCheckBox* ToDateCheckBox;
  QDateTimeEdit* ToDateEdit;
  QCheckBox* OR_AND_CheckBox;
  QComboBox* DupesQSOCheckComboBox;

protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  QWidget* BuildListsPanel();
  QWidget* BuildStatesPanel();
  QWidget* BuildButtons();
  QListWidget* AddCheckList(const QString& Name, const QStringList& Items);
  QCheckBox* AddStateBox(QWidget* Parent, const TFindStateBox& Box);
  void FillLists();
  void SaveFilterWithDialog();
  void LoadFilterWithDialog();
  void CallsListMenu(const QPoint& At);
  void UpdateDateEditors();
  QString FiltersFolder() const;
  QString UserDataBaseFile() const;

  TLogDataModule& FModule;
  QString FDataFolder;
  TQZIniFile* FViewSettings;
  std::vector<QCheckBox*> FStateBoxes;
  std::vector<QCheckBox*> FContinentBoxes;
  QLabel* FOrAndLabel = nullptr;
  std::array<TFindFrame*, FindFrameCount> FFrames{};
};

// Registers "TFindForm" with the window factory, reaching the log module,
// the data folder and the view settings through the functions given.
void RegisterFindForm(std::function<TLogDataModule*()> ModuleOf, std::function<QString()> DataFolderOf,
                      std::function<TQZIniFile*()> ViewSettingsOf);
