#pragma once
// The import window: the operator chooses an import type, a file and the
// options, presses "Import", and watches the counters while the engine
// (logstore/ImportEngines.h) takes the file into the active log; the
// summary and the new-items report follow. The import runs on a thread of
// its own (RunImport) while the button's press waits for it; the window
// keeps answering (repaint, "Abort", the wait window's break) and shows the
// counters the import reports. Main thread only.

#include "logstore/ImportEngines.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLogDataModule;

class TImportForm : public QDialog {
public:
  // Type is chosen in "Import from:", which is then disabled.
  TImportForm(TLogDataModule& Module, TImportType Type, QWidget* Parent = nullptr);
  ~TImportForm() override;

  QGroupBox* ImportTypeGroup;
  QComboBox* ImportTypeBox;
  QLineEdit* FileNameEdit;
  QPushButton* BrowseButton;
  QLabel* ImportLabel;
  QLabel* DupeLabel;
  QLabel* ErrorLabel;
  QLabel* TotalLabel;
  QLabel* AddLabel;
  QPushButton* AbortButton;
  // Country, state, county rows of new, band, mode (NewItemsBox order).
  std::array<QCheckBox*, 9> CheckNewBoxes{};
  QCheckBox* IgnoreDXCCCheckBox;
  QCheckBox* UseTimeStampCheckBox;
  QLabel* FromLabel;
  QDateEdit* FromDateEdit;
  QLabel* ToLabel;
  QDateEdit* ToDateEdit;
  QCheckBox* AddNonExistentCheckBox;
  QCheckBox* InsertProfileCheckBox;
  QCheckBox* SetOperatorCheckBox;
  QLineEdit* OperatorEdit;
  QCheckBox* SetContestCheckBox;
  QLineEdit* ContestEdit;
  QCheckBox* AddInfoCheckBox;
  QCheckBox* CheckDupesCheckBox;
  QCheckBox* SetStationCallsignCheckBox;
  QLineEdit* StationCallsignEdit;
  QPushButton* ImportButton;
  QPushButton* CloseButton;
  QPushButton* SaveSetupButton;

  TImportType ImportType() const { return FImportType; }
  // Fills in the file name; Locked keeps the operator from changing it.
  void SetFileName(const QString& FileName, bool Locked);
  // Runs the import of the chosen file with the window's options; the
  // summary (types 0-3) and the new-items report follow.
  TImportRunResult ImportFile();
  // The window's options as the settings keep them.
  TImportSetup Setup() const;
  // The result of the last import.
  const TImportRunResult& Result() const { return FResult; }
  bool Running() const { return FRunning; }

  void ImportButtonClick();
  void SaveSetupButtonClick();

protected:
  void reject() override;

private:
  void CreateControls();
  QWidget* CreateInformationGroup();
  QWidget* CreateCheckNewGroup();
  QWidget* CreateFunctionsGroup();
  void ChooseImportType(TImportType Type);
  void ShowSetup(const TImportSetup& Value);
  void UpdateEnableStates();
  void EnableOptions(bool Enabled);
  void ShowCounters(const TImportCounters& Counters);
  bool PollAbort();
  bool ChooseExcelColumns(TExcelColumnMap& Map);
  TImportRunOptions RunOptions() const;
  void BrowseButtonClick();

  TLogDataModule& FModule;
  TImportType FImportType = importADIF;
  bool FFileLocked = false;
  bool FRunning = false;
  bool FAbortRequested = false;
  TImportCounters FShownCounters;
  TImportRunResult FResult;
};

// The menu's import commands: the window of Type, modal; afterwards the log
// view is reopened (with the log network's refresh).
void ShowImportWindow(TLogDataModule& Module, TImportType Type, QWidget* Parent = nullptr);
// An import after a download from a QSL service: with ShowWindow the window
// shows with the file locked; without, the import runs at once under the
// wait window ("Synchronization..."). The log view is reopened afterwards.
TImportRunResult ImportFileWithImportType(TLogDataModule& Module, const QString& FileName, TImportType Type,
                                          bool ShowWindow, QWidget* Parent = nullptr);
