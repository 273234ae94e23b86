#pragma once
// The record handler that takes one imported record (a reader's record value)
// into a log: a new QSO, or
// a duplicate that is counted and optionally completed. Owns the import's
// counters, its error entries and its one transaction. Belongs to the thread
// of its connection: what it needs of the program's own state comes in a
// TImportContext taken on the main thread. Never shows a window itself: the
// import window follows the counters through the TImportProgress it hands
// in, and the error and duplicate files and the new-items check are handed
// to the merge.

#include "Utils/GlobalVariable.h"
#include "logstore/ADIFReader.h"
#include "logstore/LogDataModule.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct TCountryData;
class TImportDupeIndex;
class TNewItemsCheck;

enum TImportType {
  importADIF = 0,
  importCabrillo = 1,
  importExcel = 2,
  importText = 3,
  synchLoTW = 4,
  synchClublog = 5,
  syncheQSL = 6,
  synchHamlog = 7,
};
inline bool IsSynchronisation(TImportType Type)
{
  return Type >= synchLoTW;
}
// The confirmation download that marks the service flag SentField of the
// log ("LoTWS", "ClublogS", "eQSLS", "HamlogS"); importADIF for any other.
TImportType SynchronisationOfSentFlag(const QString& SentField);

// What the import window lets the operator choose. The defaults are an import
// without the window (the log network): every option not set.
struct TImportOptions {
  bool HasImportWindow = false;
  // A TImportType.
  int ImportType = importADIF;
  // Day numbers of the date range; it applies when both are above 0.
  qint32 SetDateFrom = 0;
  qint32 SetDateTo = 0;
  // Replace the record's CONTEST_ID, OPERATOR and STATION_CALLSIGN when set.
  QString SetContestName;
  QString SetOperator;
  QString SetStationCallsign;
  bool CheckForDoubleQSO = false;  // "Check dupes"
  bool AddInfoForDupeQSO = false;  // "Add info if QSO exists"
  bool ProfileData = false;        // "Insert data from profile"
  bool IgnoreDXCC = false;
  // Synchronisation: insert records that match no QSO ("Add non-existent
  // QSO in log").
  bool AddQSO = false;
  // Any of the new-country, state or county checks is on.
  bool CheckNewItems = false;
  // Each inserted QSO is counted in the country statistic of the module the
  // merge works on (TLogDataModule::CountIntakeQSO).
  bool CountInStatistic = false;
};

struct TImportCounters {
  qint64 TotalRecords = 0;
  qint64 ImportRecords = 0;
  qint64 DupeRecords = 0;
  qint64 BadRecords = 0;
  qint64 AddRecords = 0;
};

// Kinds of CountImportRecord.
enum TImportCountKind { ickImport = 0, ickDupe = 1, ickBad = 2, ickImportAndBad = 3 };

// The progress report of a long import, passed to the run; an unset
// callback is not asked.
struct TImportProgress {
  // The operator's abort, asked before each record: true stops the walk.
  std::function<bool()> Aborted;
  // At most every 500 ms: Percent (when not 0) and the counters.
  std::function<void(int Percent, const TImportCounters& Counters)> ShowCounters;
};

// A file an import writes its entries to: the duplicate records it keeps out
// of the log, each whole (an ADIF record and a line end), or the entries of
// its error file.
class TImportFileSink {
public:
  virtual ~TImportFileSink() = default;
  virtual void Write(const QByteArray& Entry) = 0;
};

// What an import reads of the program's own state, copied on the main thread
// so that the import can run on a thread of its own.
struct TImportContext {
  // The state/county separators of the entities (by main prefix) and of the
  // own station's MY_STATE and MY_CNTY.
  QHash<QString, QString> Separators;
  QString OwnSeparator;
  // The own station's values ("Insert data from profile") and position.
  QString State, County, Locator, IOTA, WFF, Rig, Power, Antenna;
  TGeoPosition Home;
  // Without a known position no distance is measured.
  bool HomeKnown() const { return Home.Lat != 0 || Home.Lon != 0; }
};
// The context as the program stands now. Main thread only.
TImportContext CurrentImportContext();

