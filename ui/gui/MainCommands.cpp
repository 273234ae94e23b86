#include "ui/gui/MainCommands.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/RunUtils.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/StationProfiles.h"
#include "logstore/gui/ExportForm.h"
#include "online/OnlineCallbooks.h"
#include "platform/SqliteDatabase.h"
#include "platform/StoredPath.h"
#include "refdata/GPS.h"
#include "refdata/gui/GPSSounds.h"
#include "station/Trx.h"
#include "ui/BatchCorrections.h"
#include "ui/DisplayFormats.h"
#include "ui/InsertSpot.h"
#include "ui/LogGridCommands.h"
#include "ui/ProgramStatistics.h"
#include "ui/WebPage.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>

#include <algorithm>

#include <optional>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

// ---------------------------------------------------------------- formats

std::vector<const std::vector<TFormatItem>*> FormatGroups()
{
  return {&TimeFormatItems(), &DateFormatItems(), &DateEditFormatItems(), &FreqUnitItems(), &FreqDigitItems()};
}

// Each format item is checked exactly when it is the current one.
void CheckFormatItems(TMainForm& Form)
{
  const std::vector<QString> checked = CheckedFormatItems(DisplayFormats());
  for (const auto* group : FormatGroups()) {
    for (const TFormatItem& item : *group) {
      if (auto* action = Form.findChild<QAction*>(item.MenuName)) {
        action->setChecked(std::find(checked.begin(), checked.end(), item.MenuName) != checked.end());
      }
    }
  }
}

void RepaintAllWindows(const TMainForm& Form)
{
  for (QWidget* window : QApplication::topLevelWidgets()) {
    window->update();
    for (QWidget* child : window->findChildren<QWidget*>()) {
      child->update();
    }
  }
  if (TMainFormRadio* radio = Form.MainRadio()) {
    radio->RefreshTrxWindows();
  }
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->GlobalCatProc();
  }
}

void FormatItemClick(TMainForm& Form, const QString& MenuName)
{
  if (Form.MainIni() == nullptr) {
    return;
  }
  ApplyFormatItem(*Form.MainIni(), DisplayFormats(), MenuName);
  CheckFormatItems(Form);
  RepaintAllWindows(Form);
  ShowDateEditFormatInEditor();
}

// ------------------------------------------------------ batch corrections

enum TAskResult { arAll, arSelected, arCancel };

TAskResult AskOnlySelectedQSO()
{
  switch (MSG(QStringLiteral("Only selected QSO?"), QStringLiteral("Recalc QSO data"), mbYesNoCancel)) {
    case idYes:
      return arSelected;
    case idNo:
      return arAll;
    default:
      return arCancel;
  }
}

// The wait window's progress with its break button; false on a break.
TBatchProgress WaitProgress(const QString& Text)
{
  return
      [Text](int Done, int Total) { return !UpdateWaitProgress(Text + QString::number(Done), true, Done, Total, {}); };
}

// Runs one correction with the wait window; the log view is reopened (and
// the statistics recomputed) also after an error, which changed nothing.
// With a ReportTitle the operator reads what the correction did. Nothing
// without a log module.
void RunCorrection(TLogDataModule* Module, const std::function<TBatchResult(TLogDataModule&)>& Correction,
                   bool Statistics, const QString& ReportTitle = QString())
{
  if (Module == nullptr) {
    return;
  }
  TLogDataModule& module = *Module;
  ShowWaitForm(QStringLiteral("-"), true);
  try {
    const TBatchResult result = Correction(module);
    if (!ReportTitle.isEmpty()) {
      HideWaitForm();
      MSG(BatchResultText(ReportTitle, result), ReportTitle, mbOK | mbIconInformation);
    }
  } catch (const TSqlError& E) {
    HideWaitForm();
    MSG(QStringLiteral("The correction was not made; the log is unchanged.\r\n") + E.Text(), ErrorCaption,
        mbOK | mbIconError);
  }
  HideWaitForm();
  RefreshGridForm(module, true);
  if (Statistics) {
    RecalculateProgramStatistics(module, {CountryStatisticName});
  }
}

