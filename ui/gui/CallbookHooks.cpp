/*
 * Fills the function hooks through which the callbook code reads and writes the QSO entry and the
 * manual QSO editor, strips calls and opens windows. The hooks for the entry and the editor look
 * their window up at the moment they are called, so a closed window gives a false result or no
 * action. For the timers' look-up and the fill command the handlers set earlier are copied and
 * wrapped, and requests for other services pass on to them. RegisterCallbookHooks installs
 * everything, and because the copies are taken at that moment, a handler that is to be kept must
 * be set before it runs.
 */
#include "ui/gui/CallbookHooks.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/EditQZ.h"
#include "online/QRZcom.h"
#include "online/gui/QRZCOMForm.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "ui/TranslateKeyToLatin.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/QSOPictureForms.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <tuple>

namespace {

// The settings section of the login, shared by the timers' look-up, the fill command and the
// manual editor's look-up.
const QString cQRZcomSection = QStringLiteral("QRZCOM");

void ConnectCalls()
{
  TCallbookCallHooks& hooks = CallbookCallHooks();
  hooks.HomeCall = [](const QString& Call) {
    TCountryData data;
    GetCountryDataForCall(Call, TodayDayNumber(), data);
    return data.HomeCall;
  };
  hooks.RemoveSuffixes = [](const QString& Call) {
    // RemoveCallSuffixes edits its argument in place, so it gets a copy and the caller's call
    // stays whole.
    QString call = Call;
    RemoveCallSuffixes(call);
    return call;
  };
}

void ConnectEntries()
{
  TCallbookEntryHooks& hooks = CallbookEntryHooks();
  // On false neither Call nor Portable has been written, so the caller must not read them as
  // results.
  hooks.EntryCall = [](QString& Call, bool& Portable) {
    TQSOEntryForm* entry = QSOEntryForm();
    if (entry == nullptr || entry->CallEdit == nullptr) {
      return false;
    }
    Call = entry->CallEdit->Text();
    Portable = entry->IsPortableCall();
    return true;
  };
  hooks.SetEntryField = [](int Field, const QString& Value, bool OnlyIfEmpty) {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SetTextForEditForLogField(Field, Value, OnlyIfEmpty, false);
    }
  };
  hooks.ContestOpen = [] {
    // The timers' hook is tested first because calling an empty std::function throws. Both are
    // looked up at each call, so IsFormOpen may also be set after this registration.
    return TimersHooks().IsFormOpen && TimersHooks().IsFormOpen(QStringLiteral("ContestForm"));
  };
  hooks.EditorCall = [](QString& Call) {
    TQSOManuallyEntryForm* editor = QSOManuallyEntryForm();
    if (editor == nullptr) {
      return false;
    }
    Call = editor->Editor.FieldText(QStringLiteral("Call"));
    return true;
  };
  hooks.SetEditorFieldIfEmpty = [](const QString& FieldName, const QString& Value) {
    TQSOManuallyEntryForm* editor = QSOManuallyEntryForm();
    // The field is checked before Edit, so an editor whose field is already filled is not switched
    // to editing for nothing.
    if (editor != nullptr && editor->Editor.FieldText(FieldName).isEmpty()) {
      editor->Editor.Edit();
      editor->Editor.SetFieldText(FieldName, Value);
    }
  };
}

void ConnectWindows()
{
  TCallbookWindowHooks& hooks = CallbookWindowHooks();
  hooks.InstallCallKeyFilter = [](QLineEdit* Edit) { TLatinKeyFilter::Install(Edit, lkmCall); };
  // The event's accepted flag takes over the result of FormKeyDown, so an unhandled key is left
  // ignored and can travel on to the parent widget.
  hooks.MainFormKeyDown = [](QObject* Sender, QKeyEvent* Event) { Event->setAccepted(FormKeyDown(Sender, *Event)); };
  hooks.ShowFormNoFocus = [](const QString& Name) {
    TMainForm* form = RunningMainForm();
    // False tells the caller that there is no main form to open the window through; true means
    // only that the main form was asked to show it.
    if (form == nullptr) {
      return false;
    }
    form->CreateAndShowForm(form->FormVariable(Name), Name, caNone, fcpTranslate | fcpCaptionPanel | fcpNoFocus);
    return true;
  };
  hooks.ShowRealSize = [](const QImage& Picture, const QRect& Bounds, bool Shrink, const QString& SaveFile) {
    // No pointer to the viewer is kept: WA_DeleteOnClose frees it when it closes. The attributes
    // and the window flag are set before show, since changing flags on a visible window hides it.
    auto* viewer = new TViewPictureForm(Picture, Shrink, RunningMainForm());
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setAttribute(Qt::WA_ShowWithoutActivating);
    viewer->setWindowFlag(Qt::WindowStaysOnTopHint);
    // SaveFile is split in two: "pics/a.jpg" gives the folder "pics" and the file name "a.jpg".
    viewer->SaveFolder = QFileInfo(SaveFile).path();
    viewer->SaveFileName = QFileInfo(SaveFile).fileName();
    viewer->setGeometry(Bounds);
    viewer->show();
  };
  // The written return type hands out the flag itself, so callers can also reset it; a deduced
  // type would drop the reference.
  hooks.RealSizeClosedByOperator = []() -> bool& { return ViewPictureClosedByOperator(); };
}

