#include "ui/WindowMenu.h"

#include "ui/DisplayFormats.h"

#include <string>

namespace {

const QString WindowsMenu = QStringLiteral("Windows");
constexpr TFormCreateParams Dressed = fcpTranslate | fcpCaptionPanel;

TMainMenuRow Command(const QString& Menu, const QString& MenuName, const char* Caption, bool Checkable = false)
{
  return {Menu, MenuName, QString::fromUtf8(Caption), QString(), caFree, 0, Checkable};
}

TMainMenuRow Window(const QString& Menu, const char* MenuName, const char* Caption, const char* WindowName,
                    TFormCreateParams Params = Dressed, TCloseAction CloseAction = caFree)
{
  TMainMenuRow row = Command(Menu, QString::fromLatin1(MenuName), Caption);
  row.WindowName = QString::fromLatin1(WindowName);
  row.CloseAction = CloseAction;
  row.Params = Params;
  return row;
}

std::vector<TMainMenuRow> FileRows()
{
  const QString file = QStringLiteral("File");
  const QString import = file + QStringLiteral("/Import");
  const QString synch = file + QStringLiteral("/Synchronize download log (Only CFM QSO)");
  return {
      Command(file, "NewLogMenu", "New/Open log in database"),
      Command(file, "NewDataBaseMenu", "New/Open database"),
      Command(file, "LogsPopupMenu", "Quick log switch"),
      Command(file, "ClearLogMenu", "Clear log"),
      Command(import, "ImportADIFMenu", "ADIF"),
      Command(import, "ImportCabrilloMenu", "Cabrillo"),
      Command(import, "ImportExcelMenu", "Excel"),
      Command(import, "ImportTextMenu", "Text"),
      Command(synch, "SynchLoTWMenu", "LoTW"),
      Command(synch, "SynchClublogMenu", "Club Log"),
      Command(synch, "SyncheQSLMenu", "eQSL"),
      Command(synch, "SynchHamlogMenu", "Hamlog"),
      Command(file + QStringLiteral("/Export"), "ExportADIFMenu", "ADIF format (*.adi)"),
      Command(file + QStringLiteral("/Export"), "ExportCabrilloMenu", "Cabrillo format (*.*)"),
      Command(file + QStringLiteral("/Export"), "ExportEDIMenu", "EDI format (*.edi)"),
      Command(file + QStringLiteral("/Export"), "ExportTextMenu", "Format text file (*.*)"),
      Command(file + QStringLiteral("/Export"), "ExportExcelMenu", "Excel format (*.xlsx)"),
      Command(file, "QSLRequestMenu", "QSL request"),
      Command(file, "NetSetupMenu", "Net setup"),
      Window(file, "SynhMenu", "Synchronize", "Synh", fcpModal | fcpTranslate),
      Command(file, "SynchUserDatabaseMenu", "Synchronize User and Log DataBases"),
      Command(file, "CorrectLogDataMenu", "Correct log data"),
      Command(file, "CreateProfileMenu", "Create/edit profile"),
      Command(file, "ArchiveCreateMenu", "Create backup archive now"),
      Command(file, "ExitMenu", "Exit"),
  };
}

// The connection items of both radios; their captions follow each radio's
// settings (SetRadioMenu).
std::vector<TMainMenuRow> RadioRows()
{
  std::vector<TMainMenuRow> rows;
  for (const char* radio : {"1", "2"}) {
    const QString menu = QStringLiteral("Radio/Radio") + QLatin1String(radio);
    const auto name = [radio](const char* Kind) {
      return QLatin1String(Kind) + QStringLiteral("Radio") + QLatin1String(radio) + QStringLiteral("Menu");
    };
    rows.push_back(
        Command(menu, QStringLiteral("Radio") + QLatin1String(radio) + QStringLiteral("SetupMenu"), "Setup"));
    rows.push_back(Command(menu, name("None"), "None", true));
    for (const char* kind : {"RovAD", "OmniRig", "TCI", "Hamlib", "Flrig"}) {
      rows.push_back(Command(menu, name(kind), (std::string(kind) + radio).c_str(), true));
    }
    rows.push_back(Command(menu, QStringLiteral("Radio") + QLatin1String(radio) + QStringLiteral("OpenCloseCWPTTMenu"),
                           "Close CW/PTT Port", true));
  }
  return rows;
}

std::vector<TMainMenuRow> HelpRows()
{
  const QString menu = QStringLiteral("Help");
  return {
      Window(menu, "HotKeysHelpMenu", "Hot keys help", "HotKeysHelp"),
      Command(menu, "CheckNewVersionMenu", "Check new version"),
      Command(menu, "AboutMenu", "About"),
  };
}

std::vector<TMainMenuRow> LogWindowRows()
{
  const QString& menu = WindowsMenu;
  return {
      Window(menu, "GridMenu", "Log window", "Grid"),
      Window(menu, "QSOEntryMenu", "QSO entry window", "QSOEntry", fcpCaptionPanel),
      Window(menu, "QSOManuallyEntryMenu", "QSO manually entry/edit", "QSOManuallyEntry"),
      Window(menu, "PrevQSOMenu", "Previous QSO", "PrevQSO"),
      Window(menu, "CallsQueueMenu", "Calls queue window", "CallsQueue"),
      Window(menu, "ClockMenu", "Clock", "Clock", 0),
      Command(menu, "MessagesWindowMenu", "Messages window"),
  };
}

std::vector<TMainMenuRow> StationWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Radio and keying");
  return {
      Window(menu, "FreqMenu", "Frequency window", "Freq", 0),
      Window(menu, "CWMenu", "CW paddle", "CW", Dressed, caHide),
      Window(menu, "VoiceMenu", "Voice keyer", "Voice"),
      Window(menu, "DigitalMenu", "Digital modes", "Digital"),
      Window(menu, "RadioSpectrumMenu", "Radio spectrum", "RadioSpectrum", fcpTranslate),
      Window(menu, "JTActiveCallsMenu", "WSJT-X/JTDX active calls", "JTActiveCalls"),
      Window(menu, "RecorderMenu", "QSO recorder", "Recorder", 0),
      Window(menu, "TestCATMenu", "Test CAT window", "TestCAT", 0),
  };
}