// Hot key 19: the minutes to move the QSOs by; 0 when cancelled.
int AskTimeCorrection()
{
  double minutes = 0;
  InputValue(QStringLiteral("Correct Time for QSOs"), QStringLiteral("Enter correction\r\nin Minutes +/-"), 0, 0, 0, 0,
             0, 1, minutes);
  return int(minutes);
}

// The corrections that ask whether only the selected QSOs count.
bool RunSelectableCorrection(int IdHotKey)
{
  const TAskResult ask = AskOnlySelectedQSO();
  if (ask == arCancel) {
    return true;
  }
  const bool selected = ask == arSelected;
  const QString worked = QStringLiteral("Worked : ");
  switch (IdHotKey) {
    case 11:
      RunCorrection(
          ModuleOfMainForm(),
          [selected](TLogDataModule& M) {
            return RecalcDataForCalls(M, selected, MyData.HomeCoordinate, WaitProgress(QStringLiteral("Record ")));
          },
          true);
      return true;
    case 19:
      if (const int minutes = AskTimeCorrection(); minutes != 0) {
        RunCorrection(
            ModuleOfMainForm(),
            [&](TLogDataModule& M) { return CorrectTimeOfQSOs(M, selected, minutes, WaitProgress(worked)); }, false);
      }
      return true;
    case 25:
      RunCorrection(
          ModuleOfMainForm(),
          [&](TLogDataModule& M) { return CorrectFreqFromBandADIF(M, selected, WaitProgress(worked)); }, true);
      return true;
    case 26:
      RunCorrection(
          ModuleOfMainForm(),
          [&](TLogDataModule& M) { return CorrectBandADIFFromFreq(M, selected, WaitProgress(worked)); }, true);
      return true;
    default:
      RunCorrection(
          ModuleOfMainForm(), [&](TLogDataModule& M) { return CorrectStateCounty(M, selected, WaitProgress(worked)); },
          true);
      return true;
  }
}

void FindRDA(TMainForm& Form, bool OnlySelected)
{
  RunCorrection(
      Form.LogDataModule(),
      [OnlySelected](TLogDataModule& M) {
        const auto getRDA = [](const QString& Call) {
          TDataBaseModule* module = DataBaseModule();
          return module != nullptr ? module->GetRDA(Call) : QString();
        };
        return InsertRDAForQSOs(M, OnlySelected, getRDA, WaitProgress(QStringLiteral("Insert RDA : ")));
      },
      false, QStringLiteral("Find RDA"));
}

// ---------------------------------------------------------------- printing

bool CheckQSLPrintProgram(const QString& Program)
{
  if (QFileInfo::exists(Program)) {
    return true;
  }
  MSG(QStringLiteral("Can not find QSLPrintQZ!\r\n") + Program +
          QStringLiteral("\r\nInstall the label program QSLPrintQZ and set its path in the label setup."),
      QStringLiteral("Error"), mbOK | mbIconError);
  return false;
}

TLabelSetup LabelSetupOf(const TMainForm& Form)
{
  return ReadLabelSetup(Form.MainIni(), Form.DataFolder());
}

void ShowDesign(TMainForm& Form)
{
  const QString program = LabelSetupOf(Form).QSLPrintQZPath;
  if (CheckQSLPrintProgram(program)) {
    RunProgram(program, {});
  }
}

// Prints the QSOs through the label program with the form file of Key.
void PrintWithForm(TMainForm& Form, const char* Key, const char* DefaultForm)
{
  if (Form.MainIni() == nullptr || Form.LogDataModule() == nullptr) {
    return;
  }
  const QString formFile = NativeStoredPath(
      Form.MainIni()->ReadString(QStringLiteral("LabelSetup"), QLatin1String(Key), QLatin1String(DefaultForm)),
      Form.DataFolder());
  if (!QFileInfo::exists(formFile)) {
    MSG(QStringLiteral("File not found:\r\n") + formFile + QStringLiteral("\r\nGoto setup and check file name!"),
        ErrorCaption, mbOK | mbIconError);
    return;
  }
  const QString adif = PrintQueueFileName(Form.DataFolder());
  QFile::remove(adif);
  const QString program = LabelSetupOf(Form).QSLPrintQZPath;
  if (ExportLogToADIFWithDialog(*Form.LogDataModule(), adif, false, adifExportFile, &Form) &&
      CheckQSLPrintProgram(program)) {
    StartLabelProgram(program, formFile, adif);
  }
}

