#pragma once
// The record handler that takes one imported record (the `ADIFValue` slots of
// the log field table, filled by a reader) into the active log: a new QSO, or
// a duplicate that is counted and optionally completed. Owns the import's
// counters, its error entries and its one transaction. Main thread only;
// never shows a window itself: the import window reads the counters and
// options through TImportMergeHooks and TImportOptions.

#include "logstore/LogDataModule.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct TCountryData;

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
  std::function<void(const TCountryData& Data, double Time, qint32 Date)> CheckForNew;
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
  // (abort); rejected records are counted bad, written to the error file with
  // their reason, and the walk goes on.
  bool AddImportedQSOToLog(int Percent, const char* RecordText, int RecordLength);
  // The record handler of the confirmation downloads (ImportType 4..7):
  // finds the logged QSO the record stands for (same call, band and mode,
  // nearest in time within 30 minutes), corrects its country data and marks
  // it sent to and, where the service confirms, confirmed by the service.
  // A record that matches nothing is inserted (AddQSO) or listed as one line
  // in the error file.
  bool ConfirmQSOFromServiceRecord(int Percent, const char* RecordText, int RecordLength);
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
  void CheckImportDate(TRecordState& State);
  void CheckImportTime(TRecordState& State);
  void ReadBandAndFreq(TRecordState& State);
  bool HandleDupe(const TRecordState& State);
  void CompleteDupe(qint64 KeyField);
  void SetInsertParameters(TRecordState& State, const char* RecordText, int RecordLength);
  void SetOwnStationParameters();
  void SetCountryParameters(TRecordState& State);
  void SetGeneralParameters(TRecordState& State, const char* RecordText, int RecordLength);
  void InsertRecord(const TRecordState& State);
  qint64 FindServiceQSO(double Moment);
  void CorrectServiceQSO(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data);
  void MarkServiceFlags(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data, double Time, qint32 Date);

  TLogDataModule& FModule;
  TImportOptions FOptions;
  std::unique_ptr<TLogBulkInsert> FBulk;
  TSqlStatement FDupeQuery;
  TSqlStatement FServiceQuery;
  qint64 FLastActivity = 0;
};