std::vector<TMainMenuRow> SpotWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Spots and band maps");
  return {
      Window(menu, "ClusterMenu", "DX cluster", "Cluster"),
      Window(menu, "TelnetMenu", "Telnet", "Telnet", fcpTranslate),
      Window(menu, "MySpotsMenu", "My spots", "MySpots"),
      Window(menu, "SendSpotMenu", "Send spot", "SendSpot"),
      Window(menu, "BandmapMenu", "Band map - Radio1", "BandMap"),
      Window(menu, "Bandmap2Menu", "Band map - Radio2", "BandMap2"),
      Window(menu, "HorizontalBandmapMenu", "Horizontal Band map - Radio1", "HorizontalBandMap"),
      Window(menu, "HorizontalBandmap2Menu", "Horizontal Band map - Radio2", "HorizontalBandMap2"),
      Window(menu, "BeaconsMenu", "Beacons", "Beacons"),
      Command(menu + QStringLiteral("/Band review windows..."), "OpenBandReviewWindowMenu", "Open band review window"),
      Command(menu, "SpotMachineSetupMenu", "Spot machine setup"),
  };
}

std::vector<TMainMenuRow> MapWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Maps");
  return {
      Window(menu, "AzimuthMenu", "Azimuth map", "Azimuth"),
      Window(menu, "MapMenu", "World map", "Map"),
      Window(menu, "GlobeMenu", "Globe", "Globe"),
      Window(menu, "WWLocMapMenu", "Locator map", "WWLocMap"),
      Window(menu, "SolarIndexMapMenu", "Solar index map", "SolarIndexMap"),
      Window(menu, "PropagationMenu", "Propagation", "Propagation", fcpTranslate),
      Window(menu, "CompasMenu", "Compass", "Compas"),
  };
}

