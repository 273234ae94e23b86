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
#include "online/OnlineCallbooks.h"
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

// A look-up thread of the service, made through its window's peer.
std::unique_ptr<TThread> NewLookupThread(const TOnlineCallbook& Service, const QString& Login, bool ShowError,
                                         const QString& Call, const QString& Password)
{
  TCallbookWindows& windows = Windows();
  if (Service.Id == cInetServiceQRZCOM) {
    return windows.QRZcom.NewLookup(Login, ShowError, Call, Password);
  }
  if (Service.Id == cInetServiceQRZRU) {
    return windows.QRZru.NewLookup(Login, ShowError, Call, Password);
  }
  if (Service.Id == cInetServiceHamQTH) {
    return windows.HamQTH.NewLookup(Login, ShowError, Call, Password);
  }
  return windows.eQSL.NewLookup(Call, ShowError);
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
  RegisterEditQSLInfoForm(ModuleOfMainForm, [] { return RunningMainForm() ? RunningMainForm()->QSOSave() : nullptr; });
}

std::unique_ptr<TThread> NewCallbookLookUp(const QString& Service, const QString& Call, bool ShowError)
{
  const TOnlineCallbook* service = OnlineCallbookNamed(Service);
  QString login, password;
  if (service == nullptr || !OnlineCallbookLogin(*service, login, password)) {
    return nullptr;
  }
  return NewLookupThread(*service, login, ShowError, Call, password);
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
