#pragma once
// "QSO manually entry/edit" (`TQSOManuallyEntryForm`): the data-aware editor
// of the log's current record (ui/QSOManualEntry.h). Its edits are mapped to
// the record's fields through a QDataWidgetMapper; it follows the log
// cursor, never posts by itself, and cancels a pending edit when closed. The
// call's local look-up runs on the QSO entry's look-up thread. The menu
// states and the captions of its labels and user boxes are component
// properties in the view settings. Main thread only; one window at a time
// (QSOManuallyEntryForm()).

#include "controls/gui/CaptionPanelQZ.h"
#include "ui/QSOManualEntry.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QDataWidgetMapper;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;
class TFindDataForCallThread;
struct TCallbookValues;
struct TOnlineCallbook;
class TQZIniFile;

class TQSOManuallyEntryForm : public TCaptionPanelForm {
public:
  TQSOManuallyEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TQSOManuallyEntryForm() override;

  using TFieldMapper = std::function<void(QWidget*, const QString& FieldName, bool Upper, int KeyFilterMode)>;

  TQSOManualEntry Editor;
  TQSOManualEntryModel Model;

  // The field editor of a log field (null when the window has none).
  QWidget* FieldEditor(const QString& FieldName) const;
  // Buttons and keys.
  void SaveClick();
  void InsertClick();
  void SaveCloseClick();
  void CancelCloseClick();
  // The four date edits take the display formats' date edit format; once
  // the window is made, a change of it puts a record being browsed into
  // edit. Called on create and whenever the formats are read or an
  // edit-format item of the main menu is chosen.
  void SetDateTimeFormat();
  // The contest names of <ProgramFolder>/DATA/ContestADIF.dat (none when
  // the file is missing); done on every show.
  void FillContestNameList(const QString& ProgramFolder);
  // "Set Caption": the text input dialog renames a label or a data check
  // box; the user fields' captions are stored with the window.
  void SetCaptionOf(QWidget* Target);
  // "Photo": the picture window of the current QSO, made when not open.
  void PhotoClick();
  // Ctrl+Space: a copy of the log's current QSO goes into the log.
  void CopyCurrentQSOClick();
  // Called after every move of the log cursor.
  void LogTableAfterScroll();
  bool IsPortableCall() const;
  // The call's button: each online callbook checked in its menu, in the
  // CallBook/InetQueue order, fills the fields it found (any field with
  // CallBook/ReplaceInfo, else only empty ones; no location for a portable
  // call).
  void FindInInternet();

  QComboBox* SetPrintQueueComboBox;
  QLabel* PrintQueueDBText;
  QWidget* QSLPanel;
  QWidget* OtherPanel;
  QAction* QSLPanelVisibleMenu;
  QAction* OtherPanelVisibleMenu;
  QAction* RealTimeInsertQSOMenu;
  QAction* AutoSetTimeEndMenu;
  QAction* AutoSetFreqBandRXMenu;
  QAction* CheckPortableMenu;
  // The panels' pop-up menu; "Set Caption" shows only over a label or a
  // data check box.
  QMenu* PopupMenu;
  QAction* SetCaptionMenu;
  QAction* SetCaptionSeparator;
  // The band frequencies a Ctrl in either frequency field lists over it.
  QListWidget* FreqListBox;
  // The internet look-up button and its menu of the callbooks it asks.
  QPushButton* FindInInternetButton;
  QAction* QRZRUMenu;
  QAction* QRZCOMMenu;
  QAction* HamQTHMenu;
  QAction* eQSLMenu;
  QTimer SearchInLocalBaseTimer;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QWidget* BuildGeneralPanel();
  QWidget* BuildQSLPanel();
  QWidget* BuildOtherPanel();
  QWidget* BuildButtons();
  void BuildMenu();
  // All the panels when the screen has room, else as much as fits with the
  // buttons in sight; never wider than the screen.
  void FitToScreen();
  // The label or data check box at Pos, or null.
  QWidget* CaptionTargetAt(const QPoint& Pos) const;
  // The look-up menu's item of an online callbook.
  QAction* LookUpItem(const TOnlineCallbook& Service) const;
  void FillFromCallbook(const TCallbookValues& Values);
  // A label's name without "Label", or a check box's log field.
  QString CaptionName(const QWidget* Target) const;
  // Top-most calendars, and the edits whose click selects the first character.
  void PrepareDateEdits();
  // Automatic drop-down of every data list.
  void SetAutoDropDown(bool On);
  void BuildFreqList();
  void ShowFreqList(QWidget* FreqEdit);
  // The chosen band frequency into the field that opened the list.
  void FreqListChoose();
  bool FreqListKey(QKeyEvent* Key);
  static void FocusAndSelect(QWidget* FieldEdit);
  // A check item of Owner's menu (its stored state is restored with the
  // window's properties).
  QAction* AddCheckItem(QWidget* Owner, const char* Name, const char* Caption, bool Default);
  // Maps Editor to Field; Upper makes the typed text upper case, and Name
  // (and QTH unless switched off) begin with a capital; keys go through the
  // Latin key filter in KeyFilterMode (-1: none).
  void MapField(QWidget* Editor, const QString& FieldName, bool Upper, int KeyFilterMode);
  // MapField for the panel builder.
  TFieldMapper FieldMapper();
  bool BeginsWithCapital(const QString& FieldName) const;
  // A double click: the state or county list, the contest IDs, the e-mail.
  void FieldDblClick(const QString& FieldName);
  // The list of a field's drop-down is made when it drops down.
  void DropDownOf(const char* FieldName, std::function<QStringList()> Items);
  // Typed text becomes Reshape(text); the caret keeps its place.
  void ReshapeTyping(QLineEdit* Line, const std::function<QString(const QString&)>& Reshape);
  void RecordChanged();
  void ApplyOptions();
  void SetPrintQueueChoice();
  void CallChanged();
  void SearchInLocalBaseTimerTimer();

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  QDataWidgetMapper* FMapper;
  std::map<QString, QWidget*> FEditors;
  std::unique_ptr<TFindDataForCallThread> QSOManuallyEntryDataThread;
  bool FRefreshing = false;
  bool FCreated = false;
  QPointer<QWidget> FCaptionTarget;
  QPointer<QWidget> FFreqListOwner;
  QPointer<QWidget> FPhotoForm;
  QScrollArea* FPanelsScroll = nullptr;
  QString FDateEditFormat;
  // The text lines of the date and time edits that a click selects into.
  std::vector<QObject*> FFirstCharOnClick;
};

// The open editor window, or null.
TQSOManuallyEntryForm* QSOManuallyEntryForm();
// The display formats were read or one was chosen: the open editor takes a
// changed date edit format.
void ShowDateEditFormatInEditor();

// Opens the editor on the log's current QSO, or brings an open one up on
// its call field (it follows the log cursor by itself).
void EditCurrentQSOInManualEditor();

// Registers "TQSOManuallyEntryForm": made on the log's current record, or
// on a new record when opened from the menu.
void RegisterQSOManuallyEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                                  std::function<TQZIniFile*()> ViewSettingsOf);