std::vector<TMainMenuRow> SearchWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Callbooks and look-ups");
  return {
      Window(menu, "QRZCOMMenu", "QRZ.com", "QRZCOM"),
      Window(menu, "QRZRUMenu", "QRZ.ru", "QRZRU"),
      Window(menu, "HamQTHMenu", "HamQTH", "HamQTH"),
      Window(menu, "QRZCallbookMenu", "QRZ callbook CD", "QRZCallbook"),
      Window(menu, "InternalCallbookMenu", "Internal callbook", "InternalCallbook"),
      Window(menu, "ManagerMenu", "QSL managers", "Manager"),
      Window(menu, "QslDirMenu", "QSL direct addresses", "QslDir"),
      Window(menu, "QSLInfoDeMenu", "QSLInfo.de", "QSLInfoDe"),
      Window(menu, "eQSLSearchMenu", "eQSL search", "eQSLSearch"),
      Window(menu, "ClublogMenu", "Club Log search", "Clublog"),
      Window(menu, "Search425Menu", "425dxn search", "Search425"),
      Window(menu, "DXSummitMenu", "DX Summit search", "DXSummit"),
      Window(menu, "DXCalendarMenu", "425 DXN calendar", "DXCalendar"),
      Window(menu, "ADXODXInfoMenu", "ADXO DX info", "ADXODXInfo"),
      Window(menu, "LoTWUsersMenu", "LoTW/eQSL/Hamlog Users", "DownloadServiceUsers"),
      Window(menu, "ClubsMemberMenu", "Club members", "ClubsMember"),
      Window(menu, "RICTableMenu", "RIC table", "RICTable"),
      Window(menu, "LocatorsBaseMenu", "Locators base", "LocatorsBase"),
      Window(menu, "NonStandardCallMenu", "Non-standard calls", "NonStandardCall", fcpModal | Dressed),
      Window(menu, "MasterDatMenu", "master.dat", "MasterDat"),
  };
}

std::vector<TMainMenuRow> StatisticWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Statistics and awards");
  return {
      Window(menu, "WorkedConfirmedMenu", "Worked/Confirmed", "WorkedConfirmed"),
      Window(menu, "ShowAwardMenu", "Award", "ShowAward"),
      Window(menu, "StateCountyStatisticMenu", "State/County statistic", "StateCountyStatistic"),
      Window(menu, "BandModeStatisticMenu", "Band/Mode statistic", "BandModeStatistic"),
      Window(menu, "WkdCallsMenu", "Worked calls", "WkdCalls"),
      Window(menu, "UniqueCallsMenu", "Unique calls", "UniqueCalls", fcpTranslate),
  };
}

std::vector<TMainMenuRow> ContestWindowRows()
{
  const QString menu = WindowsMenu + QStringLiteral("/Contest");
  return {
      Window(menu, "ContestMainMenu", "Contest Window", "ContestMain"),
      Window(menu, "ContestMasterDatMenu", "Contest master.dat", "ContestMasterDat"),
      Window(menu, "ContestScoreMenu", "Score", "ContestScore"),
      Window(menu, "ContestMultMenu", "Worked Mults", "ContestMult"),
  };
}

