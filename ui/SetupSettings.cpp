/*
 * Keeps the setup window's settings as one table of rows, each with its page, control, ini section
 * and key, type and default text, and reads and writes them by that type. A default passes through
 * ExpandDefault and SetupKeyDefault before ReadSetupKey hands it to the ini file as the fallback.
 * What a change requires afterwards is gathered as flags in SetupChanges, which SetupFollowUp
 * reduces to a single action. The remaining functions serve single topics: the ADIF name mapping
 * in its own ini file, the process priority, the numbered rotor sections, the order of the
 * callbook services and the locator check address.
 */
#include "ui/SetupSettings.h"

#include "Utils/CountryStatus.h"
#include "Utils/IniFile.h"
#include "Utils/TimersUnit.h"
#include "logstore/FieldTags.h"
#include "ui/DisplayFormats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// clang-format off
const std::vector<TSetupKey> Keys = {
  // ---- General
  {"GeneralTabSheet", "CallEdit", "MainSetup", "Call", sktText, "", "Call", 0, 20},
  {"GeneralTabSheet", "CountryComboBox", "MainSetup", "Country", sktText, "", "Country"},
  {"GeneralTabSheet", "NameEdit", "MainSetup", "Name", sktText, "", "Name", 0, 20},
  {"GeneralTabSheet", "QTHEdit", "MainSetup", "QTH", sktText, "", "QTH"},
  {"GeneralTabSheet", "LatitudeGrEdit", "MainSetup", "LatitudeGr", sktText, "0", "Latitude (deg)", 0, 3},
  {"GeneralTabSheet", "LatitudeMinEdit", "MainSetup", "LatitudeMin", sktText, "0", "Latitude (min)", 0, 2},
  {"GeneralTabSheet", "LatitudeSecEdit", "MainSetup", "LatitudeSec", sktText, "0", "Latitude (sec)", 0, 2},
  {"GeneralTabSheet", "LongitudeGrEdit", "MainSetup", "LongitudeGr", sktText, "0", "Longitude (deg)", 0, 4},
  {"GeneralTabSheet", "LongitudeMinEdit", "MainSetup", "LongitudeMin", sktText, "0", "Longitude (min)", 0, 2},
  {"GeneralTabSheet", "LongitudeSecEdit", "MainSetup", "LongitudeSec", sktText, "0", "Longitude (sec)", 0, 2},
  {"GeneralTabSheet", "LocatorLenComboBox", "MainSetup", "LocatorLen", sktIndex, "0", "Locator length", 0, 0, 0, "6|8|10"},
  {"GeneralTabSheet", "StateEdit", "MainSetup", "State", sktText, "", "State"},
  {"GeneralTabSheet", "CountyEdit", "MainSetup", "County", sktText, "", "County"},
  {"GeneralTabSheet", "IOTAEdit", "MainSetup", "IOTA", sktText, "", "IOTA"},
  {"GeneralTabSheet", "WFFEdit", "MainSetup", "WFF", sktText, "", "WFF"},
  {"GeneralTabSheet", "TrcvrEdit", "MainSetup", "Trcvr", sktText, "", "Transceiver"},
  {"GeneralTabSheet", "AntennaEdit", "MainSetup", "Antenna", sktText, "", "Antenna"},
  {"GeneralTabSheet", "PowerEdit", "MainSetup", "Power", sktText, "", "Power"},
  {"GeneralTabSheet", "UTCEdit", "TimeSetup", "UTC", sktFloat, "0", "Different from UTC"},
  {"GeneralTabSheet", "UseTimeZoneCheckBox", "TimeSetup", "UseTimeZone", sktBool, "True", "Use system time zone information"},
  // ---- Default
  {"DefaultTabSheet", "SynchTimeCheckBox", "Time", "Synch", sktBool, "False", "Synchronize time"},
  {"DefaultTabSheet", "TimeServerComboBox", "Time", "URLServer", sktText, "", "Time server"},
  {"DefaultTabSheet", "SynchIntervalSpinEdit", "Time", "Interval", sktInteger, "15", "Interval, min", 1, 120},
  {"DefaultTabSheet", "StickyWindowsCheckBox", "MainSetup", "StickyWindows", sktBool, "False", "Sticky Windows (Need reload program)"},
  {"DefaultTabSheet", "DecimalSeparatorEdit", "MainSetup", "DecimalSeparator", sktChar, "%DECSEP%", "Decimal separator (Need recalc stat Ctrl+Q)"},
  {"DefaultTabSheet", "ThousandSeparatorEdit", "MainSetup", "ThousandSeparator", sktChar, "%THOUSEP%", "Thousand separator (Need recalc stat Ctrl+Q)"},
  {"DefaultTabSheet", "ShowErrorWindowCheckBox", "MainSetup", "ShowErrorWindow", sktBool, "False", "Show error window"},
  {"DefaultTabSheet", "UseSelfIniViewCheckBox", "MainSetup", "UseSelfIniView", sktBool, "False", "Use for each log separate view", 0, 0, scReloadView},
  {"DefaultTabSheet", "ShowErrorInternetCheckBox", "MainSetup", "ShowErrorInternet", sktBool, "False", "Show error Internet connection"},
  {"DefaultTabSheet", "CheckNewVersionCheckBox", "MainSetup", "CheckNewVersion", sktBool, "True", "Check for new Releases"},
  {"DefaultTabSheet", "CheckNewPrereleaseCheckBox", "MainSetup", "CheckNewPrereleaseVersion", sktBool, "False", "Check for new Prereleases"},
  {"DefaultTabSheet", "PriorityClassComboBox", "MainSetup", "SetPriorityClass", sktIndex, "3", "Process priority", 0, 0, 0,
   "Realtime|High|Above nornal|Normal|Below normal|Low"},
  {"DefaultTabSheet", "UseMouseWheelHookCheckBox", "MainSetup", "UseMouseWheelHook", sktBool, "True", "Use mouse wheel hook", 0, 0, scRestart},
  {"DefaultTabSheet", "AutoSaveViewTemplateCheckBox", "MainSetup", "AutoSaveViewTemplate", sktBool, "False", "Auto save view template"},
  {"DefaultTabSheet", "TurnOffSleepModeCheckBox", "MainSetup", "TurnOffSleepMode", sktBool, "False", "Disable computer sleep mode"},
  // ---- Backup
  {"BackupTabSheet", "ExitBackupCheckBox", "BackupSetup", "ExitBackup", sktBool, "False", "Copy log database before exit"},
  {"BackupTabSheet", "UseBackupIntervalCheckBox", "BackupSetup", "UseBackupInterval", sktBool, "False", "Copy log every"},
  {"BackupTabSheet", "BackupIntervalSpinEdit", "BackupSetup", "BackupInterval", sktInteger, "10", "Minutes", 1, 180},
  {"BackupTabSheet", "DirDatabaseBackupEdit", "BackupSetup", "DirDatabaseBackup", sktText, "%DATA%INI", "Copy to"},
  {"BackupTabSheet", "BackupToArchiveCheckBox", "BackupSetup", "BackupToArchive", sktBool, "False", "Make archive before exit"},
  {"BackupTabSheet", "DirDatabaseArchiveEdit", "BackupSetup", "DirDatabaseArchive", sktText, "%DATA%INI", "Archive folder"},
  {"BackupTabSheet", "BackupToADIFCheckBox", "BackupSetup", "BackupToADIF", sktBool, "False", "Make ADIF copy before exit"},
  {"BackupTabSheet", "DirADIFArchiveEdit", "BackupSetup", "DirADIFArchive", sktText, "%DATA%INI", "ADIF copy folder"},
  {"BackupTabSheet", "AskADIFCheckBox", "BackupSetup", "AskADIF", sktBool, "False", "Ask"},
  {"BackupTabSheet", "DeletePrevBackupCheckBox", "BackupSetup", "DeletePrevBackup", sktBool, "False", "Delete previous backup file"},
  // ---- Labels
  {"LabelsSetupTabSheet", "QSLPrintQZPathEdit", "LabelSetup", "QSLPrintQZPath", sktText, "%PROGRAM%QSLPrintQZ", "Path to QSLPrintQZ"},
  {"LabelsSetupTabSheet", "LogFormEdit", "LabelSetup", "LogForm", sktText, "%DATA%Labels/Log_form.lxq", "Log print form"},
  {"LabelsSetupTabSheet", "QSLFormEdit", "LabelSetup", "QSLForm", sktText, "%DATA%Labels/QSL_form.lxq", "QSL print form"},
  {"LabelsSetupTabSheet", "QSOOnQSLSpinEdit", "LabelSetup", "QSOOnQSL", sktInteger, "1", "QSO on QSL", 1, 100},
  // ---- Language/Skin
  {"LanguageTabSheet", "LanguageComboBox", "Language", "Language", sktText, "", "Select language (need reload):", 0, 0, scReloadView},
  {"LanguageTabSheet", "ChangeToEnglishCheckBox", "Language", "ChangeToEnglish", sktBool, "True", "Auto switch to English"},
  {"LanguageTabSheet", "SwitchToRussianCheckBox", "Language", "SwitchToRussian", sktBool, "False", "Switch to Russian when Name, QTH edit"},
  {"LanguageTabSheet", "QTHUpperLetterCheckBox", "Language", "QTHUpperLetter", sktBool, "True", "Begin QTH with upper letter"},
  {"LanguageTabSheet", "StyleComboBox", "Style", "StyleName", sktText, "Windows", "Style"},
  // ---- Hot keys
  {"HotKeysTabSheet", "UseHotKeysCheckBox", "HotKeys", "UseHotKeys", sktBool, "False", "Use hot keys"},
  {"HotKeysTabSheet", "MULTIPLYComboBox", "HotKeys", "MULTIPLY", sktText, "", "Num *"},
  {"HotKeysTabSheet", "ADDComboBox", "HotKeys", "ADD", sktText, "", "Num +"},
  {"HotKeysTabSheet", "SUBTRACTComboBox", "HotKeys", "SUBTRACT", sktText, "", "Num -"},
  {"HotKeysTabSheet", "SNAPSHOTComboBox", "HotKeys", "SNAPSHOT", sktText, "", "Print Screen"},
  {"HotKeysTabSheet", "SCROLLComboBox", "HotKeys", "SCROLL", sktText, "", "Scroll Lock"},
  {"HotKeysTabSheet", "PAUSEComboBox", "HotKeys", "PAUSE", sktText, "", "Pause"},
  {"HotKeysTabSheet", "UseHotKeysQSOEntryCheckBox", "HotKeys", "UseHotKeysQSOEntry", sktBool, "False", "Use hot keys for QSOEntry window"},
  {"HotKeysTabSheet", "TildaClearQSOEntryCheckBox", "HotKeys", "TildaClearQSOEntry", sktBool, "True", "Use ~ for clear QSOEnrty window"},
  // ---- Libraries
  {"LibTabSheet", "MMVariCheckBox", "RegLibraries", "MMVari", sktBool, "True", "Check registration MMVari when log start"},
  // ---- Callbooks
  {"CallbookTabSheet", "InsertDataFromQRZCOMCheckBox", "CallBook", "InsertDataFromQRZCOM", sktBool, "False", "Insert data from QRZ.com"},
  {"CallbookTabSheet", "QRZCOMSearchIntervalSpinEdit", "CallBook", "QRZCOMSearchInterval", sktInteger, "0", "Search interval, ms.", 0, 10000},
  {"CallbookTabSheet", "InsertDataFromQRZRUCheckBox", "CallBook", "InsertDataFromQRZRU", sktBool, "False", "Insert data from QRZ.ru"},
  {"CallbookTabSheet", "QRZRUSearchIntervalSpinEdit", "CallBook", "QRZRUSearchInterval", sktInteger, "0", "Search interval, ms.", 0, 10000},
  {"CallbookTabSheet", "InsertDataFromHamQTHCheckBox", "CallBook", "InsertDataFromHamQTH", sktBool, "False", "Insert data form HamQTH"},
  {"CallbookTabSheet", "HamQTHSearchIntervalSpinEdit", "CallBook", "HamQTHSearchInterval", sktInteger, "0", "Search interval, ms.", 0, 10000},
  {"CallbookTabSheet", "InsertDataFromeQSLSearchCheckBox", "CallBook", "InsertDataFromeQSLSearch", sktBool, "False", "Insert data from eQSL"},
  {"CallbookTabSheet", "eQSLSearchIntervalSpinEdit", "CallBook", "eQSLSearchInterval", sktInteger, "0", "Search interval, ms.", 0, 10000},
  {"CallbookTabSheet", "UseInetQueueCheckBox", "CallBook", "UseInetQueue", sktBool, "False", "Use Queue"},
  {"CallbookTabSheet", "ReplaceInfoCheckBox", "CallBook", "ReplaceInfo", sktBool, "False", "Replace info"},
  {"CallbookTabSheet", "QRZPathEdit", "CallBook", "QRZPath", sktText, "C:\\CALLBK", "QRZ callbook path:"},
  {"CallbookTabSheet", "InsertDataFromQRZCallbookCheckBox", "CallBook", "InsertDataFromQRZCallbook", sktBool, "False", "Insert data from QRZ callbook"},
  {"CallbookTabSheet", "RACPathEdit", "CallBook", "RACPath", sktText, "E:", "RAC callbook path:"},
  {"CallbookTabSheet", "InsertDataFromRACCallbookCheckBox", "CallBook", "InsertDataFromRACCallbook", sktBool, "False", "Insert data from RAC callbook"},
  {"CallbookTabSheet", "InsertDataFromRICCallbookCheckBox", "CallBook", "InsertDataFromRICCallbook", sktBool, "False", "Insert data from RIC callbook"},
  // ---- Spot lifetimes, in minutes
  {"TimeLifeSpotsTabSheet", "BandMapTimeLifeSpotsSpinEdit", "BandMapSetup", "TimeLifeSpots", sktInteger, "30", "For BandMap", 5, 120},
  {"TimeLifeSpotsTabSheet", "ClusterTimeLifeSpotsSpinEdit", "ClusterSetup", "ClusterTimeLifeSpots", sktInteger, "30", "For Cluster", 5, 120},
  {"TimeLifeSpotsTabSheet", "SortSpotComboBox", "ClusterSetup", "SortSpot", sktIndex, "0", "Sort spot", 0, 0, 0,
   "Spot sort order|Always top|Always bottom"},
  {"TimeLifeSpotsTabSheet", "AlarmTimeLifeSpotsSpinEdit", "ClusterSetup", "AlarmTimeLifeSpots", sktInteger, "30", "For Alarm", 5, 120},
  {"TimeLifeSpotsTabSheet", "MapTimeLifeSpotsSpinEdit", "MapSpotsSetup", "TimeLifeSpots", sktInteger, "30", "For Maps", 5, 120},
  {"TimeLifeSpotsTabSheet", "ExtProgTimeLifeSpotsSpinEdit", "ExtProgSpotsSetup", "TimeLifeSpots", sktInteger, "30", "For External program", 5, 120},
  {"TimeLifeSpotsTabSheet", "ShowOnlyAlarmedSpotsCheckBox", "ExtProgSpotsSetup", "ShowOnlyAlarmedSpots", sktBool, "False", "Show only Alarmed spots"},
  // ---- QSL status: which fields count as received and as sent
  {"QSLStatusTabSheet", "PaperQSLRCheckBox", "QSLStatus", "PaperQSLR", sktBool, "True", "Received: paper QSL"},
  {"QSLStatusTabSheet", "LoTWQSLRCheckBox", "QSLStatus", "LoTWQSLR", sktBool, "False", "Received: LoTW"},
  {"QSLStatusTabSheet", "eQSLRCheckBox", "QSLStatus", "eQSLR", sktBool, "False", "Received: eQSL"},
  {"QSLStatusTabSheet", "ClublogRCheckBox", "QSLStatus", "ClublogR", sktBool, "False", "Received: Club Log"},
  {"QSLStatusTabSheet", "HamlogRCheckBox", "QSLStatus", "HamlogR", sktBool, "False", "Received: Hamlog"},
  {"QSLStatusTabSheet", "QSOVerifiedCheckBox", "QSLStatus", "QSOVerified", sktBool, "False", "QSO verified"},
  {"QSLStatusTabSheet", "User11QSLRCheckBox", "QSLStatus", "User11QSLR", sktBool, "False", "Received: User 11"},
  {"QSLStatusTabSheet", "User12QSLRCheckBox", "QSLStatus", "User12QSLR", sktBool, "False", "Received: User 12"},
  {"QSLStatusTabSheet", "User13QSLRCheckBox", "QSLStatus", "User13QSLR", sktBool, "False", "Received: User 13"},
  {"QSLStatusTabSheet", "User14QSLRCheckBox", "QSLStatus", "User14QSLR", sktBool, "False", "Received: User 14"},
  {"QSLStatusTabSheet", "User15QSLRCheckBox", "QSLStatus", "User15QSLR", sktBool, "False", "Received: User 15"},
  {"QSLStatusTabSheet", "User16QSLRCheckBox", "QSLStatus", "User16QSLR", sktBool, "False", "Received: User 16"},
  {"QSLStatusTabSheet", "User17QSLRCheckBox", "QSLStatus", "User17QSLR", sktBool, "False", "Received: User 17"},
  {"QSLStatusTabSheet", "User18QSLRCheckBox", "QSLStatus", "User18QSLR", sktBool, "False", "Received: User 18"},
  {"QSLStatusTabSheet", "User19QSLRCheckBox", "QSLStatus", "User19QSLR", sktBool, "False", "Received: User 19"},
  {"QSLStatusTabSheet", "User20QSLRCheckBox", "QSLStatus", "User20QSLR", sktBool, "False", "Received: User 20"},
  {"QSLStatusTabSheet", "PaperQSLSCheckBox", "QSLStatus", "PaperQSLS", sktBool, "True", "Sent: paper QSL"},
  {"QSLStatusTabSheet", "LoTWQSLSCheckBox", "QSLStatus", "LoTWQSLS", sktBool, "False", "Sent: LoTW"},
  {"QSLStatusTabSheet", "eQSLSCheckBox", "QSLStatus", "eQSLS", sktBool, "False", "Sent: eQSL"},
  {"QSLStatusTabSheet", "ClublogSCheckBox", "QSLStatus", "ClublogS", sktBool, "False", "Sent: Club Log"},
  {"QSLStatusTabSheet", "HamlogSCheckBox", "QSLStatus", "HamlogS", sktBool, "False", "Sent: Hamlog"},
  {"QSLStatusTabSheet", "QSLRequestCheckBox", "QSLStatus", "QSLRequest", sktBool, "False", "QSL Requested"},
  // ---- E-mail (login and password on the page's account fields)
  {"EMailTabSheet", "MyEmailEdit", "EmailSetup", "MyEmail", sktText, "", "My email"},
  {"EMailTabSheet", "HostEdit", "EmailSetup", "Host", sktText, "smtp.gmail.com", "SMTP server"},
  {"EMailTabSheet", "PortSpinEdit", "EmailSetup", "Port", sktInteger, "465", "Port", 1, 10000},
  {"EMailTabSheet", "AutoSSL_TLSCheckBox", "EmailSetup", "AutoSSL_TLS", sktBool, "True", "Auto SSL/TLS mode"},
  {"EMailTabSheet", "FullSSL_TLSCheckBox", "EmailSetup", "FullSSL_TLS", sktBool, "True", "Full SSL/TLS mode"},
  {"EMailTabSheet", "TextAsHTMLCheckBox", "EmailSetup", "TextAsHTML", sktBool, "False", "Text as HTML"},
  // ---- Broadcast Data (the listener binds the local host unless told otherwise)
  {"BroadcastDataTabSheet", "Radio_Send_N1MMCheckBox", "BroadcastData", "Radio_Send_N1MM", sktBool, "False", "Send radio (N1MM)"},
  {"BroadcastDataTabSheet", "RadioAddress_Send_N1MMEdit", "BroadcastData", "RadioAddress_Send_N1MM", sktText, "127.0.0.1", "Address"},
  {"BroadcastDataTabSheet", "RadioPort_Send_N1MMSpinEdit", "BroadcastData", "RadioPort_Send_N1MM", sktInteger, "12060", "Port", 1, 65535},
  {"BroadcastDataTabSheet", "Contact_Send_N1MMCheckBox", "BroadcastData", "Contact_Send_N1MM", sktBool, "False", "Send contact (N1MM)"},
  {"BroadcastDataTabSheet", "ContactAddress_Send_N1MMEdit", "BroadcastData", "ContactAddress_Send_N1MM", sktText, "127.0.0.1", "Address"},
  {"BroadcastDataTabSheet", "ContactPort_Send_N1MMSpinEdit", "BroadcastData", "ContactPort_Send_N1MM", sktInteger, "12060", "Port", 1, 65535},
  {"BroadcastDataTabSheet", "Spot_Send_N1MMCheckBox", "BroadcastData", "Spot_Send_N1MM", sktBool, "False", "Send spot (N1MM)"},
  {"BroadcastDataTabSheet", "SpotAddress_Send_N1MMEdit", "BroadcastData", "SpotAddress_Send_N1MM", sktText, "127.0.0.1", "Address"},
  {"BroadcastDataTabSheet", "SpotPort_Send_N1MMSpinEdit", "BroadcastData", "SpotPort_Send_N1MM", sktInteger, "12060", "Port", 1, 65535},
  {"BroadcastDataTabSheet", "Contact_Send_ADIFCheckBox", "BroadcastData", "Contact_Send_ADIF", sktBool, "False", "Send contact (ADIF)"},
  {"BroadcastDataTabSheet", "ContactAddress_Send_ADIFEdit", "BroadcastData", "ContactAddress_Send_ADIF", sktText, "127.0.0.1", "Address"},
  {"BroadcastDataTabSheet", "ContactPort_Send_ADIFSpinEdit", "BroadcastData", "ContactPort_Send_ADIF", sktInteger, "2237", "Port", 1, 65535},
  {"BroadcastDataTabSheet", "Radio_Receive_N1MMCheckBox", "BroadcastData", "Radio_Receive_N1MM", sktBool, "False", "Receive radio (N1MM)"},
  {"BroadcastDataTabSheet", "Contact_Receive_N1MMCheckBox", "BroadcastData", "Contact_Receive_N1MM", sktBool, "False", "Receive contact (N1MM)"},
  {"BroadcastDataTabSheet", "Spot_Receive_N1MMCheckBox", "BroadcastData", "Spot_Receive_N1MM", sktBool, "False", "Receive spot (N1MM)"},
  {"BroadcastDataTabSheet", "Contact_Receive_ADIFCheckBox", "BroadcastData", "Contact_Receive_ADIF", sktBool, "False", "Receive contact (ADIF)"},
  {"BroadcastDataTabSheet", "Receive_ListenInterfaceComboBox", "BroadcastData", "Receive_ListenInterface", sktIndex, "1", "Interface", 0, 0, 0,
   "Any (0.0.0.0)|Localhost (127.0.0.1)"},
  {"BroadcastDataTabSheet", "Receive_PortSpinEdit", "BroadcastData", "Receive_Port", sktInteger, "12060", "Port", 1, 65535},
  // ---- Colour page, stored on OK
  {"ColorSetupTabSheet", "SaveSelectedCallsInViewCheckBox", "ColorOfCountryStatus", "SaveSelectedCallsInView", sktBool, "False",
   "Save selected calls in View"},
  {"ColorSetupTabSheet", "AlarmDeviceComboBox", "SpotMachine", "DeviceID", sktIndex, "0", "Select soundcard for alarm"},
};
// clang-format on