// ---------------------------------------------------------------- programs

void RunCalculator(TMainForm& Form)
{
  const QString program = Form.ProgramFolder() + QStringLiteral("Calculator");
  if (!QFileInfo::exists(program) || RunProgram(program, {}) == 0) {
    MSG(QStringLiteral("Unable to open Calculator"), ErrorCaption, mbOK | mbIconError);
  }
}

void RunCountrylistEditor(TMainForm& Form)
{
  RunProgram(Form.ProgramFolder() + QStringLiteral("PrefixTableEditor"), {});
}

// ------------------------------------------------------- statistic colours

struct TStatColor {
  const char* MenuName;
  const char* Key;
  quint32 Default;  // $BBGGRR
};
constexpr TStatColor StatColors[] = {{"StatWkdColorMenu", "Stat_WkdColor", 0x8000},
                                     {"StatCfmColorMenu", "Stat_CfmColor", 255},
                                     {"StatSentColorMenu", "Stat_SentColor", 0x8000},
                                     {"StatNoneQSOColorMenu", "Stat_NoneQSOColor", 0xFFFFFF}};

QColor FromBGR(quint32 Value)
{
  return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

quint32 ToBGR(const QColor& Color)
{
  return quint32(Color.red()) | quint32(Color.green()) << 8 | quint32(Color.blue()) << 16;
}

void SetColorForStatistic(TMainForm& Form, const QString& MenuName)
{
  const auto* item = std::find_if(std::begin(StatColors), std::end(StatColors), [&MenuName](const TStatColor& Color) {
    return MenuName == QLatin1String(Color.MenuName);
  });
  if (item == std::end(StatColors) || Form.ViewIni() == nullptr) {
    return;
  }
  const TStatColor& Item = *item;
  TQZIniFile& view = *Form.ViewIni();
  const QString section = QStringLiteral("StatisticForm");
  const QColor current = FromBGR(quint32(view.ReadInteger(section, QLatin1String(Item.Key), qint32(Item.Default))));
  const QColor chosen = QColorDialog::getColor(current, &Form);
  if (!chosen.isValid()) {
    return;
  }
  view.WriteInteger(section, QLatin1String(Item.Key), qint32(ToBGR(chosen)));
  RepaintAllWindows(Form);
}

// ---------------------------------------------------------------- GPS

void StartGPSMenuClick(TMainForm& Form)
{
  QAction* item = Form.findChild<QAction*>(QStringLiteral("StartGPSMenu"));
  if (item == nullptr) {
    return;
  }
  // The receiver sounds through it for the program's life.
  static const TGPSSoundsQt sounds;
  const bool running = item->data().toBool();
  if (running) {
    StopGPS();
  } else if (!StartGPS(&sounds)) {
    return;
  }
  item->setData(!running);
  item->setText(running ? QStringLiteral("Start GPS") : QStringLiteral("Stop GPS"));
}

// Each valid fix that moved the station gives it the fix's locator, which
// the QSO entry's own-locator field (log field 42) shows; a lost link is
// reported.
void RegisterGPSListeners()
{
  AddGPSFixListener([](TGPS& Receiver) {
    const QString locator = GPSFixLocator(Receiver.LatInDeg(), Receiver.LonInDeg(), MyData.HomeCoordinate);
    if (locator.isEmpty()) {
      return;
    }
    MyData.SetLocator(locator);
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SetTextForEditForLogField(42, MyData.GetLocator(), false, false);
    }
  });
  AddGPSLinkLostListener([] { MSG(QStringLiteral("No GPS Connection"), ErrorCaption, mbOK | mbIconError, false); });
}

// ---------------------------------------------------------------- spots

