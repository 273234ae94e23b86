#pragma once
// The award editor ("Create award"): defines an award on one to three nested
// levels, each bound to a log column, with the references chosen from
// candidate lists, value lists or an award file, and saves it whole into the
// award database. Modal, main thread; its own connection to the database.

#include "contest/AwardDefinitions.h"
#include "platform/SqliteDatabase.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QWidget;
class TAwardLevelModel;

// What the editor reads: the award database file and the reference database
// (IOTA, states, counties), which may be absent.
struct TCreateAwardSources {
  QString AwardsBaseFile;
  std::function<TSqlConnection*()> ReferenceDatabase;
};

class TCreateAwardForm : public QDialog {
public:
  explicit TCreateAwardForm(const TCreateAwardSources& Sources, QWidget* Owner = nullptr);
  ~TCreateAwardForm() override;

  void FillAwardsList();
  // Saves the award being edited; false when cancelled or failed.
  bool MakeAwardFile();
  // "Save award data": the checks, then MakeAwardFile.
  void SaveAwardButtonClick();
  void DeleteAwardData(const QString& AwardName);
  // Loads the award selected in the list, or an award file.
  void LoadAward();
  void LoadAwardFile(const QString& FileName);
  void ExportAwardFile(const QString& FileName);
  // Appends a value list to Level (0-2).
  void LoadCriteriaFromText(int Level, const QString& FileName);
  void ClearAwardData();

  TAwardLevelTable& Level(int Index);
  // The definition the controls describe.
  TAwardDefinition Definition() const;

private:
  struct TLevel {
    QComboBox* Field = nullptr;
    QCheckBox* Use = nullptr;      // none on level 1
    QCheckBox* Visible = nullptr;  // none on level 3
    QTableView* Grid = nullptr;
    TAwardLevelModel* Model = nullptr;
    std::vector<QPushButton*> Buttons;
    TAwardLevelTable Table;
  };

  QWidget* CreateLevel(int Index, const QString& UseCaption, const QStringList& Fields);
  void FieldChange(int Index);
  void FillFirstLevel();
  void FillDeeperLevel(int Index);
  void ResetLevel(int Index);
  void ApplyLevelStates();
  int LevelsInUse() const;
  bool CheckAwardData();
  void LoadRows(const TAwardDefinition& Award, const QVector<TAwardCriteria>& Rows);
  void SetLoadedChecks(const TAwardDefinition& Award);
  bool SetField(int Index, const QString& Field);
  void RefreshGrids();
  void ShowLoading(bool Visible);
  TSqlConnection* Reference() const;

  TCreateAwardSources FSources;
  TSqlConnection FAwards;
  std::array<TLevel, 3> FLevels;
  QListWidget* FAwardsListBox;
  QLineEdit* FAwardNameEdit;
  QWidget* FLoadingPanel;
  QProgressBar* FProgress;
};

// Shows the editor modally on Sources.
void ShowCreateAwardForm(const TCreateAwardSources& Sources, QWidget* Owner);
