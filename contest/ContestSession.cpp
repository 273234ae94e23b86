/*
 * Runs the life of one contest configuration. SetContestCfgName picks the name and opens its
 * Contest.ini; OpenContest then closes what was open, settles which log belongs to the contest,
 * loads the plug-in and copies its modes, bands and multiplier kinds into the shared ContestCfg(),
 * filled under ContestLock(). A plug-in step that fails goes through FailOpen, which empties that
 * shared state again. CloseContest stores the QSO number, log names, score table and worked
 * multipliers before it clears the configuration and unloads the plug-in.
 */
#include "contest/ContestSession.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "contest/ContestCfg.h"
#include "logstore/LogDataModule.h"

#include <QDir>
#include <QRegularExpression>

#include <mutex>

namespace {

const QString SetupSection = QStringLiteral("ContestSetup");
const QString StationSection = QStringLiteral("StationSetup");
const QString NoContestCaption = QStringLiteral("Contest Window - No contest selected");

void ShowError(const QString& Text)
{
  MSG(Text, QStringLiteral("Error"), mbOK | mbIconError);
}

QString NameRule(const QString& What, const QString& Name)
{
  return QStringLiteral("The %1 \"%2\" is not allowed: use letters, digits, \"_\" and \"-\" only.").arg(What, Name);
}

}  // namespace

void SwitchToLog(TLogDataModule& Module, const QString& DataBase, const QString& Log)
{
  // The state found on entry is put back at the end, so a call made while the program is already
  // busy leaves it busy.
  const TAppState previous = AppState.load();
  SetAppState(AppState, asBusy);
  if (DataBase != Module.LogBase.FileName()) {
    Module.LogBase.Open(DataBase);
  }
  // Checked after the open: if that left no database active, the log name is not touched.
  if (Module.LogBase.Active() && Log != Module.LogName()) {
    Module.SetLogName(Log);
  }
  SetAppState(AppState, previous);
}