// The insertion's side in the running program: the radio pair, the cluster
// window's view options and the QSO entry.
class TProgramSpotInsertPeer final : public TSpotInsertPeer {
public:
  TTrxData* ActiveRadio() override { return Trx() != nullptr ? Trx()->Active() : nullptr; }
  bool ShiftHeld() const override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }
  void SetBeforeInsertSpotChangeFreq(bool On) override
  {
    const TMainForm* form = RunningMainForm();
    if (TMainFormRadio* radio = form != nullptr ? form->MainRadio() : nullptr) {
      radio->BeforeInsertSpotChangeFreq = On;
    }
  }
  void UnlockFreq() override
  {
    if (TTrx* trx = Trx()) {
      SetFreqLocked(trx->FreqLock(), false);
    }
  }
  bool ClearSplitAfterTuning() const override { return ViewOption("ClearSplitFreqSpotMenu_Checked"); }
  bool InsertInfoFromSpot() const override { return ViewOption("InsertInfoFromSpotMenu_Checked"); }
  void SetQSOEntryCallData(const QString& Call, quint64 FreqHz) override
  {
    ActiveCall().SetQSOEntryCallData(Call, FreqHz, true, true);
  }
  bool EntryTakesFields() const override { return QSOEntryForm() != nullptr; }
  void SetEntryField(int LogField, const QString& Text) override
  {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SetTextForEditForLogField(LogField, Text, false, false);
    }
  }

private:
  static bool ViewOption(const char* Key)
  {
    const TQZIniFile* view = ViewIniFile();
    return view != nullptr && view->ReadBool(QStringLiteral("ClusterForm"), QLatin1String(Key), false);
  }
};

void RegisterSpotInsertion()
{
  static TProgramSpotInsertPeer peer;
  SetSpotInsertPeer(&peer);
}

// ------------------------------------------------------------- look-ups

// The keys of the QSOs chosen in the QSO-selection dialog; false when it
// was cancelled.
bool ChooseQSOKeys(TMainForm& Form, TLogDataModule& Module, const QString& Caption, std::vector<qint64>& Keys)
{
  const std::optional<TExportQuery> query = ChooseExportQuery(Module, Caption, false, &Form);
  if (!query) {
    return false;
  }
  TSqlStatement rows = query->Prepare(Module);
  int keyColumn = 0;
  for (int c = 0; c < rows.ColumnCount(); ++c) {
    if (rows.ColumnName(c).compare(QStringLiteral("KeyField"), Qt::CaseInsensitive) == 0) {
      keyColumn = c;
    }
  }
  while (rows.Step()) {
    Keys.push_back(rows.ColumnInt64(keyColumn));
  }
  return true;
}

void FillChosenQSOs(TMainForm& Form, const QString& Caption, const QStringList& Fields, const TCallbookLookup& Lookup,
                    bool Replace)
{
  TLogDataModule* module = Form.LogDataModule();
  std::vector<qint64> keys;
  if (module == nullptr || !ChooseQSOKeys(Form, *module, Caption, keys)) {
    return;
  }
  RunCorrection(
      module,
      [&](TLogDataModule& M) {
        return FillQSOsFromCallbook(M, keys, Fields, Lookup, Replace,
                                    WaitProgress(QStringLiteral("Finding info for ")));
      },
      false);
}

// "From Local Database": the empty fields of the chosen QSOs from the
// internal callbook DATA/CallBook.mdb; a callbook that cannot be opened
// changes nothing.
void FindLocalBaseMenuClick(TMainForm& Form)
{
  const QString file = Form.DataFolder() + QStringLiteral("DATA/CallBook.mdb");
  TSqlConnection callbook;
  QString error;
  std::optional<TSqlStatement> query;
  try {
    if (callbook.Open(file, somExisting, &error)) {
      query = callbook.Prepare(QStringLiteral("SELECT * FROM Calls WHERE Call = :Call"));
    }
  } catch (const TSqlError& E) {
    error = E.Text();
  }
  if (!query) {
    MSG(QStringLiteral("Can not open the internal callbook ") + file + QStringLiteral("\r\n") + error, ErrorCaption,
        mbOK | mbIconError);
    return;
  }
  FillChosenQSOs(
      Form, QStringLiteral("Options:"), InternalCallbookFields(),
      [&query](const QString& Call, TCallbookFields& Fields) {
        query->Reset();
        query->Bind(QStringLiteral(":Call"), Call);
        if (!query->Step()) {
          return false;
        }
        for (int c = 0; c < query->ColumnCount(); ++c) {
          Fields[query->ColumnName(c)] = query->ColumnText(c);
        }
        return true;
      },
      false);
}

