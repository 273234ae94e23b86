#pragma once
// "Previous QSOs": one frame per log chosen for the search (`TPrevQSOFrame`),
// each filled by its own background query (ui/PrevQSOSearch.h) while the
// operator types a call, so typing never waits for the database; the log
// selection (`TSelectLogsForm`); and `TQSOForBandModeForm`, the same frames
// filled by a caller's query. The frames' menu states and grid layouts live
// in the view settings under the frame's name (PrevQSOForm_0, ...). The
// frames search the active call (ActiveCall()) in the logs of the view's
// "PrevQSOLogs" list, grey the dupes of the active radio's band and mode
// and open the manual editor on the located QSO. Main thread only; one
// "Previous QSOs" window at a time (PrevQSOForm()).

#include "contest/statistic/SelectPeriodUnit.h"
#include "controls/gui/CaptionPanelQZ.h"
#include "ui/PrevQSOSearch.h"

#include <QDialog>
#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableView;
class QVBoxLayout;
class TLogDataModule;
class TQZIniFile;

class TPrevQSOFrame : public QFrame {
public:
  TPrevQSOFrame(TLogDataModule& Module, TQZIniFile* ViewSettings, const QString& FrameName, const QString& LogName,
                bool BandModeFrame, QWidget* Parent);
  ~TPrevQSOFrame() override;

  QString LogName() const { return FActiveLog; }
  // Starts a search for Call (steps before the timer).
  void StartSearch(const QString& Call, bool CallFromSpot);
  // Runs CommandText ("%LOGNAME%" = the frame's log) directly, no thread.
  void OpenQuery(const QString& CommandText);
  // Writes the menu states, the sort, the period and the grid layout.
  void SaveFrame();
  void SetCaption();
  // The frame's own hot keys: 111 marks or unmarks the current QSO, runs
  // the search again and moves to the next row. False for the others.
  bool HotKeys(int IdKey);
  // A click on a column title: the sorted column flips its direction,
  // another becomes the sort column with the same direction.
  void SortByColumn(int Column);
  // A click on a cell: with "Allowed edit QSL status" a QSL flag cell
  // switches its flag; any other cell locates the QSO in the log grid and,
  // with Edit, opens it for editing.
  void CellClick(const QModelIndex& Index, bool Edit);
  // Switches the Boolean FieldName of the QSO in Row and searches again;
  // after SelectField the next search moves one row on.
  void ToggleQSOFlag(int Row, const QString& FieldName);
  // With "Select dupe QSO": Row is a QSO with the searched call on the
  // active radio's band (and mode, when one is known).
  bool IsDupeRow(int Row) const;

  TPrevQSOSearch Search;
  TPrevQSOModel Model;
  QLabel* PrevQSONamePanel;
  QTableView* PrevQSOGrid;
  QMenu* PopupMenu;
  // "Full compliance" .. "Use *HomeCall* mask", by TCallMaskType.
  std::vector<QAction*> UseMaskMenu;
  QAction* ExactMatchMenu;
  QAction* UseFilterMenu;
  QAction* SelectLogsMenu;
  QAction* OnTopMenu;
  QAction* SelectPeriodMenu;
  QAction* SelectDupeQSOMenu;
  QAction* EditQSLStatusMenu;
  // "Open in QRZ.com", "Open in QRZ.ru", "Open in HamQTH".
  std::vector<QAction*> OpenInMenu;
  std::function<void()> OnSelectLogs;
  TDatePeriod DatePeriod;

private:
  void CreateMenu(bool BandModeFrame);
  void RestoreFrame();
  TLogSelectSQL Compose(const QString& Call, TCallMaskType Kind) const;
  TCallMaskType CheckedMask() const;
  void ShowResult(TPrevQSOResult& Result);
  // A click: locate the QSO in the log; Edit also opens it for editing.
  void LocateRow(int Row, bool Edit);
  void AddSetupMenu();
  void AddOpenInMenu(bool BandModeFrame);
  // The call, band and mode the dupe colouring compares with, taken when a
  // result is shown.
  void TakeDupeKey();
  void SelectTimePeriod();
  void SortRows();
  // Puts the grid on the row of Key (the last row when none has it).
  void GoToKey(qint64 Key);
  // The search again for the kept call.
  void Research();

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  QString FFrameName;
  QString FActiveLog;
  QString FSortField = QStringLiteral("DateQSO");
  bool FSortAscending = true;
  // The row the next result shows (after a mark): its KeyField, or -1.
  qint64 FNextKey = -1;
  QString FDupeCall;
  QString FDupeBand;
  QString FDupeMode;
};

class TPrevQSOForm : public TCaptionPanelForm {
public:
  TPrevQSOForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent = nullptr,
               const QString& WindowName = QStringLiteral("PrevQSOForm"));
  ~TPrevQSOForm() override;

  // Starts the search in every frame; nothing before start-up has ended.
  void StartPrevQSOSearch();
  // Frees the old frames and makes one per log, sharing the height.
  void CreatePrevQSOFrames(const QStringList& LogsForSearch);
  // The frames of the logs to search made again, and their search started.
  void RebuildPrevQSOFrames();
  // "Select logs": the log selection, then the frames again.
  void SelectLogs();

  std::vector<TPrevQSOFrame*> PrevQSOFrame;

protected:
  void showEvent(QShowEvent* Event) override;

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  QString FWindowName;
  bool FBandModeForm = false;

private:
  QWidget* FormPanel;
  QVBoxLayout* FFramesLayout;
};

// The QSOs of a call for one band and mode (award and worked/confirmed
// tables): the frames run the caller's query, without a thread.
class TQSOForBandModeForm : public TPrevQSOForm {
public:
  TQSOForBandModeForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  void CreateQSOForBandModeFrames(const QStringList& LogsForSearch, const QString& CommandText);
};

// "Select Logs": every log of the database, the searched ones checked.
class TSelectLogsForm : public QDialog {
public:
  TSelectLogsForm(const QStringList& Logs, const QStringList& Checked, QWidget* Parent = nullptr);
  QStringList CheckedLogs() const;

  QListWidget* LogsListBox;
};

// The open "Previous QSOs" window, or null.
TPrevQSOForm* PrevQSOForm();
// The open window, if any, searches the active call (the local look-up).
void StartPrevQSOSearchOfOpenForm();

// Registers "TPrevQSOForm".
void RegisterPrevQSOForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQZIniFile*()> ViewSettingsOf);
