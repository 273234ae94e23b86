#pragma once
// The settings model of the settings dialog: the table of the keys its
// simple pages edit (file section, key, type, default, caption), their
// reading and writing, the change flags the dialog hands back to the main
// form, the backup-folder check and the ADIF field mapping file. The dialog
// (ui/gui/SetupForm) builds its controls from the table; this unit never
// touches a window. Main thread only.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QWidget;
class TQZIniFile;

// ---- Change flags

enum TSetupChange : unsigned { scExecutionLevel = 1, scRestart = 2, scReloadView = 4 };
using TSetupChanges = unsigned;

// The flags of the last showing: cleared by the main form before it creates
// the dialog, set by the dialog, read after it is freed.
TSetupChanges& SetupChanges();

// What the main form does after the dialog: only the first flag set counts.
enum TSetupFollowUp { sfNothing, sfManualReloadMessage, sfRestartQuestion, sfReloadView };
TSetupFollowUp SetupFollowUp(TSetupChanges Changes);

// ---- The key table

enum TSetupKeyType {
  sktBool,
  sktText,
  sktInteger,  // a spin box from Min to Max
  sktIndex,    // a drop-down list; the value is the item index
  sktFloat,    // a number typed as text; a bad text is refused on OK
  sktChar,     // one character or none
};

struct TSetupKey {
  const char* Page;     // object name of the dialog page
  const char* Control;  // object name of the control
  const char* Section;
  const char* Key;
  TSetupKeyType Type;
  // The value used when the key is missing; "%DATA%" stands for the data
  // folder (with its trailing slash).
  const char* Default;
  const char* Caption;
  int Min = 0;
  int Max = 0;
  // Written only when the value changed, and then this flag is raised.
  unsigned FlagWhenChanged = 0;
  // Items of a drop-down list ("|"-separated); null for a list the dialog
  // fills itself.
  const char* Items = nullptr;
};

const std::vector<TSetupKey>& SetupKeys();
const TSetupKey* FindSetupKey(const QString& Section, const QString& Key);

// The key's value from Ini (its default when missing): bool for Booleans,
// int for integers and indexes, QString otherwise.
QVariant ReadSetupKey(const TQZIniFile& Ini, const TSetupKey& Key, const QString& DataFolder);
void WriteSetupKey(TQZIniFile& Ini, const TSetupKey& Key, const QVariant& Value);
QVariant SetupKeyDefault(const TSetupKey& Key, const QString& DataFolder);

// ---- Checks and conversions done on OK

// True when the backup folder is the folder of the log database file, so a
// copy would overwrite the log with itself. Trailing slashes and "." parts
// do not matter.
bool IsBackupFolderOfLog(const QString& BackupFolder, const QString& LogFileName);

// "Different from UTC": a number with "." or the decimal separator in use;
// false for anything else.
bool ParseUTCDifference(const QString& Text, QChar DecimalSeparator, double& Hours);

// The five group names of the priority list: the stored text split at "#",
// or the default list when it does not name the five groups once each.
QStringList StatusPriorityGroups(const QString& StoredText);

// ---- The ADIF field mapping (INI/ADIF.ini)

struct TADIFMappingRow {
  int FieldIndex = 0;
  QString FieldName;
  QString FromADIF;
  QString ToADIF;
  bool ExportToFile = false;
  bool SendToServers = false;
};
using TADIFMapping = std::vector<TADIFMappingRow>;

QString ADIFMappingFileName(const QString& DataFolder);
// One row per ADIF-visible log field (never the key field), sorted by field
// name; names upper-cased; whatever a section lacks comes from the field
// model as it is now.
TADIFMapping LoadADIFMapping(const QString& FileName);
// Writes the four keys of every row, both names upper case; the sections of
// other fields are kept. False when the file could not be written.
bool SaveADIFMapping(const QString& FileName, const TADIFMapping& Rows);

// ---- Process priority: "Realtime" 0 .. "Low" 5 as nice values

// The class index nearest to the running process's nice value.
int CurrentPriorityClass();
// Gives the process the class's nice value; raising it needs rights the
// user may not have, and then it stays as it is.
void ApplyPriorityClass(int Index);

// ---- Rotors.ini: one section "Rotor<n>" per rotator, n from 1 without gaps

// Erases "Rotor<Number>" and moves every later section down by one.
void DeleteRotorSection(TQZIniFile& Rotors, int Number);

// ---- The look-up queue of the internet callbooks (CallBook/InetQueue)

QStringList DefaultInetQueue();
// The stored order; a list that does not hold exactly four entries gives the
// default order.
QStringList ReadInetQueue(const TQZIniFile& Main);
void WriteInetQueue(TQZIniFile& Main, const QStringList& Queue);
// Swaps entry Row with its neighbour above (Step -1) or below (Step 1); the
// row the entry is on afterwards. An entry at the end it would leave, or no
// entry (Row -1), stays.
int MoveInetQueueEntry(QStringList& Queue, int Row, int Step);

// ---- The locator check (MainSetup/LocatorCheck)

// A public grid-square map page; "<WWLoc>" stands for the locator.
QString DefaultLocatorCheckTemplate();
// The template with every "<WWLoc>" replaced by the locator (percent-encoded);
// empty unless the result is an http or https address with a host.
QString LocatorCheckAddress(const QString& Template, const QString& Locator);