// The fields of the QSO a callbook's answer fills; false when it found
// nothing.
bool FindCallData(const TOnlineCallbook& Callbook, const QString& Login, const QString& Password, const QString& Call,
                  TCallbookFields& Fields)
{
  TCallbookValues values;
  if (!Callbook.Find(Login, Password, Call, values)) {
    return false;
  }
  Fields = {{QStringLiteral("Name"), values.Name},     {QStringLiteral("QTH"), values.QTH},
            {QStringLiteral("Via"), values.Via},       {QStringLiteral("State"), values.State},
            {QStringLiteral("County"), values.County}, {QStringLiteral("WWLoc"), values.WWLoc},
            {QStringLiteral("IOTA"), values.IOTA},     {QStringLiteral("EMail"), values.EMail}};
  return true;
}

// ------------------------------------------------------------- web pages

void OpenServicePage(const char* Address)
{
  OpenWebPageOrTell(QString::fromLatin1(Address));
}

// ------------------------------------------------------------- profiles

// "Select active profile": the profile of the open log, kept by log in
// ProfileForLog, and the station data and the view loaded for it.
void SelectProfileClick(TMainForm& Form)
{
  if (Form.MainIni() == nullptr || Form.LogDataModule() == nullptr) {
    return;
  }
  const QString none = QStringLiteral("<none>");
  const TQZIniFile* profiles = ProfileIniFile();
  const QStringList names = QStringList{none} + (profiles != nullptr ? StationProfileNames(*profiles) : QStringList());
  const QString current = MyData.FProfile;
  const QString caption =
      current.isEmpty() ? QStringLiteral("Select active profile") : QStringLiteral("Active Profile ") + current;
  bool ok = false;
  const QString chosen = QInputDialog::getItem(&Form, caption, QStringLiteral("Select active profile"), names,
                                               std::max(0, int(names.indexOf(current))), false, &ok);
  if (!ok) {
    return;
  }
  TLogDataModule& module = *Form.LogDataModule();
  const QString key = module.LogBase.GetBaseName() + u'_' + module.LogName();
  const QString section = QStringLiteral("ProfileForLog");
  const QString profile = chosen == none ? QString() : chosen;
  if (profile.isEmpty()) {
    Form.MainIni()->DeleteString(section, key);
  } else {
    Form.MainIni()->WriteString(section, key, profile);
  }
  LoadMyData(MyData, profile);
  Form.ChangeView(true, false);
}

// ---------------------------------------------------------------- registry

// The "From Internet" items, by callbook (0 QRZ.com, 1 QRZ.ru, 2 HamQTH, 3 eQSL).
const char* const FindItems[] = {"FindQRZCOMMenu", "FindQRZRUMenu", "FindHamQTHMenu", "FindeQSLMenu"};

void FindFromInternetClick(TMainForm& Form, const QString& MenuName)
{
  for (int service = 0; service < 4; ++service) {
    if (MenuName == QLatin1String(FindItems[service])) {
      FindCallDataFromInternet(&Form, service);
    }
  }
}

// The web pages of the services, by item.
const std::pair<const char*, const char*> ServicePages[] = {
    {"OpenLoTWURLMenu", "https://lotw.arrl.org/lotwuser/default"},
    {"OpeneQSLURLMenu", "https://www.eqsl.cc/qslcard/Index.cfm"},
    {"OpenClublogURLMenu", "https://clublog.org/logsearch/"},
    {"OpenPSLReporterURLMenu", "https://pskreporter.info/pskmap.html"},
};

void OpenServicePageClick(TMainForm&, const QString& MenuName)
{
  for (const auto& [item, address] : ServicePages) {
    if (MenuName == QLatin1String(item)) {
      OpenServicePage(address);
    }
  }
}

}  // namespace

