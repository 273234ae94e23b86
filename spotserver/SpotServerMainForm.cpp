/*
 * Carries out the main program's commands. The constructor builds the parts in order of
 * dependence, from the mutex and the sink to the channel; each text from the channel is then
 * parsed and handed to RunCommand, whose handlers act on the connections, the poller, the sink,
 * the filters or the settings. Reports and answers go back through SendCommandToSpotPipe. Loading
 * settings and tables and changing the contest state happen under the spot-file mutex, so other
 * holders do not see them half done.
 */
#include "spotserver/SpotServerMainForm.h"

#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "platform/StoredPath.h"
#include "refdata/CountryLoader.h"
#include "spots/SpotFiles.h"
#include "spotserver/IPCClientQZ.h"
#include "spotserver/SpotServerCommands.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

void ShowError(const QString& Text)
{
  MSG(Text, ErrorCaption);
}

// Where a stored log database name points: a bare name lies in Log/.
QString LogDatabasePath(const QString& StoredName, const QString& DataFolder)
{
  if (!StoredName.contains(u'/') && !StoredName.contains(u'\\')) {
    return DataFolder + QStringLiteral("Log/") + StoredName;
  }
  return NativeStoredPath(StoredName, DataFolder);
}

// A settings folder relative to INI/ that stays inside it.
bool IsInsideINIFolder(const QString& Folder)
{
  if (Folder.startsWith(u'/')) {
    return false;
  }
  // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
  for (const QString& part : Folder.split(u'/')) {
    if (part == QStringLiteral("..")) {
      return false;
    }
  }
  return true;
}

// The value of INIPATH and MYCALL: the one line, else empty.
QString SingleLine(const QStringList& Lines)
{
  return Lines.size() == 1 ? Lines.first() : QString();
}

}  // namespace

TSpotServerMainForm::TSpotServerMainForm(const QString& ProgramPath, const QString& DataFolder)
    : FProgramFolder(GetFolderOf(ProgramPath)), FDataFolder(DataFolder)
{
  QString error;
  FSpotFileMutex = OpenSpotFileMutex(ProgramPath, &error);
  if (!FSpotFileMutex) {
    // Without the mutex nothing can run: the exception leaves the constructor, and main() logs it
    // and returns 1.
    throw std::runtime_error(("Error CreateMutex: " + error).toStdString());
  }
  FSink = std::make_unique<TSpotSink>(FDataFolder, *FSpotFileMutex, FFilters);
  for (size_t i = 0; i < FTelnets.size(); ++i) {
    FTelnets[i] = std::make_unique<TTelnet>(int(i + 1), *FSink);
    // The channel does not exist yet; SendCommandToSpotPipe drops a report that comes before it is
    // created.
    FTelnets[i]->OnReport = [this](const QString& Report) { SendCommandToSpotPipe(Report); };
  }
  WithSpotFileMutex([this] {
    ForceFolder(FDataFolder + QStringLiteral("Temp"));
    DeleteSpotFiles(FDataFolder);
    LoadCountryData();
    FSettings = std::make_unique<TQZIniFile>(FDataFolder + QStringLiteral("INI/zelqo.ini"));
    FSettings->SaveWhenExit = false;
    ReadTimeSetup(*FSettings);
  });
  SetBandModeFolders(FProgramFolder, FDataFolder);
  FWebPoller = std::make_unique<TWebClusterPoller>(*FSink, *FSettings,
                                                   [this](const QString& Answer) { SendCommandToSpotPipe(Answer); });
  // The channel comes last because a command can reach the sink, the connections, the settings and
  // the poller, which must all exist by then.
  SpotMachineIPCClient = std::make_unique<TIPCClientQZ>(IPCChannelName(ProgramPath));
  SpotMachineIPCClient->SetOnReadEvent(
      [this](TIPCCustomQZ*, const QString& ReadStr) { SpotMachineClientReadEvent(ReadStr); });
  SpotMachineIPCClient->SetOnCloseOwnerApp([this](TIPCCustomQZ* Sender) {
    // Taking the read handler away first keeps later texts from starting commands while the
    // program closes.
    Sender->SetOnReadEvent(nullptr);
    if (OnCloseRequest) {
      OnCloseRequest();
    }
  });
}

TSpotServerMainForm::~TSpotServerMainForm()
{
  // The poller and the connections must be gone before the spot files are deleted, since a late
  // spot could otherwise bring a file back. Once the channel is reset, reports from the remaining
  // connections are dropped by the null check in SendCommandToSpotPipe.
  FWebPoller.reset();
  SpotMachineIPCClient.reset();
  for (std::unique_ptr<TTelnet>& telnet : FTelnets) {
    telnet.reset();
  }
  WithSpotFileMutex([this] { DeleteSpotFiles(FDataFolder); });
  // The tables are freed last, when the poller and the connections that feed spots to the sink no
  // longer run.
  FreeBandModeTables();
  FreeCountryTables();
}

