#pragma once
// `TGridForm`, the log grid window: the active log's view as a table (a
// QTableView over TLogGridModel, pages read on demand), the info panel, the
// search panel that adds its conditions to the log's filter, the status bar
// and the pop-up menu of QSL marks, selection, bookmarks and deletion; cells
// edited in place are saved through the log's QSO save (ui/LogGridEdit.h). One
// instance at a time (GridForm()); it changes the log data module's filter
// and sort and asks it to reopen, never holding a query of its own. Main
// thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "ui/LogGridCommands.h"
#include "ui/LogGridModel.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QTimeEdit;
class TLogDataModule;
class TLogGridItemDelegate;
class TQSOSave;
class TQZIniFile;

class TGridForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // ViewSettings may be null (nothing kept then).
  TGridForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TGridForm() override;

  // The log was (re)opened: rows, caption, counts and the current row.
  void AfterLogOpen();
  // Re-reads the QSOs in view keeping the current QSO.
  void UpdateLogDataSet();
  void TotalQSOWrite();
  // The information panel shows the current QSO's country data, or nothing.
  void SetInfoPanel();
  void ClearInfoPanel();
  int CountSelectedQSO();
  void ShowCountSelectedQSO();
  // Re-applies the search panel's conditions (reopens the log).
  void SearchCallEditChange();
  // The Find QSO command: shows the search panel and focuses its edit.
  void ShowSearchPanel();
  void CloseSearchPanel();
  // Sets the Boolean FieldName of the QSO KeyField (-1: the current QSO)
  // to True.
  void SetFieldForKeyField(qint64 KeyField, const QString& FieldName);
  // Sets FieldName of all selected QSOs from the text FieldValue (see
  // ::UpdateSelectedField), keeps the grid's position and recalculates what
  // the field's change needs (group edit and the QSO colour use it too).
  void UpdateSelectedField(const QString& FieldName, const QString& FieldValue, bool AddValue, bool QuoteStr);
  // The hot-key commands of the grid (bookmarks 101-109, 110, 111,
  // 115-118).
  void HotKeys(int IdKey);
  // Hot-key command 110: flips "Allowed edit in table"; switched on, the
  // grid takes the focus on the Call column.
  void ToggleEditTableStatus();
  // Saves the change of one cell through the log's QSO save; a failure is
  // shown and the QSO stays as it was.
  void SaveEditedCell(qint64 KeyField, const QString& FieldName, const QVariant& Value);

  // The log's QSO save the cells are saved through; without one (or while
  // SaveOf gives none) no cell is editable.
  void SetQSOSaveOf(std::function<TQSOSave*()> SaveOf);

  // Commands of the pop-up menu that tests and the main window call.
  // The print queue as ADIF file FileName ("Q" become "P"); false on failure.
  bool ExportPrintQueue(const QString& FileName);
  // "Send Print Queue to QSLPrintQZ".
  void SendPrintQueue();
  // "Copy QSOs to another log" with the target chosen: the selected QSOs
  // (OnlySelected) or all QSOs of the log; the number copied, -1 on error.
  int CopyQSOsTo(const QString& DatabaseFile, const QString& LogName, bool OnlySelected);
  // The delete dialog (application-modal, not waiting) and group edit.
  void DeleteSelected();
  void OpenGroupEdit();

  // The window's parts, for the owner and the tests.
  TLogGridModel* Model() const { return FModel; }
  QTableView* GridLog() const { return FGrid; }
  QLineEdit* SearchCallEdit() const { return FSearchCallEdit; }
  QCheckBox* UseCallMaskCheckBox() const { return FUseCallMask; }
  QCheckBox* CallAtBeginCheckBox() const { return FCallAtBegin; }
  QCheckBox* TimeCheckBox() const { return FTimeCheck; }
  QWidget* SearchPanel() const { return FSearchPanel; }
  QMenu* MainPopupMenu() const { return FMenu; }
  // An item of the pop-up menu by its name ("EditTableStatusMenu").
  QAction* MenuItem(const QString& Name) const;
  // The photo window of "Insert picture for QSO", when open.
  QWidget* PhotoForm() const { return FPhotoForm; }
  QString StatusText(int Panel) const;
  // The KeyField of the current row, -1 when none.
  qint64 CurrentKey() const;
  // Makes the QSO KeyField current; false when the view does not hold it.
  bool GoToKey(qint64 KeyField);
  // The sort of a click on the title of Column (flips the direction when it
  // is the first sort field already).
  void SortByColumn(int Column);

  // Flag pictures, colours and counts shown (the view settings' options).
  bool ShowSelectedCount = false;
  bool ShowQSLCount = false;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  // A double click on a row of the grid opens that QSO in the manual editor.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildGrid();
  void BuildSearchPanel();
  void BuildStatusBar();
  void BuildMenu();
  void AddMarkItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields);
  void AddSelectedItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields);
  QAction* AddCheckItem(QMenu* Menu, const QString& Name, const QString& Caption, bool Default,
                        const std::function<void(bool)>& Apply);
  void AddColorItem(QMenu* Menu, const QString& Caption, const QString& Key, QColor& Color);
  // An item that opens the window of ClassName (disabled while no such
  // window is registered).
  void AddWindowItem(QMenu* Menu, const QString& Caption, const QString& ClassName);
  void BuildViewItems();
  void BuildGridOptionItems();
  void BuildPictureItem();
  void ApplyEditMode();
  void ApplyGridOptions();
  bool Checked(const char* ItemName) const;
  void ShowPhotoForm(bool Show);
  void BuildSelectItems();
  void BuildQSLItems();
  void BuildSelectedQSOItems();
  void BuildMapItem();
  void BuildPrintQueueItems();
  void BuildFileItems();
  void BuildServiceItems();
  void BuildLookAndColourItems();
  void MenuAboutToShow();
  void CopyQSOsToAnotherLog();
  void ExportPrintQueueWithDialog();
  void DeleteDupeQSOCommand();
  void StatisticFollowUp(const QString& FieldName);
  void ReadSettings();
  void WriteSettings();
  void CurrentRowChanged(int Row);
  void AnnounceActiveCall();
  void ReadShownRows();
  // Runs Action, shows a failure and keeps the grid's QSO; Reopen reopens
  // the log's rows afterwards (for changes that add or remove rows of the
  // view), else the shown rows are re-read in place.
  void RunCommand(const std::function<void()>& Action, bool Reopen);
  void ReopenKeepingKey(qint64 KeyField);
  void DeleteCurrent();
  void ToggleCurrentSelected();

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  TLogGridModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QLabel* FInfoPanel = nullptr;
  QWidget* FSearchPanel = nullptr;
  QLineEdit* FSearchCallEdit = nullptr;
  QCheckBox* FUseCallMask = nullptr;
  QCheckBox* FCallAtBegin = nullptr;
  QCheckBox* FTimeCheck = nullptr;
  QDateEdit* FFromDate = nullptr;
  QTimeEdit* FFromTime = nullptr;
  QDateEdit* FToDate = nullptr;
  QTimeEdit* FToTime = nullptr;
  QLabel* FStatus[2] = {nullptr, nullptr};
  QMenu* FMenu = nullptr;
  QMenu* FFileMenu = nullptr;
  QAction* FSaveFileItem = nullptr;
  QAction* FPictureItem = nullptr;
  TLogGridItemDelegate* FDelegate = nullptr;
  QPointer<QWidget> FPhotoForm;
  std::function<TQSOSave*()> FQSOSaveOf;
  bool FSyncing = false;
};

// The open log grid window, or null.
TGridForm* GridForm();

// Registers "TGridForm" with the window factory; ModuleOf, ViewSettingsOf
// and SaveOf give the log data module, the view settings and the QSO save
// when a window is made (a null module makes no window).
void RegisterGridForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQZIniFile*()> ViewSettingsOf,
                      std::function<TQSOSave*()> SaveOf = {});