void ReadMainDisplayFormats(const TQZIniFile& Settings, TMainForm* Form)
{
  DisplayFormats() = ReadDisplayFormats(Settings);
  if (Form != nullptr) {
    CheckFormatItems(*Form);
  }
  if (TQSOManuallyEntryForm* editor = QSOManuallyEntryForm()) {
    editor->SetDateTimeFormat();
  }
}

void AddMainCommands(TMenuCommands& Commands)
{
  for (const auto* group : FormatGroups()) {
    for (const TFormatItem& item : *group) {
      Commands[item.MenuName] = FormatItemClick;
    }
  }
  Commands[QStringLiteral("ForAllRDAMenu")] = [](TMainForm& Form, const QString&) { FindRDA(Form, false); };
  Commands[QStringLiteral("ForSelectedRDAMenu")] = [](TMainForm& Form, const QString&) { FindRDA(Form, true); };
  Commands[QStringLiteral("ShowDesignMenu")] = ItemCommand<ShowDesign>;
  Commands[QStringLiteral("PrintLogMenu")] = [](TMainForm& Form, const QString&) {
    PrintWithForm(Form, "LogForm", "Labels/Log_form.lxq");
  };
  Commands[QStringLiteral("PrintQSLMenu")] = [](TMainForm& Form, const QString&) {
    PrintWithForm(Form, "QSLForm", "Labels/QSL_form.lxq");
  };
  Commands[QStringLiteral("CalculatorMenu")] = ItemCommand<RunCalculator>;
  Commands[QStringLiteral("CountrylistEditorMenu")] = ItemCommand<RunCountrylistEditor>;
  Commands[QStringLiteral("StartGPSMenu")] = ItemCommand<StartGPSMenuClick>;
  Commands[QStringLiteral("SelectProfile")] = ItemCommand<SelectProfileClick>;
  Commands[QStringLiteral("FindLocalBaseMenu")] = ItemCommand<FindLocalBaseMenuClick>;
  for (const char* item : FindItems) {
    Commands[QLatin1String(item)] = FindFromInternetClick;
  }
  for (const auto& page : ServicePages) {
    Commands[QLatin1String(page.first)] = OpenServicePageClick;
  }
  for (const TStatColor& item : StatColors) {
    Commands[QLatin1String(item.MenuName)] = SetColorForStatistic;
  }
}

void RegisterMainCommands()
{
  RegisterGPSListeners();
  RegisterSpotInsertion();
}

void FindCallDataFromInternet(TMainForm* Form, int Service)
{
  if (Service < 0 || Service >= OnlineCallbookCount) {
    return;
  }
  const TOnlineCallbook& callbook = OnlineCallbookAt(Service);
  const QString caption = callbook.Name + QStringLiteral(" Option");
  QString login, password;
  if (callbook.LoginSection != nullptr && !ReadCallbookLogin(QLatin1String(callbook.LoginSection), login, password)) {
    MSG(QStringLiteral("Error in Login or Password!"), ErrorCaption, mbOK | mbIconError);
    return;
  }
  if (Form == nullptr) {
    return;
  }
  const bool replace = Form->MainIni() != nullptr &&
                       Form->MainIni()->ReadBool(QStringLiteral("CallBook"), QStringLiteral("ReplaceInfo"), false);
  FillChosenQSOs(
      *Form, caption, OnlineCallbookFields(),
      [&](const QString& Call, TCallbookFields& Fields) {
        return FindCallData(callbook, login, password, Call, Fields);
      },
      replace);
}

bool RunBatchCorrectionHotKey(int IdHotKey)
{
  switch (IdHotKey) {
    case 16:
      RunCorrection(
          ModuleOfMainForm(),
          [](TLogDataModule& M) { return RoundTimeToMinute(M, WaitProgress(QStringLiteral("Worked : "))); }, false);
      return true;
    case 11:
    case 19:
    case 25:
    case 26:
    case 27:
      return RunSelectableCorrection(IdHotKey);
    default:
      return false;
  }
}
