// The QSO entry window's keys and field editors: the key table's commands,
// the walk through the fields, the call field and call list keys, and what
// entering, leaving, double-clicking and changing a bound field does.

#include "ui/gui/QSOEntryForm.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/TranslateKeyToLatin.h"
#include "contest/gui/ContestIDForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/UseExtPrograms.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "ui/QSOEntryFields.h"
#include "ui/QSOEntryKeys.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/DropDownListForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/StateCountyListForm.h"

#include <QApplication>
#include <QListWidget>

#include <algorithm>

// Takes the length, case and key filter from the log field the edit is bound to now, found through
// EditTag. After an edit is bound to another field this must run again, or the old field's limits
// stay in force.
void TQSOEntryForm::ApplyFieldHandlers(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  Edit->SetMaxLength(EntryFieldMaxLength(field));
  const bool filtered = EntryFieldTakesStateKeys(field);
  Edit->SetCharCase(EntryFieldIsUpperCase(field) ? ecUpperCase : ecNormal);
  // Every field's change goes through FieldChange, which acts by the field.
  Edit->OnChange = [this](TEditQZ* Sender) {
    if (!FUpdating) {
      FieldChange(Sender);
    }
  };
  // A field bound anew loses the key filter of its former log field.
  auto* filter = Edit->findChild<TLatinKeyFilter*>(QString(), Qt::FindDirectChildrenOnly);
  // Removing the filter only detaches it. The object stays a child of the edit and is found again
  // on the next call, where detaching it once more does nothing.
  if (filtered) {
    Edit->installEventFilter(TLatinKeyFilter::Install(Edit, lkmState));
  } else if (filter) {
    Edit->removeEventFilter(filter);
  }
}

// Treats the call field's text as a typed mode or frequency command. True means the text was used
// up as a command, so ekcEnter need not take it for a call; false leaves the text and the radio
// settings alone.
bool TQSOEntryForm::CallFieldCommand()
{
  const TEntryRadioState radio = ActiveEntryRadio();
  const TCallFieldCommand command = ParseCallFieldCommand(CallEdit->Text(), radio.RxFreqHz);
  if (command.Kind == cckNone) {
    return false;
  }
  if (command.Kind == cckMode) {
    SetEntryModeName(command.Mode, radio.RxFreqHz, FViewSettings);
  } else if (!SetEntryRxFreq(command.FreqHz, FViewSettings)) {
    // A refused frequency is replaced by 0 and still counts as handled: the call is cleared and
    // true is returned.
    SetEntryRxFreq(0, FViewSettings);
  }
  ClearCall();
  GlobalCatProc();
  return true;
}