// The QRZ XML callbook in the timers' internet look-up, the other services
// as registered before.
void ConnectTimers()
{
  TTimersHooks& hooks = TimersHooks();
  // A copy of the earlier handler, taken before the hook is overwritten. The lambda must hold this
  // copy, because reading the hook again inside it would call itself without end.
  auto createBefore = hooks.CreateRequestThread;
  hooks.CreateRequestThread = [createBefore](const QString& Service, const QString& Call,
                                             bool ShowError) -> std::unique_ptr<TThread> {
    if (Service != cInetServiceQRZCOM) {
      return createBefore ? createBefore(Service, Call, ShowError) : nullptr;
    }
    QString login, password;
    // Without a login no thread is made, and the null result tells the caller that there is
    // nothing to wait for.
    if (!ReadCallbookLogin(cQRZcomSection, login, password)) {
      return nullptr;
    }
    return std::make_unique<TGetCallDataFromQRZcomThread>(login, ShowError, Call, password);
  };
  auto clearBefore = hooks.ClearCallbookWindows;
  hooks.ClearCallbookWindows = [clearBefore] {
    if (clearBefore) {
      clearBefore();
    }
    ShowLookupResult(QRZCOMForm(), false, QString());
  };
}

// Service 0 of the export fill command and the hot keys is the QRZ XML
// callbook.
void ConnectFillCommand()
{
  // A reference, so that the assignment below replaces the hook itself, while "before" is a copy
  // that keeps the old handler callable.
  auto& find = MainCommandHooks().FindCallDataOnline;
  auto before = find;
  find = [before](int Service, const QString& Call, TCallbookFields& Fields) {
    if (Service != 0) {
      return before ? before(Service, Call, Fields) : false;
    }
    QString login, password;
    TCallbookValues values;
    // The login is read first, and without one the callbook is not asked. On either failure Fields
    // stays as the caller passed it.
    if (!ReadCallbookLogin(cQRZcomSection, login, password) || !FindCallDataInQRZcom(login, password, Call, values)) {
      return false;
    }
    // Replaces the whole list, and values the callbook left empty are included as empty strings.
    Fields = {{QStringLiteral("Name"), values.Name},     {QStringLiteral("QTH"), values.QTH},
              {QStringLiteral("Via"), values.Via},       {QStringLiteral("State"), values.State},
              {QStringLiteral("County"), values.County}, {QStringLiteral("WWLoc"), values.WWLoc},
              {QStringLiteral("EMail"), values.EMail}};
    return true;
  };
}

// The manual editor's internet look-up: the QRZ XML callbook's values go
// into the editor's empty fields (any field with CallBook/ReplaceInfo);
// a portable call gets no location.
void LookUpForManualEditor(TQSOManuallyEntryForm& Form)
{
  QString login, password;
  // Checked before the wait window opens, so this early return has no window to close again.
  if (!ReadCallbookLogin(cQRZcomSection, login, password)) {
    return;
  }
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  TCallbookValues values;
  const bool found = FindCallDataInQRZcom(login, password, Form.Editor.FieldText(QStringLiteral("Call")), values);
  HideWaitForm();
  if (!found) {
    return;
  }
  const TQZIniFile* ini = MainIniFile();
  const bool replace =
      ini != nullptr && ini->ReadBool(QStringLiteral("CallBook"), QStringLiteral("ReplaceInfo"), false);
  const bool location = !Form.IsPortableCall();
  // The flag marks location fields. The tuples hold references into values, which must therefore
  // outlive the loop.
  const std::tuple<const char*, const QString&, bool> fields[] = {
      {"Name", values.Name, false},  {"Via", values.Via, false},    {"EMail", values.EMail, false},
      {"QTH", values.QTH, true},     {"State", values.State, true}, {"County", values.County, true},
      {"WWLoc", values.WWLoc, true},
  };
  Form.Editor.Edit();
  for (const auto& [name, value, isLocation] : fields) {
    const QString field = QLatin1String(name);
    // Three conditions must hold. For a portable call with a found name and QTH, the name goes
    // into an empty Name field, while QTH is skipped even when replacing is on. An empty value
    // never wipes a field.
    if (!value.isEmpty() && (location || !isLocation) && (replace || Form.Editor.FieldText(field).isEmpty())) {
      Form.Editor.SetFieldText(field, value);
    }
  }
}

}  // namespace

void RegisterCallbookHooks()
{
  RegisterQRZCOMForm();
  ConnectCalls();
  ConnectEntries();
  ConnectWindows();
  ConnectTimers();
  ConnectFillCommand();
  ManualEditorInternetLookUp() = LookUpForManualEditor;
}
