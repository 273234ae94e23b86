#include "app/CallbookHooks.h"
#include "app/TimersRegistration.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/TimersUnit.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/EditQZ.h"
#include "logstore/FieldTags.h"
#include "logstore/StateCounty.h"
#include "online/HamQTH.h"
#include "online/QRZcom.h"
#include "online/QRZru.h"
#include "online/ServiceUsers.h"
#include "online/eQSLSearch.h"
#include "online/gui/CallbookMemoForm.h"
#include "online/gui/DownloadServiceUsersForm.h"
#include "online/gui/HamQTHForm.h"
#include "online/gui/QRZCOMForm.h"
#include "online/gui/QRZRUForm.h"
#include "online/gui/eQSLSearchForm.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/EditQSLInfoForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/QSOPictureForms.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <tuple>
#include <vector>

bool TProgramCallbookEntry::EntryCall(QString& Call, bool& Portable)
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr || entry->CallEdit == nullptr) {
    return false;
  }
  Call = entry->CallEdit->Text();
  Portable = entry->IsPortableCall();
  return true;
}

void TProgramCallbookEntry::SetEntryField(int Field, const QString& Value, bool OnlyIfEmpty)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetTextForEditForLogField(Field, Value, OnlyIfEmpty, false);
  }
}

// The fields the entry shows, past the call and the date, by their tags.
QList<QPair<int, QString>> TProgramCallbookEntry::VisibleEntryFields()
{
  QList<QPair<int, QString>> fields;
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr) {
    return fields;
  }
  QStringList names;
  entry->GetVisibleLogFields(names);
  for (const QString& name : names) {
    for (int index = 0; index < FieldTagCount; ++index) {
      if (GetFieldTagName(index) == name && index > 1) {
        fields << qMakePair(index, name);
        break;
      }
    }
  }
  return fields;
}

bool TProgramCallbookEntry::ContestOpen()
{
  return IsTopLevelFormOpen(QStringLiteral("ContestForm"));
}

bool TProgramCallbookEntry::EditorCall(QString& Call)
{
  TQSOManuallyEntryForm* editor = QSOManuallyEntryForm();
  if (editor == nullptr) {
    return false;
  }
  Call = editor->Editor.FieldText(QStringLiteral("Call"));
  return true;
}

void TProgramCallbookEntry::SetEditorFieldIfEmpty(const QString& FieldName, const QString& Value)
{
  TQSOManuallyEntryForm* editor = QSOManuallyEntryForm();
  if (editor != nullptr && editor->Editor.FieldText(FieldName).isEmpty()) {
    editor->Editor.Edit();
    editor->Editor.SetFieldText(FieldName, Value);
  }
}

void TProgramOnlineWindowHost::InstallCallKeyFilter(QLineEdit& Edit)
{
  TLatinKeyFilter::Install(&Edit, lkmCall);
}

bool TProgramOnlineWindowHost::MainFormKeyDown(QObject* Sender, QKeyEvent& Event)
{
  const bool taken = FormKeyDown(Sender, Event);
  Event.setAccepted(taken);
  return taken;
}

bool TProgramOnlineWindowHost::ShowFormNoFocus(const QString& Name)
{
  TMainForm* form = RunningMainForm();
  if (form == nullptr) {
    return false;
  }
  form->CreateAndShowForm(form->FormVariable(Name), Name, caNone, fcpTranslate | fcpCaptionPanel | fcpNoFocus);
  return true;
}

void TProgramOnlineWindowHost::ShowRealSize(const QImage& Picture, const QRect& Bounds, bool Shrink,
                                            const QString& SaveFile)
{
  auto* viewer = new TViewPictureForm(Picture, Shrink, RunningMainForm());
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->setAttribute(Qt::WA_ShowWithoutActivating);
  viewer->setWindowFlag(Qt::WindowStaysOnTopHint);
  viewer->SaveFolder = QFileInfo(SaveFile).path();
  viewer->SaveFileName = QFileInfo(SaveFile).fileName();
  viewer->setGeometry(Bounds);
  viewer->show();
}