void TQSOEntryForm::MoveFocus(bool Forward)
{
  const std::vector<TEditQZ*> list = TabOrderList();
  const auto focused = std::find(list.begin(), list.end(), focusWidget());
  const int count = int(list.size());
  // From outside the list, forward starts at the first field, backward at
  // the last.
  const int start = focused == list.end() ? (Forward ? count - 1 : 0) : int(focused - list.begin());
  // Runs up to count steps, so the last one comes back to the start and a lone tab stop keeps the
  // focus. An empty list does nothing.
  for (int step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, hence the added count. With 5 fields,
    // start 1 and three steps back, 1 - 3 = -2, then -2 + 5 = 3. Backward from outside the list,
    // start 0 gives -1 and so index 4, the last field.
    TEditQZ* edit = list[size_t(((start + (Forward ? step : -step)) % count + count) % count)];
    const bool tabStop = edit == CallEdit || BindingOf(edit).TabStop;
    if (tabStop && edit->isVisibleTo(this)) {
      edit->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

// Key is passed by reference, and 0 marks it as used up. While the call list has the focus nothing
// is handled here, so Enter and Escape reach CallsListKeyDown instead of saving or clearing the
// entry.
void TQSOEntryForm::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
  if (CallsListBox->isVisible() && CallsListBox->hasFocus()) {
    return;
  }
  // The rewrite comes before both lookups, so they see Tab. If neither takes it, the caller also
  // gets Tab back, not Space.
  if (Key == Qt::Key_Space && IsChecked("SpaceNextFieldMenu")) {
    Key = Qt::Key_Tab;
  }
  // Main hot keys go first: when one matches, the entry window's own command for that key is not
  // run.
  if (MainHotKeyOfKey(Key, Shift) || RunKeyCommand(EntryKeyCommand(Key, Shift), Sender)) {
    Key = 0;
  }
}

// True tells FormKeyDown to swallow the key; false leaves it for the field's own handling. Sender
// need not be an edit, so edit may be null.
bool TQSOEntryForm::RunKeyCommand(TEntryKeyCommand Command, QObject* Sender)
{
  auto* edit = dynamic_cast<TEditQZ*>(Sender);
  switch (Command) {
    case ekcFocusCallsQueue:
      // The key is swallowed even when no queue window is visible.
      if (TCallsQueueForm* queue = CallsQueueForm(); queue && queue->isVisible()) {
        queue->activateWindow();
        queue->setFocus();
      }
      return true;
    case ekcNextField:
    case ekcPreviousField:
      MoveFocus(Command == ekcNextField);
      return true;
    case ekcAddToCallBook:
      AddCallDataToInternalCallbookButtonClick();
      return true;
    case ekcSave:
      SaveQSO();
      return true;
    case ekcSaveAndClose:
      // A negative result from SaveQSO keeps the window open, so the entered data is not lost with
      // it.
      if (SaveQSO() >= 0) {
        close();
      }
      return true;
    case ekcEnter:
      // A command typed in the call field is tried before saving, so that it is not logged as a
      // call. If handling it moved the focus elsewhere, Enter goes on to the save-or-move choice
      // below.
      if (Sender == CallEdit && CallFieldCommand() && focusWidget() == CallEdit) {
        return true;
      }
      if (IsChecked("EnterSaveQSOMenu") && !CallEdit->Text().isEmpty()) {
        SaveQSO();
      } else {
        MoveFocus(true);
      }
      return true;
    case ekcArrowUp:
    case ekcArrowDown:
      // A report field steps its report, and the call field moves into a
      // shown call list.
      if ((edit && IsEntryReportField(EditTag(edit)) && edit != CallEdit && IsChecked("ChangeRSTbyUPDOWNkeysMenu")) ||
          CallsListBox->isVisible()) {
        // The key stays set for FieldKeyDown, which leads to RSTEditKeyDown or CallEditKeyDown.
        // While the call list is shown, the arrows do not walk the fields from any edit.
        return false;
      }
      MoveFocus(Command == ekcArrowDown);
      return true;
    case ekcClearCall:
      ClearCall();
      return true;
    case ekcGraveClear: {
      const TQZIniFile* main = FModule.MainSettings();
      // Unlike ekcClearCall, this key can be switched off, and then it stays an ordinary key.
      // Without main settings, or without the entry in them, it clears.
      if (main && !main->ReadBool(QStringLiteral("HotKeys"), QStringLiteral("TildaClearQSOEntry"), true)) {
        return false;
      }
      ClearCall();
      return true;
    }
    case ekcNextRecordOrSelectAll:
      // In edit mode the key moves to the next record; otherwise it selects the text of the
      // sending edit, if there is one.
      if (FEditMode) {
        MoveEditRecord(1);
      } else if (edit) {
        edit->SelectAll();
      }
      return true;
    case ekcEditModeOrPreviousRecord:
      // The first press only enters edit mode; later presses step back one record each.
      FEditMode ? MoveEditRecord(-1) : SetEditMode(true);
      return true;
    case ekcLeaveEditMode:
      // Outside edit mode the key is passed on, so it keeps its other uses.
      if (!FEditMode) {
        return false;
      }
      SetEditMode(false);
      return true;
    case ekcToggleAutoInsert:
      SetAutoInsertData(!FAutoInsertData);
      return true;
    case ekcLocalSpot:
      emit LocalSpotRequested(CallEdit->Text(), ActiveEntryRadio().Mode, ActiveEntryRadio().RxFreqHz);
      return true;
    case ekcStateCountyStatistic:
      emit StateCountyStatisticRequested();
      return true;
    case ekcNone:
      break;
  }
  return false;
}

void TQSOEntryForm::FormKeyPress(QChar& Key)
{
  if (CallsListBox->isVisible() && CallsListBox->hasFocus()) {
    return;
  }
  // A null character tells the caller that the typed one was dropped. This handles characters,
  // while FormKeyDown handles keys.
  if (DropEntryCharacter(Key, CWOperatingMode(), IsChecked("SpaceNextFieldMenu"))) {
    Key = QChar();
  }
}

void TQSOEntryForm::FieldKeyDown(TEditQZ* Edit, int& Key, Qt::KeyboardModifiers Shift)
{
  if (Edit == CallEdit) {
    CallEditKeyDown(Key);
    return;
  }
  if (Edit == NextCallEdit) {
    if (Key == Qt::Key_Space) {
      // Space switches between the two call fields; CallEditKeyDown does the way there. The caret
      // is set after the focus because FieldEnter selects the whole text, and the next typed
      // letter would then replace the call.
      CallEdit->setFocus();
      CallEdit->SetSelStart(int(CallEdit->Text().size()));
      Key = 0;
    }
    return;
  }
  const int field = EditTag(Edit);
  if (IsEntryReportField(field)) {
    RSTEditKeyDown(Edit, Key);
  } else if (field == GetFieldTagIndex(QStringLiteral("PropagationMode")) &&
             (Key == Qt::Key_PageDown || (Key == Qt::Key_Down && Shift.testFlag(Qt::ControlModifier)))) {
    // Page Down or Ctrl+Down opens the list. Plain Down is left out because it walks the fields.
    PickFromList(Edit, PropagationModes());
    Key = 0;
  }
}

void TQSOEntryForm::CallEditKeyDown(int& Key)
{
  switch (Key) {
    case Qt::Key_Escape:
      // Key is not cleared here, so Escape is still passed on after hiding the list.
      CallsListBox->hide();
      break;
    case Qt::Key_Space:
      if (NextCallEdit->isVisibleTo(this)) {
        NextCallEdit->setFocus();
        NextCallEdit->SetSelStart(int(NextCallEdit->Text().size()));
      }
      // Cleared even when the next-call field is hidden, so no space gets into the call.
      Key = 0;
      break;
    case Qt::Key_PageDown:
      // Runs the timer's handler directly instead of waiting for the timer.
      SearchInLocalBaseTimerTimer();
      Key = 0;
      break;
    case Qt::Key_Down:
      if (CallsListBox->isVisible()) {
        CallsListBox->setFocus();
        // An empty list gets row -1, which means no current item in Qt.
        CallsListBox->setCurrentRow(CallsListBox->count() > 0 ? 0 : -1);
        Key = 0;
      }
      break;
    default:
      break;
  }
}

// Return and Escape are used up here; other keys stay with the list widget, so its own arrow
// navigation works.
void TQSOEntryForm::CallsListKeyDown(int& Key)
{
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    TakeCallFromList();
    Key = 0;
  } else if (Key == Qt::Key_Escape) {
    CallsListBox->hide();
    CallEdit->setFocus();
    Key = 0;
  }
}

void TQSOEntryForm::FieldEnter(TEditQZ* Edit)
{
  // All of it, reports too: a whole report typed over the strength digit
  // alone would read "55899".
  if (!Edit->Text().isEmpty()) {
    Edit->SelectAll();
  }
}

void TQSOEntryForm::FieldExit(TEditQZ* Edit)
{
  // Only a move to another place of this window leaves the field: not the
  // window losing the focus to another window or to a message box.
  const QWidget* next = QApplication::focusWidget();
  if (next == nullptr || next == Edit || next->window() != window()) {
    return;
  }
  const int field = EditTag(Edit);
  if ((field == efIOTA || field == efMyIOTA) && !IsValidIOTAReference(Edit->Text())) {
    // This only warns: the text stays as typed and the focus is not pulled back.
    MSG(Edit->Text() + " is an invalid IOTA number" + "\r\n" + "Valid IOTA number as EU-123",
        QStringLiteral("Invalid IOTA"), mbOK | mbIconError);
  }
}

void TQSOEntryForm::PickFromList(TEditQZ* Edit, const QStringList& Items)
{
  // The field's rectangle is given in screen coordinates: an edit of 80 by 20 whose corner is at
  // 300, 400 on the screen gives exactly that place and size.
  const QRect field(Edit->mapToGlobal(QPoint(0, 0)), Edit->size());
  QString result;
  ShowDropDownList(field, 100, Edit->Text(), &Items, result);
  Edit->SetText(result);
}

void TQSOEntryForm::FieldDblClick(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  switch (EntryFieldDblClickAction(field)) {
    case edaPickIOTA: {
      QStringList references;
      GetIOTAListForCall(CallEdit->Text(), references);
      PickFromList(Edit, references);
      break;
    }
    case edaPickStateCounty: {
      TCountryData country;
      // The country is looked up for today's date, and its main prefix decides which country's
      // codes are offered.
      GetCountryDataForCall(CallEdit->Text().toUpper(), TodayDayNumber(), country);
      QString code = Edit->Text();
      // The state is passed for a county choice too. The code starts as the field's own text, so
      // if the window leaves it unchanged the same text is written back.
      SelectStateCountyCode(country.MainPref, GetTextFromEditForLogField(efState), code,
                            field == efState ? sckState : sckCounty);
      Edit->SetText(code);
      break;
    }
    case edaSelectContest: {
      QString contest;
      if (SelectContestID(ProgramFolderPath(), this, contest)) {
        Edit->SetText(contest);
      }
      break;
    }
    case edaPickPropagationMode:
      PickFromList(Edit, PropagationModes());
      break;
    case edaSendEMail:
      OpenSendEMailWindow(Edit->Text());
      break;
    case edaLastValue:
      if (Edit != NextCallEdit) {
        // An empty answer leaves the field as it is, so a double click does not wipe typed text
        // when no earlier value is found.
        if (const QString value = TQSOEntrySaver(FModule, FSave).LastFieldValue(CallEdit->Text(), field);
            !value.isEmpty()) {
          Edit->SetText(value);
        }
      }
      break;
    case edaNone:
      break;
  }
}

// Order matters: the text is capitalised first, so the decoder program and the IOTA lookup get the
// final spelling. Without main settings the QTH setting counts as on.
void TQSOEntryForm::FieldChange(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  const TQZIniFile* main = FModule.MainSettings();
  const bool qthUpper = !main || main->ReadBool(QStringLiteral("Language"), QStringLiteral("QTHUpperLetter"), true);
  if (EntryFieldIsCapitalised(field, qthUpper)) {
    const QString capitalised = CapitalizeNameText(Edit->Text());
    // The text is written only when it differs, which avoids needless change handling. The caret
    // is put back afterwards so that typing in the middle of a name goes on at the same place.
    if (capitalised != Edit->Text()) {
      const int caret = Edit->SelStart();
      SetFieldText(Edit, capitalised);
      Edit->SetSelStart(caret);
    }
  }
  if (const QString decoder = EntryDecoderFieldName(field); !decoder.isEmpty()) {
    SendFieldToExtProg(decoder, Edit->Text());
  }
  if (field == efIOTA || field == efMyIOTA) {
    const QString text = Edit->Text();
    const bool valid = !text.isEmpty() && IsValidIOTAReference(text);
    QString description;
    if (valid && DataBaseModule()) {
      description = DataBaseModule()->GetIOTADescription(text);
    }
    // Set in every case, so an empty or invalid reference, or a missing database, removes the
    // former description.
    Edit->setToolTip(description);
  }
  if (field == efWWLoc || field == efMyLocator) {
    InfoLabelsCaption();
  }
}

void TQSOEntryForm::RSTEditKeyDown(TEditQZ* Edit, int& Key)
{
  // With the option off the key is left untouched, matching the check in RunKeyCommand that lets
  // the arrows walk the fields instead.
  if (!IsChecked("ChangeRSTbyUPDOWNkeysMenu") || (Key != Qt::Key_Up && Key != Qt::Key_Down)) {
    return;
  }
  Edit->SetText(StepReport(Edit->Text(), Key == Qt::Key_Up));
  Edit->SetSelStart(int(Edit->Text().size()));
  // Cleared so that the edit does not also act on the arrow key.
  Key = 0;
}