QString ExpandDefault(const char* Default, const QString& DataFolder)
{
  // The table is constant, while separators and folders are known only at run time, so defaults
  // carry placeholders that are filled in here. DataFolder is inserted as it stands and must end
  // with a slash: "%DATA%INI" with "/home/log/" gives "/home/log/INI", but without the slash it
  // would give "/home/logINI".
  QString text = QString::fromUtf8(Default);
  const TDisplayFormats& formats = DisplayFormats();
  text.replace(QStringLiteral("%DECSEP%"), QString(formats.DecimalSeparator));
  // A null separator means none. It is turned into an empty string explicitly, because a QString
  // built from a null QChar is one character long and not empty.
  text.replace(QStringLiteral("%THOUSEP%"),
               formats.ThousandSeparator.isNull() ? QString() : QString(formats.ThousandSeparator));
  text.replace(QStringLiteral("%DATA%"), DataFolder);
  // applicationDirPath comes without a slash at its end, so one is added to let
  // "%PROGRAM%QSLPrintQZ" name a file inside the folder.
  text.replace(QStringLiteral("%PROGRAM%"), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  return text;
}

// Brings a folder to one spelling so that two can be compared as text: "/logs/a/../b/" becomes
// "/logs/b", and a relative path is resolved against the current directory. Symbolic links are not
// followed, so a link and its target stay different.
QString CleanFolder(const QString& Folder)
{
  return QDir::cleanPath(QDir(Folder).absolutePath());
}

// Split once, on the first call, and then shared by reference for the rest of the run.
const QStringList& DefaultPriorityGroups()
{
  static const QStringList groups = DefaultStatusPriorityText().split(u'#');
  return groups;
}

}  // namespace