// The items a view keeps that switch a behaviour of the main window, the
// online services and the map programs.
std::vector<TMainMenuRow> OptionRows()
{
  const QString menu = QStringLiteral("Options");
  std::vector<TMainMenuRow> rows = {
      Command(menu, "ShowButtonPanelMemu", "Show button panel", true),
      Command(menu, "LockWindowsMenu", "Lock windows", true),
      Command(menu, "CTYMenu", "CTY.DAT"),
      Command(menu, "CTYUpdateMenu", "Manually update CTY.DAT"),
      Command(menu, "CTY_AutoUpdateMenu", "Auto update CTY.DAT at log start", true),
      Command(menu, "GeneralSetupMenu", "General setup"),
      Command(menu, "GPSSetupMenu", "GPS setup"),
      Window(menu, "HotKeysSetupMenu", "Hot key's", "HotKeysSetup"),
      Command(menu + QStringLiteral("/Digital engine"), "MMVariDigitalEngine", "MMVary", true),
      Command(menu + QStringLiteral("/Digital engine"), "MMTTYDigitalEngine", "MMTTY", true),
      Command(menu + QStringLiteral("/Digital engine"), "FldigiDigitalEngine", "Fldigi", true),
      Command(menu, "UseDXAtlasMenu", "Use DX Atlas", true),
      Command(menu, "UseBandMasterMenu", "Use Band Master", true),
      Command(menu, "UseHamCAPMenu", "Use Ham CAP", true),
  };
  const std::pair<const char*, const char*> services[] = {{"LoTW", "LoTW"}, {"eQSL", "eQSL"}, {"Clublog", "Club Log"}};
  for (const auto& [service, caption] : services) {
    const QString serviceMenu = menu + u'/' + QString::fromLatin1(caption);
    const auto item = [&](const char* Kind) {
      return QString::fromLatin1(Kind) + QLatin1String(service) + QStringLiteral("Menu");
    };
    rows.push_back(Command(serviceMenu, item("UploadBeforeClose"), "Upload not sent QSO before closing log", true));
    rows.push_back(Command(serviceMenu, item("CombinedUpload"), "Use this service for combined Upload", true));
    rows.push_back(Command(serviceMenu, item("CombinedDownload"), "Use this service for combined Download", true));
    rows.push_back(Command(serviceMenu, item("Download"), "Download log"));
  }
  // The uploads and the combined upload and download (ui/gui/QSLServiceHooks.cpp).
  rows.push_back(Command(menu + QStringLiteral("/LoTW"), QStringLiteral("UploadToLoTWMenu"), "Upload QSO to LoTW"));
  rows.push_back(Command(menu + QStringLiteral("/eQSL"), QStringLiteral("UploadToeQSLMenu"), "Upload QSO to eQSL"));
  rows.push_back(
      Command(menu + QStringLiteral("/Club Log"), QStringLiteral("UploadToClublogMenu"), "Upload QSO to ClubLog"));
  rows.push_back(Command(menu, QStringLiteral("UploadToHamlogMenu"), "Generate ADIF for Hamlog upload"));
  rows.push_back(Command(menu, QStringLiteral("UploadToQRZCOMMenu"), "Generate ADIF for QRZ.com upload"));
  rows.push_back(Command(menu, QStringLiteral("UploadCombinedMenu"), "Upload QSO to"));
  rows.push_back(Command(menu, QStringLiteral("DownloadCombinedMenu"), "Download QSO from"));
  return rows;
}

// The choice of the outside decoder program: one checked program item, and
// the item that starts and stops the chosen program's link.
std::vector<TMainMenuRow> ExtProgRows()
{
  const QString menu = QStringLiteral("Options/External program");
  return {
      Command(menu, "NotUseExtProgMenu", "External program not used", true),
      Command(menu, "UseWSJTMenu", "Use WSJT-X", true),
      Command(menu, "UseJTDXMenu", "Use JTDX", true),
      Command(menu, "UseMSHVMenu", "Use MSHV", true),
      Command(menu, "UseTrueTTYMenu", "Use TrueTTY", true),
      Command(menu, "UseCWTypeMenu", "Use CwType", true),
      Command(menu, "UseCWGetMenu", "Use CwGet", true),
      Command(menu, "UseFldigiMenu", "Use fldigi", true),
      Command(menu, "UseDM780Menu", "Use DM780", true),
      Command(menu, "UseMixWMenu", "Use MixW", true),
      Command(menu, "StartStopUseExtProgMenu", "Use External program", true),
      Command(menu, "ExtProgSetupMenu", "Setup for external programs"),
  };
}

