#include "app/SetupDialogCommand.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/WaitForm.h"
#include "app/SpotHooks.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSOSave.h"
#include "online/OfflineCallbooks.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "station/LogCat.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/SetupForm.h"
#include "ui/gui/SystemHotKeys.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

const QString ReloadQuestion = QStringLiteral("For changes to take effect need reload log!");
const QString ManualReloadMessage = QStringLiteral("For changes to take effect need MANUALLY reload log!");

// The skin mode the program runs with: read once, before any dialog could
// have changed it.
int StartedSkinMode(const TQZIniFile& MainIni)
{
  static const int mode = MainIni.ReadBool(QStringLiteral("Skin"), QStringLiteral("UseSkins"), false)     ? 1
                          : MainIni.ReadBool(QStringLiteral("Style"), QStringLiteral("UseStyles"), false) ? 2
                                                                                                          : 0;
  return mode;
}

TSetupContext ContextOf(TMainForm& Form)
{
  TSetupContext context;
  context.MainIni = Form.MainIni();
  context.ViewIni = Form.ViewIni();
  context.DataFolder = Form.DataFolder();
  context.ProgramFolder = Form.ProgramFolder();
  if (Form.LogDataModule() != nullptr) {
    context.LogFileName = Form.LogDataModule()->LogBase.FileName();
  }
  context.StartedSkinMode = StartedSkinMode(*Form.MainIni());
  context.MakeArchive = [&Form] { return ArchiveCreate(Form); };
  if (Form.LogDataModule() != nullptr) {
    context.Databases.Log = &Form.LogDataModule()->LogConnection;
  }
  if (TDataBaseModule* references = DataBaseModule()) {
    context.Databases.User = &references->UserDataBaseConnection;
    context.Databases.Reference = &references->DataBaseConnection;
  }
  return context;
}

void GiveRadiosDigitalOffset(TMainForm& Form)
{
  const int offset =
      Form.ViewIni() ? Form.ViewIni()->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalOffset"), 0)
                     : 0;
  if (TTrx* radios = Trx()) {
    for (int radio = 1; radio <= 2; ++radio) {
      radios->GetData(radio)->SetDigitalFreqOffset(offset);
    }
  }
}

// The band, mode and sub-mode tables as the dialog left them.
void ReloadBandModeTables(TMainForm& Form)
{
  TLogDataModule* module = Form.LogDataModule();
  if (module == nullptr || !module->LogConnection.IsOpen()) {
    return;
  }
  WithBandModeDatabase(module->LogConnection, module->UserDatabase,
                       [](TBandModeDatabase& Database) { LoadBandModeTables(Database); });
}

// A changed choice of the QSO-status kinds that count as confirmed changes
// the country statistic, and with it every spot's colour.
void FollowQSLStatusKinds(TMainForm& Form, const TQSLStatusSettings& Before)
{
  const TQSLStatusSettings after = LoadQSLStatusSettings(Form.MainIni());
  if (after.Received != Before.Received && Form.LogDataModule() != nullptr) {
    RecalculateProgramStatistics(*Form.LogDataModule(), {CountryStatisticName});
  }
}

// The next saved QSO follows the new broadcast, P-150-C and service
// ("AutoSend") settings.
void ReadQSOSaveSettingsAgain(TMainForm& Form)
{
  if (Form.QSOSave() == nullptr || Form.MainIni() == nullptr) {
    return;
  }
  TQZIniFile noServices{QString()};
  TQZIniFile* services = ServiceIniFile();
  Form.QSOSave()->SetSettings(ReadQSOSaveSettings(*Form.MainIni(), services != nullptr ? *services : noServices));
}

// What OK changes in the running program.
void ApplySetup(TMainForm& Form, const TQSLStatusSettings& QSLKindsBefore)
{
  for (TQZIniFile* store : {Form.MainIni(), Form.ViewIni()}) {
    if (store != nullptr) {
      store->SaveIfChanged();
    }
  }
  ReloadBandModeTables(Form);
  SendCommandToSpotServer(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
  // A reloaded view opens the digital window anew anyway.
  if ((SetupChanges() & scReloadView) == 0 && Trx() != nullptr) {
    Trx()->ReactivateDigitalWindow();
  }
  if (MyData.FProfile.isEmpty()) {
    LoadMyData(MyData, QString());
  }
  MainFormCaption().SetCaption();
  ReadTimeSetup(*Form.MainIni());
  SendCommandToSpotServer(QStringLiteral("SET_TIMEZONEINFO"));
  FollowQSLStatusKinds(Form, QSLKindsBefore);
  // The spot windows show the spots again under the new settings.
  RecolourSpotsOfCountry(QString());
  ReadMainDisplayFormats(*Form.MainIni(), &Form);
  InitOfflineCallbooks();
  ReadBroadcastSettings();
  ReadQSOSaveSettingsAgain(Form);
  GiveRadiosDigitalOffset(Form);
  StartLogCatAndPtt();
  // The worked/confirmed window counts again under the new QSL kinds.
  if (TWorkedConfirmedForm* statistic = WorkedConfirmedForm()) {
    statistic->StartStatistic(QString());
  }
  if (Form.GlobalThreadSaveVariable() != nullptr) {
    Form.GlobalThreadSaveVariable()->InitVariable();
  }
  if (Form.MainIni() != nullptr) {
    ApplySpotSortSetting(*Form.MainIni());
  }
  RegisterMainGlobalHotKeys();
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->StartTimers();
  }
}

}  // namespace

void RunSetupDialog(TMainForm& Form, const QString& Prompt)
{
  SetupChanges() = 0;
  const TQSLStatusSettings qslKinds = LoadQSLStatusSettings(Form.MainIni());
  bool accepted = false;
  {
    TSetupForm dialog(ContextOf(Form));
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
      dialog.move(0, 0);
    }
    if (!Prompt.isEmpty()) {
      MSG(Prompt, QStringLiteral("First run!"), mbOK | mbIconWarning);
      dialog.RestoreSaveActivePage = false;
      dialog.SelectPage(QStringLiteral("GeneralTabSheet"));
    }
    UnRegisterQSOEntryGlobalHotKeys();
    accepted = dialog.exec() == QDialog::Accepted;
    RegisterQSOEntryGlobalHotKeys();
    if (accepted) {
      ShowWaitForm(QStringLiteral("Apply Setup..."), false);
      ApplySetup(Form, qslKinds);
    }
  }
  if (accepted) {
    HideWaitForm();
  }
  ActOnSetupChanges(Form, SetupChanges());
}

void ActOnSetupChanges(TMainForm& Form, TSetupChanges Changes)
{
  switch (SetupFollowUp(Changes)) {
    case sfManualReloadMessage:
      MSG(ManualReloadMessage, QStringLiteral("Warning!"), mbOK | mbIconWarning);
      break;
    case sfRestartQuestion:
      if (MSG(ReloadQuestion, QStringLiteral("Warning!"), mbYesNo | mbIconWarning) == idYes) {
        RestartProgram(Form);
      }
      break;
    case sfReloadView:
      Form.ChangeView(true, true);
      break;
    case sfNothing:
      break;
  }
}

void OpenSettingsDialogOfMainForm()
{
  if (TMainForm* form = RunningMainForm()) {
    RunSetupDialog(*form, QString());
  }
}