// One set of flags for the whole process, empty at the start. The caller gets a reference, so
// flags added in one place are seen by the next caller, and they stay set until a caller clears
// them.
TSetupChanges& SetupChanges()
{
  static TSetupChanges changes = 0;
  return changes;
}

// Tests the flags from the most to the least far-reaching action, since several can be set at once
// and one answer is given. With scRestart and scReloadView both set the result is
// sfRestartQuestion; testing scReloadView first would lose the restart.
TSetupFollowUp SetupFollowUp(TSetupChanges Changes)
{
  if (Changes & scExecutionLevel) {
    return sfManualReloadMessage;
  }
  if (Changes & scRestart) {
    return sfRestartQuestion;
  }
  if (Changes & scReloadView) {
    return sfReloadView;
  }
  return sfNothing;
}

// Rows come in table order. An index row stores the position in its "|" list and not the text:
// with "6|8|10" a stored 2 stands for 10. Inserting or reordering items therefore changes the
// meaning of settings already saved. The table is a vector built at start-up, so another file's
// static initialiser must not rely on it.
const std::vector<TSetupKey>& SetupKeys()
{
  return Keys;
}

// Section and key are both needed, because a key name can repeat: TimeLifeSpots appears under
// BandMapSetup, MapSpotsSetup and ExtProgSpotsSetup. The comparison is case-sensitive. The
// returned pointer stays valid, as the table is constant; nullptr means no such row.
const TSetupKey* FindSetupKey(const QString& Section, const QString& Key)
{
  for (const TSetupKey& key : Keys) {
    if (Section == QLatin1String(key.Section) && Key == QLatin1String(key.Key)) {
      return &key;
    }
  }
  return nullptr;
}