class TImportMerge {
public:
  // Begins the import's one transaction on the active log of Module with
  // the log's controls off until the end (main thread): a crash or an
  // exception before Commit leaves the log as it was.
  // Progress is copied.
  TImportMerge(TLogDataModule& Module, const TImportOptions& Options, const TImportProgress& Progress = {});
  // The same on the log LogName over Connection, which belongs to the
  // calling thread.
  TImportMerge(TSqlConnection& Connection, const QString& LogName, const TImportOptions& Options,
               TImportContext Context, const TImportProgress& Progress = {});
  ~TImportMerge();
  TImportMerge(const TImportMerge&) = delete;
  TImportMerge& operator=(const TImportMerge&) = delete;

  // The record handler of the readers: false only when the walk must stop
  // (abort); rejected records (no call among them) are counted bad, written
  // to the error file with their reason, and the walk goes on. The call is
  // taken in upper case; STATE and CNTY are split by the entity's state/county
  // separator, MY_STATE and MY_CNTY by the own station's, as the writer joins
  // them.
  bool AddImportedQSOToLog(TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength);
  // The record handler of the confirmation downloads (ImportType synchLoTW..synchHamlog):
  // finds the logged QSO the record stands for (same call, band and mode,
  // nearest in time within 30 minutes), corrects its country data and marks
  // it sent to and, where the service confirms, confirmed by the service.
  // A record that matches nothing is inserted (AddQSO) or listed as one line
  // in the error file.
  bool ConfirmQSOFromServiceRecord(TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength);
  // Makes the whole import durable.
  void Commit();

  void CountImportRecord(int Kind, int Percent);
  // The readers' error log of the records they refuse: into Errors; none
  // without it.
  TADIFErrorLog ReaderErrorLog() const;
  // One entry of the import error file: a line of 40 "-", the message, a
  // line with one blank, the raw record, a line of 40 "-".
  void WriteImportErrorRecord(const QString& Message, const char* RecordText, int RecordLength);

  TImportCounters Counters;
  // Gets every duplicate record; none while no duplicates file is open.
  TImportFileSink* Dupes = nullptr;
  // Gets each entry of the import error file; none while none is open.
  TImportFileSink* Errors = nullptr;
  // The import window's check of new countries, states and counties, told
  // of each record it takes (with HasImportWindow); none: no check.
  TNewItemsCheck* NewItems = nullptr;

private:
  struct TRecordState;
  class TRecordScope;
  // Value: a QVariant, or a text, number or flag as the insert takes it.
  template <typename T>
  void SetInsertValue(int Index, const T& Value);
  void BeginInsertValues();
  void EndInsertValues();
  void RememberChanged(int Index);
  void CheckImportCall();
  void CheckImportDate(TRecordState& State);
  void CheckImportTime(TRecordState& State);
  void ReadBandAndFreq(TRecordState& State);
  bool HandleDupe(const TRecordState& State);
  void CompleteDupe(qint64 KeyField);
  void CompleteImpliedValues(TLogRecord& Found, QList<int>& Changed);
  void WriteDupeRecord(const char* RecordText, int RecordLength);
  void SetInsertParameters(TRecordState& State, const char* RecordText, int RecordLength);
  void SetOwnStationParameters();
  void SetStateCounty(int StateIndex, int CountyIndex, const QString& Separator);
  QString EntitySeparator(const QString& MainPref) const;
  void SetCountryParameters(TRecordState& State);
  double LocatorDistance(const TCountryData& Data);
  void SetGeneralParameters(TRecordState& State, const char* RecordText, int RecordLength);
  bool SetInsertText(int Index);
  void KeepDecimalNumber(int Index);
  void SetSlotText(int Index);
  void SetSlotOrOption(int Index, const QString& Option);
  void InsertRecord(const TRecordState& State);
  void WritePending();
  void CountRefused(const TSqlError& Error, qint64 Offset);
  // An entry of the import error file for the record at Offset (-1: none).
  void WriteImportErrorEntry(const QString& Message, qint64 Offset, const char* RecordText, int RecordLength);
  void AddInsertedToDupes(qint64 KeyField);
  void ValuesOfTexts();
  qint64 FindServiceQSO(double Moment);
  void CorrectServiceQSO(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data);
  void MarkServiceFlags(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data, double Time, qint32 Date);

