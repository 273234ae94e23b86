#pragma once
// "QSO manually entry/edit" (`TQSOManuallyEntryForm`): the data-aware editor
// of the log's current record (ui/QSOManualEntry.h). Its edits are mapped to
// the record's fields through a QDataWidgetMapper; it follows the log
// cursor, never posts by itself, and cancels a pending edit when closed. The
// call's local look-up runs on the QSO entry's look-up thread. Main thread
// only; one window at a time (QSOManuallyEntryForm()).

#include "controls/gui/CaptionPanelQZ.h"
#include "ui/QSOManualEntry.h"

#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QDataWidgetMapper;
class QLabel;
class QPushButton;
class QWidget;
class TFindDataForCallThread;
class TQZIniFile;

class TQSOManuallyEntryForm : public TCaptionPanelForm {
public:
  TQSOManuallyEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TQSOManuallyEntryForm() override;

  TQSOManualEntry Editor;
  TQSOManualEntryModel Model;

  // The field editor of a log field (null when the window has none).
  QWidget* FieldEditor(const QString& FieldName) const;
  // Buttons and keys.
  void SaveClick();
  void InsertClick();
  void SaveCloseClick();
  void CancelCloseClick();
  // The four date edits take the display formats' date edit format.
  void SetDateTimeFormat();
  // Ctrl+Space: a copy of the log's current QSO goes into the log.
  void CopyCurrentQSOClick();
  // Called after every move of the log cursor.
  void LogTableAfterScroll();
  bool IsPortableCall() const;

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
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QWidget* BuildGeneralPanel();
  QWidget* BuildQSLPanel();
  QWidget* BuildOtherPanel();
  QWidget* BuildButtons();
  void BuildMenu();
  // A check item of Owner's menu, its state restored from the view settings.
  QAction* AddCheckItem(QWidget* Owner, const char* Name, const char* Caption, bool Default);
  // Maps Editor to Field; Upper makes the typed text upper case, and Name
  // (and QTH unless switched off) begin with a capital.
  void MapField(QWidget* Editor, const QString& FieldName, bool Upper = false);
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
  void StoreMenuStates();

  TLogDataModule& FModule;
  TQZIniFile* FViewSettings;
  QDataWidgetMapper* FMapper;
  std::map<QString, QWidget*> FEditors;
  std::unique_ptr<TFindDataForCallThread> QSOManuallyEntryDataThread;
  bool FRefreshing = false;
};

// The open editor window, or null.
TQSOManuallyEntryForm* QSOManuallyEntryForm();

// The internet look-up of the call's button, set by the online callbooks at
// start-up; unset, the button stays greyed.
std::function<void(TQSOManuallyEntryForm& Form)>& ManualEditorInternetLookUp();

// Registers "TQSOManuallyEntryForm": made on the log's current record, or
// on a new record when opened from the menu.
void RegisterQSOManuallyEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                                  std::function<TQZIniFile*()> ViewSettingsOf);