QVariant SetupKeyDefault(const TSetupKey& Key, const QString& DataFolder)
{
  const QString text = ExpandDefault(Key.Default, DataFolder);
  switch (Key.Type) {
    case sktBool:
      // The table has to spell the value exactly "True"; any other text, "true" included, counts
      // as false.
      return text == QLatin1String("True");
    case sktInteger:
    case sktIndex:
      return text.toInt();
    default:
      // Text, character and float rows keep their default as text, so the default of the UTC row
      // is the string "0" and not a number.
      return text;
  }
}

// The type of the row decides which read is used and what the QVariant holds. Float rows have no
// case of their own and come back as the stored text, although WriteSetupKey writes them as
// numbers; a caller that needs the number has to convert it.
QVariant ReadSetupKey(const TQZIniFile& Ini, const TSetupKey& Key, const QString& DataFolder)
{
  const QString section = QString::fromLatin1(Key.Section);
  const QString key = QString::fromLatin1(Key.Key);
  const QVariant def = SetupKeyDefault(Key, DataFolder);
  switch (Key.Type) {
    case sktBool:
      return Ini.ReadBool(section, key, def.toBool());
    case sktInteger:
    case sktIndex:
      return Ini.ReadInteger(section, key, def.toInt());
    case sktChar: {
      // The thousand separator's default can expand to an empty string, and taking the first
      // character of an empty string is not allowed, so a null QChar stands in for it.
      const QChar c = Ini.ReadChar(section, key, def.toString().isEmpty() ? QChar() : def.toString().at(0));
      // A null character goes back as an empty string, so that an edit field does not receive a
      // string holding one null character.
      return c.isNull() ? QString() : QString(c);
    }
    default:
      return Ini.ReadString(section, key, def.toString());
  }
}