  // Set when made from a module on the main thread.
  TLogDataModule* FModule = nullptr;
  TSqlConnection& FConnection;
  QString FLogName;
  TImportOptions FOptions;
  const TImportProgress FProgress;
  TImportContext FContext;
  // The values of the next insert by field index.
  TLogRecord FValues;
  // The record being handled; null between records.
  TADIFRecord* FRecord = nullptr;
  std::unique_ptr<TLogBulkInsert> FBulk;
  std::unique_ptr<TImportDupeIndex> FDupes;
  TSqlStatement FServiceQuery;
  // The distance from the own position to each valid locator met so far:
  // a log holds far fewer locators than QSOs. NaN marks a text that is no
  // locator (the distance then goes to the entity's position).
  QHash<QByteArray, double> FLocatorDistances;
  qint64 FLastActivity = 0;
  // The insert values as ResetInsertParameters leaves them; the fields that
  // may hold another value (each once), and which of them the current
  // record has set; the fields whose value has changed since the last
  // insert (each once).
  TLogRecord FDefaults;
  std::vector<int> FSetFields;
  std::array<bool, FieldTagCount> FHoldsValue{};
  std::array<bool, FieldTagCount> FSetByRecord{};
  std::vector<int> FChangedSinceInsert;
  std::array<bool, FieldTagCount> FIsChanged{};
  // The text fields the current record gives as its slot's bytes: they go
  // to the insert as they are and stand in InsertValues only when the
  // statistic reads them (ValuesOfTexts).
  std::vector<TInsertText> FTexts;
  std::array<bool, FieldTagCount> FIsText{};
  std::vector<int> FChanged;
};

// ---- QSOs that other programs and stations send

// The rules of every QSO that arrives from another program or station: one
// duplicate rule for all of them (the import's check: the same call, band
// and mode on the same day in the same minute), and the record's own DXCC
// stands.
TImportOptions IntakeImportOptions();

// A record of an intake write that was not stored: the index of its text
// in the texts written (-1 when the log refused it at the commit, where the
// text is not known), its call, date and time as the record gives them, and
// why (empty for a duplicate).
struct TIntakeNote {
  qsizetype Text = -1;
  bool Dupe = false;
  QString Call;
  QString Date;
  QString Time;
  QString Reason;
};

// What one intake write did.
struct TIntakeResult {
  qint64 Records = 0;
  qint64 Stored = 0;
  qint64 Dupes = 0;
  // Records refused: damaged, without a valid call, a date or a time, or
  // refused by the log.
  qint64 Refused = 0;
  // The log refused the write whole; nothing was stored.
  QString Error;
  // Each duplicate and each refused record.
  std::vector<TIntakeNote> Notes;
};

// Takes the ADIF records of Texts into the active log of Module in one
// transaction under the intake rules; a record whose CALL is no valid call
// is refused. Writes at once: intakes call it through RunLogWrite.
TIntakeResult MergeIntakeADIF(TLogDataModule& Module, const QList<QByteArray>& Texts);

// The smallest KeyField of a QSO of the active log that the duplicate rule
// finds equal to Values (call, band, mode, day and minute); 0 when none.
qint64 FindDupeQSO(TLogDataModule& Module, const TLogRecord& Values);