// The display format items (checked one per group), the log corrections,
// printing, statistics colours and the tools of the main window.
std::vector<TMainMenuRow> MainCommandRows()
{
  const QString formats = QStringLiteral("Options/Formats");
  const std::pair<const char*, const std::vector<TFormatItem>*> groups[] = {
      {"/Time", &TimeFormatItems()},
      {"/Date", &DateFormatItems()},
      {"/Date edit", &DateEditFormatItems()},
      {"/Frequency", &FreqUnitItems()},
      {"/Frequency/MHz decimal places", &FreqDigitItems()}};
  std::vector<TMainMenuRow> rows;
  for (const auto& [menu, items] : groups) {
    for (const TFormatItem& item : *items) {
      rows.push_back(Command(formats + QLatin1String(menu), item.MenuName, item.Caption.toUtf8().constData(), true));
    }
  }
  const QString log = QStringLiteral("Log");
  const QString print = QStringLiteral("File/Print");
  const QString colors = QStringLiteral("Options/Statistic colors");
  const QString tools = QStringLiteral("Tools");
  const QString find = log + QStringLiteral("/Find data for QSOs");
  const std::vector<TMainMenuRow> commands = {
      Command(log + QStringLiteral("/Find RDA"), "ForAllRDAMenu", "For all stations"),
      Command(log + QStringLiteral("/Find RDA"), "ForSelectedRDAMenu", "For selected stations"),
      Command(print, "ShowDesignMenu", "Show QSL and log design"),
      Command(print, "PrintLogMenu", "Log"),
      Command(print, "PrintQSLMenu", "QSL"),
      Command(colors, "StatWkdColorMenu", "Worked"),
      Command(colors, "StatCfmColorMenu", "Confirmed"),
      Command(colors, "StatSentColorMenu", "Sent"),
      Command(colors, "StatNoneQSOColorMenu", "No QSO"),
      Command(tools, "StartGPSMenu", "Start GPS"),
      Command(tools, "CalculatorMenu", "Calculator"),
      Command(tools, "CountrylistEditorMenu", "Countrylist editor"),
      Command(tools, "LoadProgramOnStartMenu", "Load program on start"),
      Command(tools, "SelectProfile", "Select active profile"),
      Command(tools + QStringLiteral("/Web pages"), "OpenLoTWURLMenu", "LoTW"),
      Command(tools + QStringLiteral("/Web pages"), "OpeneQSLURLMenu", "eQSL"),
      Command(tools + QStringLiteral("/Web pages"), "OpenClublogURLMenu", "Club Log"),
      Command(tools + QStringLiteral("/Web pages"), "OpenPSLReporterURLMenu", "PSK Reporter"),
      Command(find, "FindLocalBaseMenu", "From Local Database"),
      Command(find + QStringLiteral("/From Internet"), "FindQRZCOMMenu", "QRZ.com"),
      Command(find + QStringLiteral("/From Internet"), "FindQRZRUMenu", "QRZ.ru"),
      Command(find + QStringLiteral("/From Internet"), "FindHamQTHMenu", "HamQTH"),
      Command(find + QStringLiteral("/From Internet"), "FindeQSLMenu", "eQSL"),
  };
  rows.insert(rows.end(), commands.begin(), commands.end());
  return rows;
}

// The filter and sort of the log view and the view templates.
std::vector<TMainMenuRow> FilterRows()
{
  const QString log = QStringLiteral("Log");
  return {
      Command(log, "SetFilterMenu", "Set filter", true),
      Command(log, "ClearFilterMenu", "Clear filter"),
      Command(log, "ExpandedSortMenu", "Expanded sort"),
      Command(log, "AdvancentsearchMenu", "Advancend search"),
      Command(QStringLiteral("Options"), "SelectViewMenu", "Select view"),
  };
}

std::vector<TMainMenuRow> BuildMainMenuRows()
{
  std::vector<TMainMenuRow> rows;
  for (const auto& part : {FileRows(), LogWindowRows(), StationWindowRows(), SpotWindowRows(), MapWindowRows(),
                           SearchWindowRows(), StatisticWindowRows(), ContestWindowRows(), OptionRows(), ExtProgRows(),
                           RadioRows(), HelpRows(), MainCommandRows(), FilterRows()}) {
    rows.insert(rows.end(), part.begin(), part.end());
  }
  return rows;
}

}  // namespace