void WriteSetupKey(TQZIniFile& Ini, const TSetupKey& Key, const QVariant& Value)
{
  const QString section = QString::fromLatin1(Key.Section);
  const QString key = QString::fromLatin1(Key.Key);
  switch (Key.Type) {
    case sktBool:
      Ini.WriteBool(section, key, Value.toBool());
      break;
    case sktInteger:
    case sktIndex:
      Ini.WriteInteger(section, key, Value.toInt());
      break;
    case sktFloat:
      // Value must be a number or a text with a decimal point, because QVariant converts text
      // without regard to the user's locale: "5,5" would be written as 0. ParseUTCDifference does
      // that conversion for typed text.
      Ini.WriteFloat(section, key, Value.toDouble());
      break;
    default:
      Ini.WriteString(section, key, Value.toString());
      break;
  }
}

bool IsBackupFolderOfLog(const QString& BackupFolder, const QString& LogFileName)
{
  // An empty folder has to be caught first: QDir takes an empty path for the current directory,
  // which could then happen to match the log's folder.
  if (BackupFolder.trimmed().isEmpty() || LogFileName.isEmpty()) {
    return false;
  }
  // The folders are compared, not the files. For the log "/logs/my/a.db" the backup folder
  // "/logs/my/" matches, and so does "/logs/my/x/..".
  return CleanFolder(BackupFolder) == CleanFolder(QFileInfo(LogFileName).absolutePath());
}