// The program's own CountryData/: the public file, the district file and the
// operator's own file; a missing cty.dat or a broken line is reported and the
// program runs on.
void TSpotServerMainForm::LoadCountryData()
{
  const QString folder = FProgramFolder + QStringLiteral("CountryData/");
  QStringList problems;
  bool loaded = LoadCountryTables(folder + QStringLiteral("cty.dat"), 0, problems);
  for (const auto& [file, flags] :
       {std::pair{QStringLiteral("country_district.dat"), quint8(clfDistrict)},
        std::pair{QStringLiteral("country_user.dat"), quint8(clfDistrict | clfMergeByName)}}) {
    // These two files are optional: a missing one is skipped and is no error, unlike cty.dat.
    if (QFileInfo::exists(folder + file)) {
      // The call stands left of && so that this file is loaded even when an earlier one failed.
      loaded = LoadCountryTables(folder + file, flags, problems) && loaded;
    }
  }
  if (!loaded || !problems.isEmpty()) {
    ShowError(QStringLiteral("ClusterRelay: Error not load country data file!") +
              (problems.isEmpty() ? QString() : QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n"))));
  }
}

void TSpotServerMainForm::SendCommandToSpotPipe(const QString& Command)
{
  if (SpotMachineIPCClient) {
    SpotMachineIPCClient->WriteString(Command);
  }
}

QString TSpotServerMainForm::GetINIPath() const
{
  // An FINIPath of "Club" gives INI/Club/SpotServer/ in the data folder. The start value "." gives
  // INI/./SpotServer/, the same folder as an empty value.
  const QString view = FINIPath.isEmpty() ? QString() : FINIPath + u'/';
  return FDataFolder + QStringLiteral("INI/") + view + QStringLiteral("SpotServer/");
}

void TSpotServerMainForm::SetINIPath(const QString& Value)
{
  // Backslashes are converted before the check, so "..\x" is seen as "../x" and refused.
  const QString folder = QString(Value).replace(u'\\', u'/');
  // FINIPath starts as ".", so a first INIPATH with an empty value still counts as a change and
  // loads the filters.
  if (folder == FINIPath) {
    return;
  }
  if (!IsInsideINIFolder(folder)) {
    ShowError(QStringLiteral("Wrong INIPATH (") + Value + QStringLiteral(")!"));
    return;
  }
  // Must be set before the reload, because GetINIPath builds the folder from it.
  FINIPath = folder;
  FFilters.ReloadSpotFilters(GetINIPath());
}

void TSpotServerMainForm::LoadBandsAndModesFromLog()
{
  const QString name = FSettings->ReadString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QString());
  if (name.isEmpty()) {
    ShowError(QStringLiteral("ClusterRelay: no log database is set (MainSetup/DataBaseName)!"));
    return;
  }
  const std::unique_ptr<TSqlConnection> connection = CreateADOConnection(LogDatabasePath(name, FDataFolder));
  // Without a connection the band and mode tables stay as they are.
  if (!connection) {
    return;
  }
  try {
    // Uses the connection by reference; declared after it, the database object is destroyed first.
    TLogBandModeDatabase database(*connection, nullptr);
    LoadBandModeTables(database);
  } catch (const std::exception& E) {
    // The exception ends here, so a log database that cannot be read is reported and the spot
    // server runs on.
    ShowExceptionInfo(this, E);
  }
}

void TSpotServerMainForm::WithSpotFileMutex(const std::function<void()>& Change)
{
  // Waits without a time limit, so a command that needs the mutex holds up the main thread until
  // another holder lets go. The lock object ends with this scope, also when Change throws.
  const TSpotFileLock lock(*FSpotFileMutex, WaitInfinite);
  Change();
}

void TSpotServerMainForm::SpotMachineClientReadEvent(const QString& ReadStr)
{
  RunCommand(ParseSpotServerCommand(ReadStr));
}

// INITSCRIPT and unknown names are ignored without an answer: a connection
// reads its login scripts anew at every connect.
void TSpotServerMainForm::RunCommand(const TSpotServerCommand& Command)
{
  const QString& name = Command.Name;
  const QStringList& lines = Command.Lines;
  if (name == QStringLiteral("SETUP_TELNET")) {
    SetupTelnet(lines);
  } else if (name == QStringLiteral("SETUP_WWWCLUSTER")) {
    SetupWWWCluster(lines);
  } else if (name == QStringLiteral("CONNECT_TELNET")) {
    ConnectTelnet(lines);
  } else if (name == QStringLiteral("DISCONNECT_TELNET")) {
    DisconnectTelnet(lines);
  } else if (name == QStringLiteral("TELNETCMD")) {
    TelnetCommand(lines);
  } else if (name == QStringLiteral("CONNECT_WWW")) {
    FWebPoller->StartWebPoll();
  } else if (name == QStringLiteral("DISCONNECT_WWW")) {
    FWebPoller->StopWebPoll();
  } else if (name == QStringLiteral("SETUP")) {
    if (OnSetup) {
      OnSetup();
    }
  } else if (name == QStringLiteral("RELOAD_GENERAL_SETUP_FILE")) {
    ReloadGeneralSetupFile();
  } else if (name == QStringLiteral("SET_TIMEZONEINFO")) {
    // Works on the settings object without reloading its file; RELOAD_GENERAL_SETUP_FILE is the
    // command that does that.
    WithSpotFileMutex([this] { ReadTimeSetup(*FSettings); });
  } else if (name == QStringLiteral("CONTEST_ON")) {
    WithSpotFileMutex([this] { FContestMode = true; });
  } else if (name == QStringLiteral("CONTEST_OFF")) {
    WithSpotFileMutex([this] {
      // Clearing the modes in the same hold of the mutex keeps a list set by CONTEST_MODES from
      // outliving the contest. CONTEST_ON leaves the modes alone.
      FSink->SetContestModes({});
      FContestMode = false;
    });
  } else if (name == QStringLiteral("CONTEST_MODES")) {
    WithSpotFileMutex([this, &lines] { FSink->SetContestModes(lines); });
  } else if (name == QStringLiteral("INIPATH")) {
    // No line or several lines count as an empty value, which selects INI/SpotServer/ itself.
    SetINIPath(SingleLine(lines));
  } else if (name == QStringLiteral("MYCALL")) {
    FSink->SetMyCall(SingleLine(lines));
  }
}

// A connection number outside 1..3 is a wrong value: nothing is touched.
void TSpotServerMainForm::SetupTelnet(const QStringList& Lines)
{
  const QString wrong = QStringLiteral("Wrong SETUP_TELNET!");
  // The four lines are connection, automatic login, login suffix and skimmer: "2", "True", "", "0"
  // sets connection 2 to log in by itself, with no suffix and the skimmer off. The empty suffix
  // still needs its own line.
  if (Lines.size() != 4) {
    ShowError(wrong);
    return;
  }
  int connection = 0;
  bool autoLogin = false;
  bool skimmer = false;
  if (!SpotCommandConnection(Lines[0], connection) || !SpotCommandBool(Lines[1], autoLogin)) {
    ShowError(wrong + QStringLiteral(" (Values[0])"));
    return;
  }
  TTelnet& telnet = Telnet(connection);
  telnet.AutoLogin = autoLogin;
  telnet.LoginSuffix = Lines[2];
  if (!SpotCommandBool(Lines[3], skimmer)) {
    ShowError(wrong + QStringLiteral(" (Values[0])"));
    return;
  }
  telnet.SetSkimmer(skimmer);
}

void TSpotServerMainForm::SetupWWWCluster(const QStringList& Lines)
{
  // The lines are use, load once and minutes: "1", "0", "5" turns use on, load once off and sets 5
  // minutes.
  if (Lines.size() != 3) {
    ShowError(QStringLiteral("Wrong SETUP_WWWCLUSTER!"));
    return;
  }
  TWWWClusterSetup& setup = FWebPoller->Setup;
  bool minutesValid = false;
  const int minutes = Lines[2].toInt(&minutesValid);
  if (!SpotCommandBool(Lines[0], setup.Use) || !SpotCommandBool(Lines[1], setup.LoadOnce) || !minutesValid) {
    ShowError(QStringLiteral("Wrong SETUP_WWWCLUSTER (Values)!"));
    return;
  }
  setup.Minutes = minutes;
}

void TSpotServerMainForm::ConnectTelnet(const QStringList& Lines)
{
  int connection = 0;
  // A final line break adds no line, so "CONNECT_TELNET=1\r\n" has one line and is refused; an
  // empty call needs a second break.
  if (Lines.size() != 2) {
    ShowError(QStringLiteral("Wrong CONNECT_TELNET!"));
  } else if (!SpotCommandConnection(Lines[0], connection)) {
    ShowError(QStringLiteral("Wrong CONNECT_TELNET! (Values[0])"));
  } else {
    // Telnet() indexes the array with Connection - 1 and checks no range, so the number must have
    // passed SpotCommandConnection first. The call is set before Connect so that it is in place
    // when connecting starts.
    Telnet(connection).ConnectCall = Lines[1];
    Telnet(connection).Connect();
  }
}

void TSpotServerMainForm::DisconnectTelnet(const QStringList& Lines)
{
  int connection = 0;
  if (Lines.size() != 1) {
    ShowError(QStringLiteral("Wrong DISCONNECT_TELNET!"));
  } else if (!SpotCommandConnection(Lines[0], connection)) {
    ShowError(QStringLiteral("Wrong DISCONNECT_TELNET! (Values[0])"));
  } else {
    Telnet(connection).Disconnect();
  }
}

void TSpotServerMainForm::TelnetCommand(const QStringList& Lines)
{
  int connection = 0;
  if (Lines.size() != 2) {
    ShowError(QStringLiteral("Wrong TELNETCMD (Count <> 2)!"));
  } else if (!SpotCommandConnection(Lines[0], connection) || !Telnet(connection).SendCommand(Lines[1])) {
    ShowError(QStringLiteral("Wrong TELNETCMD (Values[0])!"));
  }
}

void TSpotServerMainForm::ReloadGeneralSetupFile()
{
  WithSpotFileMutex([this] {
    // The reload comes first because LoadBandsAndModesFromLog takes the database name from these
    // settings; one hold of the mutex covers both steps.
    FSettings->ReloadIniFile();
    LoadBandsAndModesFromLog();
  });
}