QStringList PluginListLines(const QString& Text)
{
  // CR LF stands first in the pattern so that it counts as one break; otherwise each CR LF would
  // add an empty line.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = Text.split(lineBreak);
  // "A\r\n\r\nB\r\n" splits into "A", "", "B", "" and gives three lines: only trailing empties go,
  // so the index of an inner line holds. Empty text gives an empty list.
  while (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

TContestSession::TContestSession(TContestView& View, TContestLogPeer& Log, QString ProgramFolder)
    : FView(View), FLog(Log), FProgramFolder(std::move(ProgramFolder))
{
}

TContestSession::~TContestSession()
{
  // With a contest still open this calls the view and the log peer, so both must outlive the
  // session.
  CloseContest();
}

QString TContestSession::ConfigurationFolder() const
{
  return DataFolder() + QStringLiteral("Contests/") + FContestCfgName + QLatin1Char('/');
}

bool TContestSession::MakeConfigurationFolder() const
{
  const QString folder = ConfigurationFolder();
  if (!QDir().mkpath(folder)) {
    MSG(QStringLiteral("Can not create directory: ") + folder, QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  return true;
}

bool TContestSession::SetContestCfgName(const QString& Name)
{
  const QString name = Name.isEmpty() ? DefaultContestName : Name;
  // The name alone is not enough: after a folder failure it is already set but there is no setup
  // file, and the same name must be tried again.
  if (name == FContestCfgName && FContestSetupFile) {
    return true;
  }
  if (!IsValidContestFileName(name)) {
    ShowError(NameRule(QStringLiteral("contest name"), name));
    return false;
  }
  FContestCfgName = name;
  FContestSetupFile.reset();
  if (!MakeConfigurationFolder()) {
    return false;
  }
  FContestSetupFile = std::make_unique<TQZIniFile>(ConfigurationFolder() + QStringLiteral("Contest.ini"));
  return true;
}

void TContestSession::SwitchToRememberedLog()
{
  const QString dataBase = FContestSetupFile->ReadString(SetupSection, QStringLiteral("DataBaseNameForContest"), {});
  const QString log = FContestSetupFile->ReadString(SetupSection, QStringLiteral("LogNameForContest"), {});
  // Both names are needed to switch; a configuration that has not recorded a log yet keeps the
  // open one.
  if (dataBase.isEmpty() || log.isEmpty()) {
    return;
  }
  TLogDataModule* module = FLog.Module();
  if (module != nullptr && (dataBase != OpenDataBaseName() || log != OpenLogName())) {
    SwitchToLog(*module, dataBase, log);
  }
}

QString TContestSession::OpenDataBaseName()
{
  const TLogDataModule* module = FLog.Module();
  return module != nullptr ? module->LogBase.FileName() : QString();
}

QString TContestSession::OpenLogName()
{
  const TLogDataModule* module = FLog.Module();
  return module != nullptr ? module->LogName() : QString();
}

// Without a log module both names are written empty, which SwitchToRememberedLog later takes as
// nothing remembered.
void TContestSession::RememberOpenLog()
{
  FContestSetupFile->WriteString(SetupSection, QStringLiteral("DataBaseNameForContest"), OpenDataBaseName());
  FContestSetupFile->WriteString(SetupSection, QStringLiteral("LogNameForContest"), OpenLogName());
  FContestSetupFile->SaveIfChanged();
}

// Brings a half-done open back to no contest: ContestCfg() may already hold modes and bands by
// now. Call it without the contest lock, as it shows its message first.
void TContestSession::FailOpen(const QString& Text)
{
  ShowError(Text);
  FView.SetContestCaption(NoContestCaption);
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().Clear();
  }
  SetContestModeList({});
  FPlugin.Unload();
}

bool TContestSession::LoadPlugin()
{
  QString plugin = FContestSetupFile->ReadString(SetupSection, QStringLiteral("ContestDLL"), DefaultContestName);
  // The default passed to ReadString serves a missing key; this serves a key that is there but
  // empty.
  if (plugin.isEmpty()) {
    plugin = DefaultContestName;
  }
  // Checked before the name becomes part of a path: "contest_default" loads
  // Contests/contest_default.so under the program folder.
  if (!IsValidContestFileName(plugin)) {
    FailOpen(NameRule(QStringLiteral("contest plug-in name"), plugin));
    return false;
  }
  QString error;
  if (!FPlugin.Load(QDir(FProgramFolder).filePath(QStringLiteral("Contests/") + plugin + QStringLiteral(".so")),
                    error)) {
    FailOpen(error);
    return false;
  }
  return true;
}

bool TContestSession::ReadBands()
{
  const QStringList bands = PluginListLines(FPlugin.PluginGetBandsName(true));
  if (bands.size() > MaxContestBands) {
    FailOpen(QStringLiteral("The contest plug-in of \"%1\" names %2 bands; a contest can have at most %3.")
                 .arg(FContestCfgName)
                 .arg(bands.size())
                 .arg(MaxContestBands));
    return false;
  }
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  for (int i = 0; i < bands.size(); ++i) {
    // Each band gets a bit of its own and its list position: the fourth name (i = 3) gets bit 8
    // and index 3. The bit must fit 16 bits, so the count is checked first.
    ContestCfg().Band.push_back(TBandContest{bands[i], std::uint16_t(1u << i), std::uint16_t(i)});
  }
  return true;
}

bool TContestSession::ReadMultKinds()
{
  // Collected locally, so the plug-in is called and a bad name reported before the contest lock is
  // taken.
  std::vector<TMults> kinds;
  const int count = FPlugin.PluginGetMultsCount(true);
  for (int i = 0; i < count; ++i) {
    TMults kind;
    kind.MultType = std::uint16_t(FPlugin.PluginGetMultsName(i, kind.MultName, true));
    for (const QString& value : PluginListLines(FPlugin.PluginGetMultsList(i, true))) {
      kind.MultsList << value.trimmed();
    }
    // The kind's name is the file name of its worked table.
    if (!IsValidContestFileName(kind.MultName)) {
      FailOpen(NameRule(QStringLiteral("multiplier name"), kind.MultName));
      return false;
    }
    kinds.push_back(std::move(kind));
  }
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  TContestCfg& cfg = ContestCfg();
  cfg.Mults = std::move(kinds);
  for (const TMults& kind : cfg.Mults) {
    // One worked table per kind, in the same order, so an index into Mults also fits WkdMults. The
    // table is made from cfg.Mode, so the modes must be read before this runs.
    cfg.WkdMults.push_back(std::make_unique<TQZTable>());
    CreateWkdMultTable(*cfg.WkdMults.back(), kind, cfg.Mode);
  }
  return true;
}

bool TContestSession::ReadContestDescription()
{
  const QString userExchange = FContestSetupFile->ReadString(StationSection, QStringLiteral("SendNumber"), {});
  FDupeAfter = FContestSetupFile->ReadInteger(SetupSection, QStringLiteral("DupeAfter"), 0);
  // The plug-in is told its data folder, configuration name and sent exchange before it is asked
  // for anything else.
  FPlugin.PluginSetContestData(DataFolder(), FContestCfgName, userExchange);
  const QString name = FPlugin.PluginGetContestName();
  FView.SetContestCaption(QStringLiteral("Contest Window - ") + name + QStringLiteral(" (") + FContestCfgName +
                          QLatin1Char(')'));
  const QStringList modes = PluginListLines(FPlugin.PluginGetModesName(true));
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().ContestName = name;
    ContestCfg().UserExchange = userExchange;
    for (int i = 0; i < modes.size(); ++i) {
      ContestCfg().Mode.push_back(TModeContest{modes[i], std::uint16_t(i)});
    }
  }
  SetContestModeList(modes);
  FView.FillModeBox(modes);
  // The modes travel in one command, parted by CR LF: CW and SSB give "CONTEST_MODES=CW\r\nSSB".
  emit SpotServerCommand(QStringLiteral("CONTEST_MODES=") + modes.join(QStringLiteral("\r\n")));
  if (!ReadBands()) {
    return false;
  }
  QStringList bandNames;
  for (const TBandContest& band : ContestCfg().Band) {
    bandNames << band.BandName;
  }
  FView.FillBandBox(bandNames);
  if (!ReadMultKinds()) {
    return false;
  }
  QString sent;
  QString rcv1;
  QString rcv2;
  FPlugin.PluginGetLabelsCaption(sent, rcv1, rcv2, true);
  FView.SetExchangeLabels(sent, rcv1, rcv2);
  return true;
}

bool TContestSession::OpenContest(bool OpenLastContest)
{
  // Also done when no contest is open: it clears ContestCfg(), to which the reading steps append.
  CloseContest();
  if (!FContestSetupFile && !SetContestCfgName(FContestCfgName)) {
    return false;
  }
  // The remembered names must be read before RememberOpenLog overwrites them. Without
  // OpenLastContest the log open now becomes the contest's log.
  if (OpenLastContest) {
    SwitchToRememberedLog();
  }
  RememberOpenLog();
  if (!LoadPlugin()) {
    return false;
  }
  // Sent before the description is read, because that step sends CONTEST_MODES; a failure there is
  // answered with CONTEST_OFF.
  emit SpotServerCommand(QStringLiteral("CONTEST_ON"));
  if (!ReadContestDescription()) {
    emit SpotServerCommand(QStringLiteral("CONTEST_OFF"));
    return false;
  }
  // Needs the worked tables that ReadMultKinds has just created.
  ContestCfg().RestoreMults(ConfigurationFolder());
  FDataModule.CreateScoreTable(ConfigurationFolder() + QStringLiteral("StatisticTable.qzd"));
  SetQSONumber(FContestSetupFile->ReadInteger(SetupSection, QStringLiteral("LastQSO"), 1));
  FView.ContestOpenedInView();
  // Set only when every step has succeeded, so CloseContest stores nothing for an open that failed
  // half way.
  ContestOpened = true;
  emit Opened();
  return true;
}

// Can be called at any time: the saving and the signals run only for an open contest, while
// clearing and unloading are always done.
void TContestSession::CloseContest()
{
  if (ContestOpened) {
    FContestSetupFile->WriteInteger(SetupSection, QStringLiteral("LastQSO"), FQSONumber);
    RememberOpenLog();
    if (TQZIniFile* main = MainIniFile()) {
      main->WriteString(QStringLiteral("ContestModule"), QStringLiteral("LastContest"), FContestCfgName);
    }
    // Cleared before the signals, so their receivers already see the contest as closed.
    ContestOpened = false;
    emit Closing();
    emit SpotServerCommand(QStringLiteral("CONTEST_OFF"));
    SetContestModeList({});
    FView.ContestClosingInView();
    if (MakeConfigurationFolder()) {
      if (!FDataModule.SaveScoreTable()) {
        ShowError(QStringLiteral("Can not save score table: ") + ConfigurationFolder());
      }
      // Must come before Clear() below, which empties the configuration being saved.
      ContestCfg().SaveMults(ConfigurationFolder());
    }
  }
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().Clear();
  }
  FPlugin.Unload();
}