// Hours is written only on success, so after false the caller still has its earlier value. Empty
// text fails too.
bool ParseUTCDifference(const QString& Text, QChar DecimalSeparator, double& Hours)
{
  QString text = Text.trimmed();
  text.replace(DecimalSeparator, u'.');
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (ok) {
    Hours = value;
  }
  return ok;
}

QStringList StatusPriorityGroups(const QString& StoredText)
{
  TStatusPriority priority{};
  // The parse serves as a check and its result is not used. A text that does not pass is replaced
  // by the default groups as a whole, so stored and default groups are not mixed; a text that
  // passes is split as it was stored.
  if (!ParseStatusPriority(StoredText, priority)) {
    return DefaultPriorityGroups();
  }
  return StoredText.split(u'#');
}

// ---- ADIF mapping

QString ADIFMappingFileName(const QString& DataFolder)
{
  // filePath adds the slash where it is missing, so DataFolder may come with or without one here,
  // unlike in the defaults of the table.
  return QDir(DataFolder).filePath(QStringLiteral("INI/ADIF.ini"));
}

TADIFMapping LoadADIFMapping(const QString& FileName)
{
  TQZIniFile ini(FileName);
  // Loading has no changes to keep, so saving on exit is switched off.
  ini.SaveWhenExit = false;
  TADIFMapping rows;
  // Counting starts at 1, so entry 0 of FieldTags gets no row.
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    // Hidden tags are left out of the rows, and since SaveADIFMapping writes what it is given, a
    // list loaded here does not put them into the file either.
    if (!tag.ADIFVisible) {
      continue;
    }
    const QString& section = tag.FieldName;
    TADIFMappingRow row;
    // The sort below breaks the order of FieldTags, so each row carries its index there as the way
    // back to its tag.
    row.FieldIndex = i;
    row.FieldName = tag.FieldName;
    // The built-in name is the fallback, so a missing file or a missing key gives the standard
    // mapping. The upper-casing covers the fallback as well as the stored name.
    row.FromADIF =
        ini.ReadString(section, QStringLiteral("FromADIFName"), QString::fromLatin1(tag.FromADIFName)).toUpper();
    row.ToADIF = ini.ReadString(section, QStringLiteral("ToADIFName"), QString::fromLatin1(tag.ToADIFName)).toUpper();
    row.ExportToFile = ini.ReadBool(section, QStringLiteral("ExportToADIFFile"), tag.ExportToADIFFile);
    row.SendToServers = ini.ReadBool(section, QStringLiteral("SendToServers"), tag.SendToServers);
    rows.push_back(row);
  }
  // QString compares by character code, so field names starting with a lower-case letter come
  // after those starting with a capital.
  std::sort(rows.begin(), rows.end(),
            [](const TADIFMappingRow& A, const TADIFMappingRow& B) { return A.FieldName < B.FieldName; });
  return rows;
}