bool& TProgramOnlineWindowHost::RealSizeClosedByOperator()
{
  return ViewPictureClosedByOperator();
}

const TStatistic* TProgramOnlineWindowHost::CountryStatistic()
{
  return ::CountryStatistic();
}

TLogDataModule* TProgramOnlineWindowHost::LogModule()
{
  return ModuleOfMainForm();
}

namespace {

// The callbook windows' side of the running program, for the whole run.
struct TCallbookWindows {
  TProgramOnlineWindowHost Host;
  TQRZCOMFormPeer QRZcom{Host};
  TQRZRUFormPeer QRZru{Host};
  THamQTHFormPeer HamQTH{Host};
  TeQSLSearchFormPeer eQSL{Host};
};

TCallbookWindows& Windows()
{
  static TCallbookWindows windows;
  return windows;
}

// The four online callbooks as the timers and the manual editor ask them:
// the service's identifier for the timers, its name in CallBook/InetQueue
// (the settings dialog writes the display names), its login section (none
// for eQSL), its item in the manual editor's look-up menu, its blocking
// look-up and its thread.
struct TOnlineCallbook {
  const QString& Id;
  const QString& Name;
  const char* LoginSection;
  QAction* TQSOManuallyEntryForm::*EditorItem;
  bool (*Find)(const QString& Login, const QString& Password, const QString& Call, TCallbookValues& Values);
  std::unique_ptr<TThread> (*Thread)(const QString& Login, bool ShowError, const QString& Call,
                                     const QString& Password);
};

const TOnlineCallbook cOnlineCallbooks[] = {
    {cInetServiceQRZCOM, cQRZcomDisplayName, "QRZCOM", &TQSOManuallyEntryForm::QRZCOMMenu, FindCallDataInQRZcom,
     [](const QString& L, bool E, const QString& C, const QString& P) {
       return Windows().QRZcom.NewLookup(L, E, C, P);
     }},
    {cInetServiceQRZRU, cQRZruDisplayName, "QRZRU", &TQSOManuallyEntryForm::QRZRUMenu, FindCallDataInQRZru,
     [](const QString& L, bool E, const QString& C, const QString& P) {
       return Windows().QRZru.NewLookup(L, E, C, P);
     }},
    {cInetServiceHamQTH, cInetServiceHamQTH, "HamQTH", &TQSOManuallyEntryForm::HamQTHMenu, FindCallDataInHamQTH,
     [](const QString& L, bool E, const QString& C, const QString& P) {
       return Windows().HamQTH.NewLookup(L, E, C, P);
     }},
    {cInetServiceEQSL, cInetServiceEQSL, nullptr, &TQSOManuallyEntryForm::eQSLMenu,
     [](const QString&, const QString&, const QString& C, TCallbookValues& V) { return FindCallDataIneQSL(C, V); },
     [](const QString&, bool E, const QString& C, const QString&) { return Windows().eQSL.NewLookup(C, E); }},
};

const TOnlineCallbook* OnlineCallbook(const std::function<bool(const TOnlineCallbook&)>& Match)
{
  for (const TOnlineCallbook& service : cOnlineCallbooks) {
    if (Match(service)) {
      return &service;
    }
  }
  return nullptr;
}

// The service's login; false (after ReadCallbookLogin's message) when it is
// incomplete. eQSL needs none.
bool ServiceLogin(const TOnlineCallbook& Service, QString& Login, QString& Password)
{
  return Service.LoginSection == nullptr || ReadCallbookLogin(QLatin1String(Service.LoginSection), Login, Password);
}

// The services the manual editor asks: those checked in its look-up menu,
// in the CallBook/InetQueue order.
std::vector<const TOnlineCallbook*> ManualEditorServices(const TQSOManuallyEntryForm& Form)
{
  const TQZIniFile* ini = MainIniFile();
  QStringList order;
  const QStringList defaultOrder = {cQRZcomDisplayName, cQRZruDisplayName, cInetServiceHamQTH, cInetServiceEQSL};
  if (ini != nullptr) {
    ini->ReadClearList(QStringLiteral("CallBook"), QStringLiteral("InetQueue"), order, &defaultOrder, true);
  } else {
    order = defaultOrder;
  }
  std::vector<const TOnlineCallbook*> services;
  for (const QString& name : order) {
    const TOnlineCallbook* service = OnlineCallbook([&name](const TOnlineCallbook& S) {
      return S.Name.compare(name, Qt::CaseInsensitive) == 0 || S.Id.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (service != nullptr && (Form.*service->EditorItem)->isChecked() &&
        std::find(services.begin(), services.end(), service) == services.end()) {
      services.push_back(service);
    }
  }
  return services;
}

// Writes a look-up's values into the editor's empty fields (any field with
// CallBook/ReplaceInfo); a portable call gets no location.
void FillManualEditor(TQSOManuallyEntryForm& Form, const TCallbookValues& Values)
{
  const TQZIniFile* ini = MainIniFile();
  const bool replace =
      ini != nullptr && ini->ReadBool(QStringLiteral("CallBook"), QStringLiteral("ReplaceInfo"), false);
  const bool location = !Form.IsPortableCall();
  const std::tuple<const char*, const QString&, bool> fields[] = {
      {"Name", Values.Name, false},  {"Via", Values.Via, false},    {"EMail", Values.EMail, false},
      {"QTH", Values.QTH, true},     {"State", Values.State, true}, {"County", Values.County, true},
      {"WWLoc", Values.WWLoc, true}, {"IOTA", Values.IOTA, true},
  };
  Form.Editor.Edit();
  for (const auto& [name, value, isLocation] : fields) {
    const QString field = QLatin1String(name);
    if (!value.isEmpty() && (location || !isLocation) && (replace || Form.Editor.FieldText(field).isEmpty())) {
      Form.Editor.SetFieldText(field, value);
    }
  }
}

// The manual editor's internet look-up: each service's values in turn.
void LookUpForManualEditor(TQSOManuallyEntryForm& Form)
{
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  for (const TOnlineCallbook* service : ManualEditorServices(Form)) {
    QString login, password;
    TCallbookValues values;
    if (ServiceLogin(*service, login, password) &&
        service->Find(login, password, Form.Editor.FieldText(QStringLiteral("Call")), values)) {
      FillManualEditor(Form, values);
    }
  }
  HideWaitForm();
}

}  // namespace

void RegisterCallbookHooks()
{
  TCallbookWindows& windows = Windows();
  RegisterQRZCOMForm(windows.QRZcom);
  RegisterQRZRUForm(windows.QRZru);
  RegisterHamQTHForm(windows.HamQTH);
  RegistereQSLSearchForm(windows.eQSL);
  RegisterDownloadServiceUsersForm();
  RegisterEditQSLInfoForm([] { return RunningMainForm() ? RunningMainForm()->LogDataModule() : nullptr; },
                          [] { return RunningMainForm() ? RunningMainForm()->QSOSave() : nullptr; });
  ManualEditorInternetLookUp() = LookUpForManualEditor;
}

std::unique_ptr<TThread> NewCallbookLookUp(const QString& Service, const QString& Call, bool ShowError)
{
  const TOnlineCallbook* service = OnlineCallbook([&](const TOnlineCallbook& S) { return S.Id == Service; });
  QString login, password;
  if (service == nullptr || !ServiceLogin(*service, login, password)) {
    return nullptr;
  }
  return service->Thread(login, ShowError, Call, password);
}

void ClearCallbookWindows()
{
  ShowLookupResult(QRZRUForm(), false, QString());
  ShowLookupResult(QRZCOMForm(), false, QString());
  ShowLookupResult(HamQTHForm(), false, QString());
  ShowLookupResult(eQSLSearchForm(), false, QString());
}

void FindServiceUser(const QString& Call)
{
  if (TDownloadServiceUsersForm* form = DownloadServiceUsersForm()) {
    form->FindUser(Call);
  }
}
