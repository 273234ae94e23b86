#pragma once
// The record handler that takes one imported record (a reader's record value)
// into the active log: a new QSO, or
// a duplicate that is counted and optionally completed. Owns the import's
// counters, its error entries and its one transaction. Main thread only;
// never shows a window itself: the import window reads the counters and
// options through TImportMergeHooks and TImportOptions.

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

// What the import window lets the operator choose. The defaults are an import
// without the window (the log network): every option not set.
struct TImportOptions {
  bool HasImportWindow = false;
  // 0 ADIF, 1 Cabrillo, 2 Excel, 3 text, 4 LoTW, 5 Club Log, 6 eQSL, 7 Hamlog.
  int ImportType = 0;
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

struct TImportMergeHooks {
  // The import window's abort: true stops the walk.
  std::function<bool()> Aborted;
  // At most every 500 ms: show Percent (when not 0) and the counters, and
  // let the window process its messages.
  std::function<void(int Percent, const TImportCounters& Counters)> ShowCounters;
  // The new-items check of the import window (countries, states, counties).
  std::function<void(const TADIFRecord& Record, const TCountryData& Data, double Time, qint32 Date)> CheckForNew;
  // Adds an inserted QSO (its values by field index) to the country
  // statistic.
  std::function<void(const TLogRecord& Values)> AddToCountryStatistic;
  // Receives each entry of the import error file; unset while none is open.
  std::function<void(const QByteArray& Text)> ErrorLog;
};

class TImportMerge {
public:
  // Begins the import's one transaction on the active log: a crash or an
  // exception before Commit leaves the log as it was.
  TImportMerge(TLogDataModule& Module, const TImportOptions& Options);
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
  // The record handler of the confirmation downloads (ImportType 4..7):
  // finds the logged QSO the record stands for (same call, band and mode,
  // nearest in time within 30 minutes), corrects its country data and marks
  // it sent to and, where the service confirms, confirmed by the service.
  // A record that matches nothing is inserted (AddQSO) or listed as one line
  // in the error file.
  bool ConfirmQSOFromServiceRecord(TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength);
  // Makes the whole import durable.
  void Commit();

  void CountImportRecord(int Kind, int Percent);
  // One entry of the import error file: a line of 40 "-", the message, a
  // line with one blank, the raw record, a line of 40 "-".
  void WriteImportErrorRecord(const QString& Message, const char* RecordText, int RecordLength);

  TImportCounters Counters;
  TImportMergeHooks Hooks;

private:
  struct TRecordState;
  class TRecordScope;
  // The insert value of a field, remembered as set by this record.
  QVariant& InsertValue(int Index);
  void ResetImportedValues();
  void RememberChanged(int Index);
  void CheckImportCall();
  void CheckImportDate(TRecordState& State);
  void CheckImportTime(TRecordState& State);
  void ReadBandAndFreq(TRecordState& State);
  bool HandleDupe(const TRecordState& State);
  void CompleteDupe(qint64 KeyField);
  void SetInsertParameters(TRecordState& State, const char* RecordText, int RecordLength);
  void SetOwnStationParameters();
  void SetStateCounty(int StateIndex, int CountyIndex, const QString& Separator);
  QString EntitySeparator(const QString& MainPref) const;
  void SetCountryParameters(TRecordState& State);
  double LocatorDistance(const TCountryData& Data);
  void SetGeneralParameters(TRecordState& State, const char* RecordText, int RecordLength);
  bool SetInsertText(int Index);
  void SetSlotText(int Index);
  void SetSlotOrOption(int Index, const QString& Option);
  void InsertRecord(const TRecordState& State);
  void WritePending();
  void WriteExtras();
  void AddInsertedToDupes(qint64 KeyField);
  void ValuesForHooks();
  qint64 FindServiceQSO(double Moment);
  void CorrectServiceQSO(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data);
  void MarkServiceFlags(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data, double Time, qint32 Date);

  TLogDataModule& FModule;
  TImportOptions FOptions;
  // The record being handled; null between records.
  TADIFRecord* FRecord = nullptr;
  std::unique_ptr<TLogBulkInsert> FBulk;
  std::unique_ptr<TImportDupeIndex> FDupes;
  TSqlStatement FServiceQuery;
  // The ADIF text of inserted QSOs (KeyField, text), written once their rows
  // are in the table.
  std::vector<std::pair<qint64, QByteArray>> FExtras;
  static constexpr size_t ExtraRowsPerUpdate = 50;
  // The update of n rows at [n], prepared when first needed.
  std::array<TSqlStatement, ExtraRowsPerUpdate + 1> FExtraUpdates;
  // The state/county separators of the entities (read once per import) and
  // of the own station's MY_STATE and MY_CNTY.
  QHash<QString, QString> FSeparators;
  QString FOwnSeparator;
  // The distance from the own position to each valid locator met so far:
  // a log holds far fewer locators than QSOs. NaN marks a text that is no
  // locator (the distance then goes to the entity's position).
  QHash<QByteArray, double> FLocatorDistances;
  qint64 FLastActivity = 0;
  // The insert values as ResetInsertParameters leaves them, the fields the
  // current record has set, and those set by the records before it since the
  // last insert (each once).
  TLogRecord FDefaults;
  std::vector<int> FSetFields;
  std::vector<int> FChangedSinceInsert;
  std::array<bool, FieldTagCount> FIsChanged{};
  // The text fields the current record gives as its slot's bytes: they go
  // to the insert as they are and stand in InsertValues only when a hook
  // reads them (ValuesForHooks).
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
};

// Takes the ADIF records of Texts into the active log of Module in one
// transaction under the intake rules; a record whose CALL is no valid call
// is refused. Writes at once: intakes call it through RunLogWrite.
TIntakeResult MergeIntakeADIF(TLogDataModule& Module, const QList<QByteArray>& Texts);

// The smallest KeyField of a QSO of the active log that the duplicate rule
// finds equal to Values (call, band, mode, day and minute); 0 when none.
qint64 FindDupeQSO(TLogDataModule& Module, const TLogRecord& Values);