bool SaveADIFMapping(const QString& FileName, const TADIFMapping& Rows)
{
  // The INI folder may not exist yet when the mapping is saved for the first time.
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  TQZIniFile ini(FileName);
  ini.SaveWhenExit = false;
  // The field name is the section, which is how LoadADIFMapping finds the row again; FieldIndex is
  // not stored. Values equal to the built-in ones are written as well, so a default changed later
  // in FieldTags does not replace what was saved here.
  for (const TADIFMappingRow& row : Rows) {
    ini.WriteString(row.FieldName, QStringLiteral("FromADIFName"), row.FromADIF.trimmed().toUpper());
    ini.WriteString(row.FieldName, QStringLiteral("ToADIFName"), row.ToADIF.trimmed().toUpper());
    ini.WriteBool(row.FieldName, QStringLiteral("ExportToADIFFile"), row.ExportToFile);
    ini.WriteBool(row.FieldName, QStringLiteral("SendToServers"), row.SendToServers);
  }
  // Saved explicitly, with saving on exit switched off above, so that the caller learns the
  // result.
  return ini.SaveIfChanged();
}

// ---- Process priority

namespace {
// Nice values in the order of the PriorityClassComboBox items, from "Realtime" to "Low"; a lower
// value means a higher priority. Index 3 is nice 0, "Normal", which is also that row's default. A
// change to the list there needs the same change here and in the limit of 6 used below.
const int PriorityNices[] = {-15, -10, -5, 0, 5, 10};
}