const std::vector<TMainMenuRow>& MainMenuRows()
{
  static const std::vector<TMainMenuRow> rows = BuildMainMenuRows();
  return rows;
}

const TMainMenuRow* FindWindowMenuRow(const QString& MenuOrWindowName)
{
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (!row.WindowName.isEmpty() && (row.MenuName.compare(MenuOrWindowName, Qt::CaseInsensitive) == 0 ||
                                      row.WindowName.compare(MenuOrWindowName, Qt::CaseInsensitive) == 0)) {
      return &row;
    }
  }
  return nullptr;
}

const QStringList& DefaultViewMenus()
{
  static const QStringList menus = {QStringLiteral("QSOEntryMenu"), QStringLiteral("GridMenu")};
  return menus;
}

const QStringList& ViewRestoreMenus()
{
  static const QStringList menus = {
      QStringLiteral("CWMenu"),
      QStringLiteral("QSOEntryMenu"),
      QStringLiteral("ContestMainMenu"),
      QStringLiteral("GridMenu"),
      QStringLiteral("QSOManuallyEntryMenu"),
      QStringLiteral("ClockMenu"),
      QStringLiteral("PropagationMenu"),
      QStringLiteral("AzimuthMenu"),
      QStringLiteral("MapMenu"),
      QStringLiteral("WWLocMapMenu"),
      QStringLiteral("ManagerMenu"),
      QStringLiteral("BandMapMenu"),
      QStringLiteral("BandMap2Menu"),
      QStringLiteral("HorizontalBandMapMenu"),
      QStringLiteral("HorizontalBandMap2Menu"),
      QStringLiteral("ClusterMenu"),
      QStringLiteral("VoiceMenu"),
      QStringLiteral("FreqMenu"),
      QStringLiteral("JTActiveCallsMenu"),
      QStringLiteral("GlobeMenu"),
      QStringLiteral("LoTWUsersMenu"),
      QStringLiteral("CallsQueueMenu"),
      QStringLiteral("TelnetMenu"),
      QStringLiteral("MySpotsMenu"),
      QStringLiteral("RICTableMenu"),
      QStringLiteral("QRZCallbookMenu"),
      QStringLiteral("CompasMenu"),
      QStringLiteral("LocatorsBaseMenu"),
      QStringLiteral("ClubsMemberMenu"),
      QStringLiteral("QRZCOMMenu"),
      QStringLiteral("QRZRUMenu"),
      QStringLiteral("Search425Menu"),
      QStringLiteral("DXSummitMenu"),
      QStringLiteral("SolarIndexMapMenu"),
      QStringLiteral("QslDirMenu"),
      QStringLiteral("ClublogMenu"),
      QStringLiteral("eQSLSearchMenu"),
      QStringLiteral("QSLInfoDeMenu"),
      QStringLiteral("HamQTHMenu"),
      QStringLiteral("BeaconsMenu"),
      QStringLiteral("UniqueCallsMenu"),
      QStringLiteral("MasterDatMenu"),
      QStringLiteral("ShowAwardMenu"),
      QStringLiteral("WkdCallsMenu"),
      QStringLiteral("BandModeStatisticMenu"),
      QStringLiteral("RadioSpectrumMenu"),
      QStringLiteral("SendSpotMenu"),
  };
  return menus;
}

const QStringList& ViewContestMenus()
{
  static const QStringList menus = {QStringLiteral("ContestMasterDatMenu"), QStringLiteral("ContestScoreMenu"),
                                    QStringLiteral("ContestMultMenu")};
  return menus;
}

const QStringList& ViewLateMenus()
{
  static const QStringList menus = {QStringLiteral("PrevQSOMenu"), QStringLiteral("WorkedConfirmedMenu"),
                                    QStringLiteral("DigitalMenu")};
  return menus;
}

