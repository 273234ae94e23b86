#pragma once
// `TQSOEntryForm`, the QSO entry window: the call line and the lines bound to
// log fields, the country information of the typed call, and the save of the
// QSO into the active log (insert, or update in edit mode). The checks, texts
// and database work live in ui/QSOEntryLogic.h, the key table in
// ui/QSOEntryKeys.h, the popup menu's rows in ui/QSOEntryMenu.h and what a
// field does by its log field in ui/QSOEntryFields.h. The window's menus are
// built in QSOEntryMenus.cpp, its keys and field editors handled in
// QSOEntryFieldInput.cpp. Main thread only; one instance at a time, opened
// by name through the window registry. What the entry tells the rest of
// the program goes out as its signals, which the program connects.

#include "Utils/ColorFontText.h"
#include "controls/gui/CaptionPanelQZ.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryKeys.h"
#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/QSOEntryLine.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolButton;
class QVBoxLayout;
class TEditQZ;
class TLogDataModule;
class TQSOSave;
class TQZIniFile;

class TQSOEntryForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // Radio: the main radio's switches; null: the radio menu's switches and
  // the grab-focus item change nothing outside the window.
  TQSOEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, TEntryRadio* Radio = nullptr,
                QWidget* Parent = nullptr);
  ~TQSOEntryForm() override;

  // ---- Lines by log field
  TEditQZ* FindEditForLogField(int FieldIdent) const;
  QString GetTextFromEditForLogField(int FieldIdent) const;
  void SetTextForEditForLogField(int FieldIdent, const QString& Text, bool OnlyIfEmpty, bool NotUseOnChangeEvent);
  void GetVisibleLogFields(QStringList& Fields) const;
  QString FindFieldNameForEdit(TEditQZ* Edit) const;
  void RestoreValueForEdit(TEditQZ* Edit);

  // ---- Binding, fonts and layout of the lines
  // "Set field" for a Tag-1000 label or a line field; anything else does
  // nothing.
  void SetLogField(QWidget* Sender);
  // Fonts, colours, captions, bindings and second fields from the view.
  void RestoreFontAndColorComponents();
  // Writes fonts, colours, captions and bindings of every line and label.
  void SaveLayout();
  // Heights of the lines, fonts with "Auto Font Height", places of labels.
  void LayoutLines();
  int LineCount() const { return int(FLineEditFrames.size()); }
  TLineEditFrame* Line(int Index) const { return FLineEditFrames.at(size_t(Index)); }
  // Prepares the popup menu for the component under the pointer (its
  // items act on it) without showing it.
  void PreparePopup(QWidget* Component);
  // A popup menu item by its name ("FontMenu", "PasteMenu").
  QAction* MenuItem(const QString& Name) const;
  // The font and colour dialogs; false on Cancel. Tests replace them.
  std::function<bool(TFontQZ& Font)> ChooseFont;
  std::function<bool(TColor& Color)> ChooseColor;

  // ---- Call input
  void CallEditChange(QObject* Sender);
  void InfoLabelsCaption();
  void ClearInfoLabes();
  bool AutoInsertData() const { return FAutoInsertData; }
  void SetAutoInsertData(bool Value);
  void SearchInLocalBaseTimerTimer();
  // The running local look-up thread, or null.
  TFindDataForCallThread* QSOEntryDataThread() const { return FQSOEntryDataThread.get(); }
  bool IsPortableCall() const;
  // The look-up result, applied only while the call field shows its call.
  void ApplyLookupResult(const TEntryLookupResult& Result);

  // ---- Saving
  void SaveButtonClick(QObject* Sender);
  qint64 SaveQSO();
  void SetEditMode(bool Value);
  // Stores the call with its name, QTH, via, state, county and locator in
  // the internal callbook (Alt+Enter).
  void AddCallDataToInternalCallbookButtonClick();
  bool EditMode() const { return FEditMode; }
  qint64 EditKey() const { return FEditKey; }

  // ---- Keys, radio and timers
  // The window's key handling; Key becomes 0 when the key was consumed.
  void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  // The window's character filter; Key becomes null when it is dropped.
  void FormKeyPress(QChar& Key);
  // Frequency, band, mode and CW speed of the active radio.
  void GlobalCatProc();
  void BandChangeProc();
  void ModeChangeProc();
  void SetCWSpeedLabel();
  // "Select band and mode" for both radios.
  void ShowBandModeSelect();
  QMenu* RadioMenu() const { return FRadioMenu; }
  // A back-end item of the radio menu ("Hamlib", "No Radio"), or null.
  QAction* RadioMenuItem(const QString& BackEnd) const;
  // Captions, checks and greying of the radio menu and the radio label's
  // text as the radio layer gives them (EntryRadioMenu); the lines are laid
  // out again.
  void SetRadioMenu();
  QMenu* FindMenu() const { return FFindMenu; }
  // The caption clock.
  void SetDateTimerTimer();
  void FormMouseWheelDown();
  void FormMouseWheelUp();
  // A check item of the popup menu by its name ("EnterSaveQSOMenu").
  QAction* CheckItem(const QString& Name) const;
  bool IsChecked(const QString& Name) const;
  void SetChecked(const QString& Name, bool Value);
  QMenu* PopupMenu() const { return FPopupMenu; }
  int StepFreq() const { return FStepFreq; }

  TEditQZ* CallEdit = nullptr;
  TEditQZ* NextCallEdit = nullptr;
  QToolButton* SaveButton = nullptr;
  QLabel* CallLabel = nullptr;
  QLabel* CallCaptionLabel = nullptr;
  QLabel* NextCallLabel = nullptr;
  QLabel* CountryLabel = nullptr;
  QLabel* AzDistLatLonLabel = nullptr;
  QLabel* WAZITUSunSetLabel = nullptr;
  QListWidget* CallsListBox = nullptr;
  QStatusBar* BottomPanel = nullptr;
  QLabel* BottomPanels[3] = {};
  QWidget* InfoPanel = nullptr;
  QWidget* FreqPanel = nullptr;
  QLabel* FreqCaptionLabel = nullptr;
  QLabel* FreqLabel = nullptr;
  QLabel* ModeCaptionLabel = nullptr;
  QLabel* ModeLabel = nullptr;
  QLabel* CWSpeedLabel = nullptr;
  QLabel* BandCaptionLabel = nullptr;
  QLabel* BandLabel = nullptr;
  QTimer SetDateTimer;
  QWidget* FramesPanel = nullptr;
  QWidget* CallLabelsPanel = nullptr;
  QWidget* ButtonPanel = nullptr;
  bool IsShowDropDownCall = true;
  bool P150C = false;
  // Check items that other windows and tests set directly, by their names;
  // they read and write the popup menu's item.
  class TCheckItemRef {
  public:
    TCheckItemRef(TQSOEntryForm* Form, const char* Name) : FForm(Form), FName(QLatin1String(Name)) {}
    TCheckItemRef& operator=(bool Value)
    {
      FForm->SetChecked(FName, Value);
      return *this;
    }
    operator bool() const { return FForm->IsChecked(FName); }

  private:
    TQSOEntryForm* FForm;
    QString FName;
  };
  TCheckItemRef CheckStateCountyMenu{this, "CheckStateCountyMenu"};
  TCheckItemRef SetDateTimeQSOMenu{this, "SetDateTimeQSOMenu"};
  TCheckItemRef EnterSaveQSOMenu{this, "EnterSaveQSOMenu"};
  // The "Set Date/Time/Band/Mode" dialog; false on Cancel. Unset: no dialog
  // is available and the item is treated as unchecked.
  std::function<bool(TEntryDateTimeBandMode& Values)> ShowSetDateTimeDialog;
  // The next call of the calls queue when the call field empties, given the
  // call the field held before (empty: none). Unset: nothing is taken.
  std::function<QString(const QString& PreviousCall)> TakeQueuedCall;