// The process can run at a nice value that is not in the table, so the nearest entry is returned.
// For nice 7 the distance is 7 to entry 3, 2 to entry 4 and 3 to entry 5, which gives 4; nice 19
// gives 5.
int CurrentPriorityClass()
{
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  int best = 3;
  for (int i = 0; i < 6; ++i) {
    if (std::abs(PriorityNices[i] - nice) < std::abs(PriorityNices[best] - nice)) {
      best = i;
    }
  }
  return best;
}

// An index outside the table leaves the priority as it is. Lowering the nice value normally needs
// a privilege, so the call can be refused by the system; the result is not passed on, and
// CurrentPriorityClass tells which priority is in effect.
void ApplyPriorityClass(int Index)
{
  if (Index >= 0 && Index < 6) {
    setpriority(PRIO_PROCESS, 0, PriorityNices[Index]);
  }
}

// Keeps the sections numbered without a gap. Deleting number 2 of Rotor1 to Rotor4 erases Rotor2,
// renames Rotor3 to Rotor2 and Rotor4 to Rotor3, and stops because there is no Rotor5.
void DeleteRotorSection(TQZIniFile& Rotors, int Number)
{
  const auto section = [](int N) { return QStringLiteral("Rotor") + QString::number(N); };
  Rotors.EraseSection(section(Number));
  // The renaming has to go upwards, so that each target name has just been freed by the step
  // before. It ends at the first missing number; sections beyond an existing gap keep their names.
  for (int next = Number + 1; Rotors.SectionExists(section(next)); ++next) {
    Rotors.RenameSection(section(next), section(next - 1));
  }
}

namespace {
const QString CallBookSection = QStringLiteral("CallBook");
// The queue is a list and is handled by its own functions, apart from the table, though it lies in
// the same section as the table's callbook rows.
const QString InetQueueKey = QStringLiteral("InetQueue");
}  // namespace

// Serves as the fallback of ReadInetQueue, which expects exactly as many entries as are listed
// here.
QStringList DefaultInetQueue()
{
  return {cInetServiceQRZCOM, cInetServiceQRZRU, cInetServiceHamQTH, cInetServiceEQSL};
}

QStringList ReadInetQueue(const TQZIniFile& Main)
{
  QStringList queue;
  Main.ReadList(CallBookSection, InetQueueKey, queue);
  // A missing or incomplete list is replaced as a whole by the default order. The number has to
  // follow DefaultInetQueue: with a fifth service there, a saved list of five would be rejected
  // here and the user's order would be lost. The names themselves are not checked.
  return queue.size() == 4 ? queue : DefaultInetQueue();
}

// Stores the list as given; one that does not have four entries is passed over at the next read.
void WriteInetQueue(TQZIniFile& Main, const QStringList& Queue)
{
  Main.WriteList(CallBookSection, InetQueueKey, Queue);
}

// Returns the row where the entry now stands, so a list can keep it selected. Row 1 with Step 1
// swaps entries 1 and 2 and returns 2. At either end, or with Row -1, nothing moves and Row comes
// back unchanged.
int MoveInetQueueEntry(QStringList& Queue, int Row, int Step)
{
  const int to = Row + Step;
  if (Row < 0 || Row >= Queue.size() || to < 0 || to >= Queue.size()) {
    return Row;
  }
  // The two entries trade places, so a Step larger than one does not shift the entries in between.
  Queue.swapItemsAt(Row, to);
  return to;
}

// The placeholder has to be spelled exactly as LocatorCheckAddress searches for it.
QString DefaultLocatorCheckTemplate()
{
  return QStringLiteral("https://www.k7fry.com/grid/?qth=<WWLoc>");
}

QString LocatorCheckAddress(const QString& Template, const QString& Locator)
{
  QString address = Template.trimmed();
  // The locator is typed text, so it is percent-encoded: a blank becomes "%20", and a character
  // such as "&" stays part of the value without starting a new parameter. A template without the
  // placeholder passes through unchanged.
  address.replace(QStringLiteral("<WWLoc>"), QString::fromLatin1(QUrl::toPercentEncoding(Locator.trimmed())));
  const QUrl url(address, QUrl::StrictMode);
  const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
  // The template can be edited, so the finished address has to be a well-formed http or https one
  // with a host. Anything else, a "file:" address for example, gives an empty string, which tells
  // the caller there is nothing to open. QUrl lower-cases the scheme, so "HTTPS" in the template
  // is accepted as well.
  return web && !url.host().isEmpty() ? address : QString();
}