const QStringList& ViewCloseWindows()
{
  // The contest sub-windows and the contest main window close last.
  static const QStringList windows = {
      QStringLiteral("WorkedConfirmed"),
      QStringLiteral("PrevQSO"),
      QStringLiteral("RadioSpectrum"),
      QStringLiteral("QSLPicture"),
      QStringLiteral("Recorder"),
      QStringLiteral("UniqueCalls"),
      QStringLiteral("MemoOutput"),
      QStringLiteral("Beacons"),
      QStringLiteral("HotKeysSetup"),
      QStringLiteral("ShowAward"),
      QStringLiteral("WkdCalls"),
      QStringLiteral("BandModeStatistic"),
      QStringLiteral("NewVersion"),
      QStringLiteral("Find"),
      QStringLiteral("ClubsMember"),
      QStringLiteral("GPSSetting"),
      QStringLiteral("Compas"),
      QStringLiteral("StateCountyStatistic"),
      QStringLiteral("Telnet"),
      QStringLiteral("MySpots"),
      QStringLiteral("ChangeDataForCall"),
      QStringLiteral("QslDir"),
      QStringLiteral("Clublog"),
      QStringLiteral("eQSLSearch"),
      QStringLiteral("QSLInfoDe"),
      QStringLiteral("DXSummit"),
      QStringLiteral("Search425"),
      QStringLiteral("HamQTH"),
      QStringLiteral("GroupEdit"),
      QStringLiteral("HotKeysHelp"),
      QStringLiteral("Clock"),
      QStringLiteral("Propagation"),
      QStringLiteral("QRZCallbook"),
      QStringLiteral("Freq"),
      QStringLiteral("Synh"),
      QStringLiteral("QRZCOM"),
      QStringLiteral("QRZRU"),
      QStringLiteral("Manager"),
      QStringLiteral("Globe"),
      QStringLiteral("Map"),
      QStringLiteral("Azimuth"),
      QStringLiteral("WWLocMap"),
      QStringLiteral("Cluster"),
      QStringLiteral("Voice"),
      QStringLiteral("CW"),
      QStringLiteral("BandMap"),
      QStringLiteral("BandMap2"),
      QStringLiteral("HorizontalBandMap"),
      QStringLiteral("HorizontalBandMap2"),
      QStringLiteral("QSOManuallyEntry"),
      QStringLiteral("Grid"),
      QStringLiteral("MyDataForQSO"),
      QStringLiteral("EditQSLInfo"),
      QStringLiteral("DownloadServiceUsers"),
      QStringLiteral("DXCalendar"),
      QStringLiteral("ADXODXInfo"),
      QStringLiteral("QSOForBandMode"),
      QStringLiteral("CallsQueue"),
      QStringLiteral("MasterDat"),
      QStringLiteral("QSOEntry"),
      QStringLiteral("RICTable"),
      QStringLiteral("LocatorsBase"),
      QStringLiteral("SolarIndexMap"),
      QStringLiteral("InternalCallbook"),
      QStringLiteral("JTActiveCalls"),
      QStringLiteral("SendSpot"),
      QStringLiteral("NewItemsReport"),
      QStringLiteral("ContestMasterDat"),
      QStringLiteral("ContestScore"),
      QStringLiteral("ContestMult"),
      QStringLiteral("ContestMain"),
  };
  return windows;
}