signals:
  // The operator or a program changed the call (the active call's action
  // 1), at the active radio's receive frequency.
  void CallChanged(const QString& Call, quint64 FreqHz);
  // The call text changed in any way (the partial-call windows search it).
  void CallTextChanged(const QString& Call);
  // The entry became the window of the active call (action 0).
  void Activated();
  // The internal callbook changed (its window reloads when open).
  void CallBookChanged();
  // The call goes on the band map as a local spot.
  void LocalSpotRequested(const QString& Call, const QString& Mode, quint64 FreqHz);
  // The cluster window opens and adds the call to the favourite spots.
  void FavoriteSpotRequested(const QString& Call, quint64 FreqHz, const QString& Mode, const QString& Band);
  // The state and county window opens and shows the entry's call.
  void StateCountyStatisticRequested();

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  // A click or double click on the window's panels, labels and line
  // backgrounds clears the entry when the clear item asks for it.
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildLines(int Count);
  void BuildButtonPanel(QWidget* Parent);
  // The popup menu's commands by the key of their rows.
  std::map<QString, std::function<void()>> PopupCommands();
  // What the popup's check items change when ticked.
  void ConnectCheckItems();
  void BuildFindMenu(QMenu* Menu, bool WithEQSL);
  void ConnectFindItem(QAction* Item, const QString& Service);
  void BuildRadioMenu();
  void GrabFocusClick(bool On);
  void FontClick();
  void SetAllFontsClick();
  void ColorClick();
  void RestoreDefaults(const char* Suffix);
  void VisibleSecondFieldClick();
  void SetLineCountClick();
  void RestoreFieldBinding(TLineEditFrame* Frame, int Side);
  void ApplySetField(TEditQZ* Edit, QLabel* Label, const struct TSetFieldValues& Values);
  TLineEditFrame* FrameOf(const QWidget* Widget) const;
  std::vector<QLabel*> WindowLabels() const;
  std::vector<QWidget*> Panels() const;
  // Every label, field and panel whose font and colour the view keeps.
  std::vector<QWidget*> StyledComponents() const;
  QList<QPair<int, TEntryFieldBinding>> AllBindings() const;
  // Filters of the status bar's rotor panel and the frequency panel; true
  // when the event was consumed.
  bool RotorPanelEvent(QEvent* Event);
  bool FreqPanelEvent(QObject* Watched, QEvent* Event);
  void ApplyFieldHandlers(TEditQZ* Edit);
  void ResetEntry();
  void MoveFocus(bool Forward);
  std::vector<TEditQZ*> TabOrderList() const;
  const TEntryFieldBinding& BindingOf(const TEditQZ* Edit) const;
  TEntryFieldBinding* MutableBindingOf(const TEditQZ* Edit);
  TEntryFieldTexts EntryFieldTexts() const;
  bool RunChecks() const;
  qint64 InsertSave();
  qint64 EditSave();
  void LoadRecord();
  void MoveEditRecord(int Step);
  void SetFieldText(TEditQZ* Edit, const QString& Text);
  void ReadCheckItems();
  void WriteCheckItems();
  void BuildPopupMenu();
  void BuildFreqPanel(QWidget* Parent);
  void ApplyPanelVisibility();
  bool CallFieldCommand();
  // Runs a command of the key table; false when the key is left to the
  // field.
  bool RunKeyCommand(TEntryKeyCommand Command, QObject* Sender);
  void FieldKeyDown(TEditQZ* Edit, int& Key, Qt::KeyboardModifiers Shift);
  void CallEditKeyDown(int& Key);
  void CallsListKeyDown(int& Key);
  void TakeCallFromList();
  void ClearCall();
  void StartLookup(const QString& Call);
  TCWOperatingMode CWOperatingMode() const;
  void TuneBy(qint64 StepHz);
  // Field editors, by the field's log field.
  void FieldEnter(TEditQZ* Edit);
  void FieldExit(TEditQZ* Edit);
  void FieldDblClick(TEditQZ* Edit);
  void FieldChange(TEditQZ* Edit);
  void RSTEditKeyDown(TEditQZ* Edit, int& Key);
  void PickFromList(TEditQZ* Edit, const QStringList& Items);

  TLogDataModule& FModule;
  TQSOSave& FSave;
  TQZIniFile* FViewSettings;
  TEntryRadio* FRadio;
  std::vector<TLineEditFrame*> FLineEditFrames;
  QPointer<QWidget> FPopupComponent;
  QMenu* FRadioMenu = nullptr;
  QMenu* FFindMenu = nullptr;
  QTimer SearchInLocalBaseTimer;
  std::unique_ptr<TFindDataForCallThread> FQSOEntryDataThread;
  QMenu* FPopupMenu = nullptr;
  std::map<QString, QAction*> FCheckItems;
  int FStepFreq = 100;
  bool FAutoInsertData = true;
  bool FEditMode = false;
  qint64 FEditKey = -1;
  // True while the entry writes its own fields (no change handling then).
  bool FUpdating = false;
  bool FCallChangeAttached = false;
  // The call field's text at the last call change (for the calls queue).
  QString FPreviousCall;
};

// The open QSO entry window, or null.
TQSOEntryForm* QSOEntryForm();
// The entry's rotor panel shows the rotors anew, after they were loaded or
// freed; nothing without the window.
void ShowRotorState();

// The "Send E-mail" window over the main window, addressed to Address;
// nothing without main settings or a main window.
void OpenSendEMailWindow(const QString& Address);

// The program's connections of a new entry's signals.
using TConnectQSOEntry = void (*)(TQSOEntryForm& Entry);

// Registers "TQSOEntryForm" with the window registry. The functions give the
// log data module, the save of the log store and the view settings when the
// window is made (no window without a module and a save); Radio and Connect
// (either may be null) are handed to each window made. A window made there
// shows the "Set Date/Time/Band/Mode" dialog and takes its next call from
// the calls queue.
void RegisterQSOEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                          std::function<TQZIniFile*()> ViewSettingsOf, TEntryRadio* Radio = nullptr,
                          TConnectQSOEntry Connect = nullptr);