const QStringList& MainFormPropList()
{
  static const QStringList props = {
      QStringLiteral("WorkedConfirmedMenu.Checked"),
      QStringLiteral("ClockMenu.Checked"),
      QStringLiteral("PropagationMenu.Checked"),
      QStringLiteral("GridMenu.Checked"),
      QStringLiteral("QSOEntryMenu.Checked"),
      QStringLiteral("ManagerMenu.Checked"),
      QStringLiteral("PrevQSOMenu.Checked"),
      QStringLiteral("AzimuthMenu.Checked"),
      QStringLiteral("MapMenu.Checked"),
      QStringLiteral("WWLocMapMenu.Checked"),
      QStringLiteral("GlobeMenu.Checked"),
      QStringLiteral("ClusterMenu.Checked"),
      QStringLiteral("TelnetMenu.Checked"),
      QStringLiteral("MySpotsMenu.Checked"),
      QStringLiteral("CWMenu.Checked"),
      QStringLiteral("DigitalMenu.Checked"),
      QStringLiteral("BandmapMenu.Checked"),
      QStringLiteral("Bandmap2Menu.Checked"),
      QStringLiteral("HorizontalBandmapMenu.Checked"),
      QStringLiteral("HorizontalBandmap2Menu.Checked"),
      QStringLiteral("VoiceMenu.Checked"),
      QStringLiteral("FREQMenu.Checked"),
      QStringLiteral("QSOManuallyEntryMenu.Checked"),
      QStringLiteral("BeaconsMenu.Checked"),
      QStringLiteral("MasterDatMenu.Checked"),
      QStringLiteral("RecorderMenu.Checked"),
      QStringLiteral("JTActiveCallsMenu.Checked"),
      QStringLiteral("ShowAwardMenu.Checked"),
      QStringLiteral("RadioSpectrumMenu.Checked"),
      QStringLiteral("SendSpotMenu.Checked"),
      QStringLiteral("ContestMainMenu.Checked"),
      QStringLiteral("ContestMasterDatMenu.Checked"),
      QStringLiteral("ContestScoreMenu.Checked"),
      QStringLiteral("ContestMultMenu.Checked"),
      QStringLiteral("LoTWUsersMenu.Checked"),
      QStringLiteral("CallsQueueMenu.Checked"),
      QStringLiteral("RICTableMenu.Checked"),
      QStringLiteral("QRZCallbookMenu.Checked"),
      QStringLiteral("ClubsMemberMenu.Checked"),
      QStringLiteral("QRZCOMMenu.Checked"),
      QStringLiteral("QRZRUMenu.Checked"),
      QStringLiteral("Search425Menu.Checked"),
      QStringLiteral("DXSummitMenu.Checked"),
      QStringLiteral("QslDirMenu.Checked"),
      QStringLiteral("ClublogMenu.Checked"),
      QStringLiteral("eQSLSearchMenu.Checked"),
      QStringLiteral("QSLInfoDeMenu.Checked"),
      QStringLiteral("HAMQTHMenu.Checked"),
      QStringLiteral("SolarIndexMapMenu.Checked"),
      QStringLiteral("UniqueCallsMenu.Checked"),
      QStringLiteral("WkdCallsMenu.Checked"),
      QStringLiteral("BandModeStatisticMenu.Checked"),
      QStringLiteral("ShowButtonPanelMemu.Checked"),
      QStringLiteral("LockWindowsMenu.Checked"),
      QStringLiteral("CompasMenu.Checked"),
      QStringLiteral("LocatorsBaseMenu.Checked"),
      QStringLiteral("MainToolBar.Height"),
      QStringLiteral("UploadBeforeCloseLoTWMenu.Checked"),
      QStringLiteral("UploadBeforeCloseeQSLMenu.Checked"),
      QStringLiteral("UploadBeforeCloseClublogMenu.Checked"),
      QStringLiteral("CombinedUploadLoTWMenu.Checked"),
      QStringLiteral("CombinedDownloadLoTWMenu.Checked"),
      QStringLiteral("CombinedUploadeQSLMenu.Checked"),
      QStringLiteral("CombinedDownloadeQSLMenu.Checked"),
      QStringLiteral("CombinedUploadClublogMenu.Checked"),
      QStringLiteral("CombinedDownloadClublogMenu.Checked"),
      QStringLiteral("UseDXAtlasMenu.Checked"),
      QStringLiteral("UseBandMasterMenu.Checked"),
      QStringLiteral("UseHamCAPMenu.Checked"),
  };
  return props;
}
