#pragma once
// `TLogDataModule`, the one owner of the open log: the log database
// connection and its TLogBase, the active log table, its view (filter, sort,
// the rows in view order and the cursor that feeds LogDataSet) and the
// prepared insert of one QSO. Created once by the main form, main thread only.
// What the log changes for the windows, the spot machine, the statistics and
// the settings goes out as signals, emitted on the main thread where the
// step happens, so receivers run in the order of the steps; questions go to
// the TLogStoreQuestions handed in (none: no contest, radio 1, plain
// texts). Log names are checked (IsValidLogName) wherever they enter.

#include "logstore/FieldTags.h"
#include "logstore/LogBase.h"
#include "logstore/LogBulkWriter.h"
#include "logstore/LogDataSet.h"
#include "logstore/LogFilterSort.h"
#include "logstore/LogRows.h"
#include "logstore/LogStoreQuestions.h"
#include "platform/SqliteDatabase.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TQZIniFile;

// A text field of the next insert given as UTF-8 bytes, bound as they are:
// valid UTF-8, already cut to the field's size, and unchanged until the
// insert call returns (the insert keeps its own copy).
struct TInsertText {
  int Index = 0;
  const char* Data = nullptr;
  qsizetype Size = 0;
};

// Whether an insert value is the one given before, so its bind can stay:
// the same type and value, for a text the same null state (a null text goes
// in as NULL, an empty one as ''), for a number the same bits. Any other
// type counts as changed. Runs for every field of every QSO.
bool SameInsertValue(const QVariant& A, const QVariant& B);

// The ADIF text a QSO keeps beside its fields (ADIFExtraColumn): UTF-8 text,
// or bytes of another code page stored as they are (a BLOB), so the lengths
// of their tags stay right. Empty for none (NULL).
struct TInsertExtra {
  QByteArrayView Bytes;
  bool Utf8 = true;
};

class TLogDataModule : public QObject, private TLogBaseSteps {
  Q_OBJECT

public:
  using TFilter = TLogFilter;
  using TSort = TLogSort;

  // DataFolder holds INI/ (ADIF.ini) and Log/. MainSettings and
  // ViewSettings may be null (nothing is read or written then).
  TLogDataModule(const QString& DataFolder, TQZIniFile* MainSettings, TQZIniFile* ViewSettings);
  ~TLogDataModule();
  TLogDataModule(const TLogDataModule&) = delete;
  TLogDataModule& operator=(const TLogDataModule&) = delete;

  // ---- Log tables
  // Creates an empty log in the open database. TSqlError for an invalid or
  // existing name or a failed statement.
  void CreateTable(const QString& TableName);

  // ---- The active log
  QString LogName() const { return FLogName; }
  // TSqlError (SQLITE_READONLY) that says why when the open log database is
  // read only: a change of the log cannot be saved.
  void CheckWritable() const;
  // Makes the log Value of the open database active; nothing happens when
  // Value is no valid log name or no table of the database. True when active.
  bool SetLogName(const QString& Value);
  // The view's SQL: SelectString, the filter's WHERE and the sort's ORDER BY.
  QString GetCommandText();
  // (Re)opens the view with the current filter and sort; with SaveBookMark
  // the cursor returns to the QSO it was on, else it goes to the last row
  // (ascending) or the first (descending). A filtered view that fails to
  // open says why and shows the whole log; a view of the whole log that
  // fails is offered the correction walk, else falls back to the whole log.
  void LogDataSetOpenAndSort(bool SaveBookMark);
  // Opens the view with the current filter and sort as above without a
  // bookmark, serving Wait while its count and keys are read. TSqlError
  // (the view closed, nothing offered) when it fails or Wait cancelled it.
  void OpenViewWaiting(const TLogRowsWait& Wait);

  // Bulk changes: the dataset handlers are off (LogFunctionEnabled false) and
  // the bound controls disabled; with StopTransactions one transaction runs
  // on LogConnection until EnableLogFunction commits it.
  void DisableLogFunction(bool StopTransactions);
  void EnableLogFunction();
  bool LogFunctionEnabled() const { return FLogFunctionEnabled; }

  // Sort fields and direction from and to the view settings.
  void RestoreFromViewFile();
  void SaveToViewFile();

  // ---- Cursor over the view (what LogDataSet shows)
  int RecordCount() const { return Rows.RecordCount(); }
  // From 0; -1 when the view is empty or closed.
  int RecNo() const { return FRecNo; }
  // Moves to a row and loads it into LogDataSet; false when out of range.
  bool MoveTo(int Row);
  // Moves to the row of a key; false when the view does not hold it.
  bool Locate(qint64 KeyField);

  // ---- Insert
  // The values of the next insert by field index; each field's Param
  // points into it while a log is active.
  TLogRecord InsertValues;
  // Runs InsertLogCommand with InsertValues (text cut to each field's size)
  // and returns the new KeyField. TSqlError on failure or without a log.
  qint64 ExecuteInsertLogCommand();

  TSqlConnection LogConnection;
  TLogBase LogBase;
  TSqlStatement InsertLogCommand;
  TLogDataSet LogDataSet;
  TLogDataSetHandlers DataSetHandlers;
  TLogRows Rows;
  TFilter Filter;
  TSort Sort;
  QString SelectString;
  qint32 BeginSelRecNo = 0;
  qint32 EndSelRecNo = 0;
  // The user database for the mode mappings; may stay null.
  TSqlConnection* UserDatabase = nullptr;
  // The answers of the layers above; null for none.
  void SetQuestions(TLogStoreQuestions* Questions);
  TLogStoreQuestions& Questions() const { return *FQuestions; }
  // A QSO an intake (decoder link, broadcast, log network) merged into the
  // log: IntakeQSOMerged.
  void CountIntakeQSO(const TLogRecord& Values) { emit IntakeQSOMerged(Values); }
  // The log's rows changed outside the save path (a copy of QSOs into it):
  // StatisticsLoadNeeded.
  void ReloadStatistics() { emit StatisticsLoadNeeded(); }

  QString DataFolder() const { return FDataFolder; }
  TQZIniFile* MainSettings() const { return FMainSettings; }
  QString LogFolder() const { return FDataFolder + QStringLiteral("/Log"); }

signals:
  // Close the spot sources and clear the spot stores.
  void SpotsResetNeeded();
  // The active log is about to be left: its country and dupe statistics are
  // stored into it.
  void LeavingLog();
  // Load the own-station data with the log's profile (may be empty).
  void ProfileNeeded(const QString& ProfileName);
  // Another log became active while the program runs: the view that belongs
  // to it is applied, else the list of logs searched for previous QSOs is
  // read again and the open log windows are rebuilt.
  void NewLogActive();
  // Reload the list of logs searched for previous QSOs (a log became
  // active before the program runs).
  void PrevQSOLogsChanged();
  // Run the log grid's search again when its search panel is shown.
  void GridSearchRerunNeeded();
  // The active log is written into the main settings: the spot server reads
  // them again.
  void ActiveLogSettingsWritten();
  // Load the log's statistics from its rows, or recalculate them.
  void StatisticsLoadNeeded();
  void SpotsReconnectNeeded();
  // LogDataSet was (re)opened: the grid learns it; then the entry gets the
  // focus.
  void LogOpened();
  void QSOEntryFocusNeeded();
  // A QSO an intake merged counts in the statistics as a saved QSO does.
  void IntakeQSOMerged(const TLogRecord& Values);
  // This copy became the owner of the database (TLogBase).
  void BecameDatabaseOwner();
  // Disable (false) or enable (true) the controls bound to LogDataSet.
  void LogControlsEnabled(bool Enabled);
  // A statistic is recalculated from the log (LogMaintenance.h): the spot
  // windows stop showing spots until it is finished; then the spots are
  // recoloured and the state and county statistic is recalculated.
  void StatisticRecalculationStarted();
  void StatisticRecalculationFinished();

private:
  // The steps of opening a database (TLogBaseSteps).
  void ResetSpots() override { emit SpotsResetNeeded(); }
  bool UpgradeLogTables(const QString& FileName) override;
  void LeaveDatabase() override;
  void PrepareTables(TSqlConnection& Connection) override;
  void UpgradeBandsTable(TSqlConnection& Connection) override;
  void BecameOwner() override { emit BecameDatabaseOwner(); }
  void NotifyNewLog();
  void WriteActiveLogSettings();
  void DeleteOldStatisticsRows();
  // False (Error set when given) when the view does not open.
  bool OpenRows(QString* Error = nullptr);
  void CorrectLog();
  // "Try correct log?": on Yes the log is corrected and opened again, else
  // (or when it still fails) opened without filter and sort. True on Yes.
  bool AskCorrectLog();
  // The same question once the write that runs now is done.
  void AskCorrectLogLater();
  void ClearViewFilterAndSort();
  void OpenUnfiltered();
  void AfterOpen(qint64 BookmarkKey);
  void BindChangedInsertValue(int Index);

  QString FDataFolder;
  TQZIniFile* FMainSettings;
  TQZIniFile* FViewSettings;
  QString FLogName;
  int FRecNo = -1;
  bool FLogFunctionEnabled = true;
  std::unique_ptr<TSqlTransaction> FBulkTransaction;
  // The values bound on InsertLogCommand (valid once FInsertBound).
  TLogRecord FBoundValues;
  // The UTF-8 bytes of the texts bound on InsertLogCommand, which SQLite
  // reads in place.
  std::array<QByteArray, FieldTagCount> FBoundText;
  bool FInsertBound = false;
  bool FCorrectLogDue = false;
  // Calls queued for the main thread; dropped with the module.
  QObject FQueuedCalls;
  TNoLogStoreAnswers FNoAnswers;
  TLogStoreQuestions* FQuestions = &FNoAnswers;
};

// A bulk load into a log (an import): one transaction. When the log is empty
// at the start the secondary indexes whose keys come in no order are dropped
// and built once at Commit (DropBulkLoadIndexes), which is several times
// faster than keeping them up to date row by row; durability is unchanged
// (synchronous EXTRA, one commit). Without Commit every row and the indexes
// are rolled back as they were. Belongs to the thread of its connection;
// the rows are written by a thread of the load's own (TLogBulkWriter).
class TLogBulkInsert {
public:
  // A load into the module's active log from Module.InsertValues with the
  // dataset handlers off (main thread).
  explicit TLogBulkInsert(TLogDataModule& Module);
  // A load into the log LogName over Connection from Values (any thread
  // that owns Connection).
  TLogBulkInsert(TSqlConnection& Connection, const QString& LogName, const TLogRecord& Values);
  ~TLogBulkInsert();
  TLogBulkInsert(const TLogBulkInsert&) = delete;
  TLogBulkInsert& operator=(const TLogBulkInsert&) = delete;

  // Inserts the values (Module.InsertValues for a load made from a module)
  // as the next QSO, the fields that differ from the QSO before found by
  // comparing them; the KeyField it gets. As with the Insert below, the QSO
  // goes to the table on the load's writing thread and may be there only
  // after Flush, which throws a refused QSO's error.
  qint64 Insert();
  // Inserts the values where only the fields in Changed can differ
  // from the previous insert of this load, with the fields in Texts bound
  // from their bytes; the KeyField the QSO gets. The QSOs go to the table
  // on a writing thread of the load, ten to a statement (one statement
  // costs far more than a row), while the caller goes on with the next: until
  // Flush the last ones may not be in the table yet, and the caller must not
  // use the connection before it has called Flush.
  // Extra goes to the ADIF text column; Origin (where the QSO came from)
  // comes back if the table refuses the QSO.
  qint64 Insert(const std::vector<int>& Changed, const std::vector<TInsertText>& Texts, TInsertExtra Extra = {},
                qint64 Origin = -1);
  using TRefusedHandler = std::function<void(const TSqlError& Error, qint64 Origin)>;
  // Writes the QSOs still waiting. A QSO the table refuses is left out and
  // its error goes to Refused, and the others go in; without Refused the
  // first such error is thrown. An error that ends the transaction itself
  // (a full disk) is always thrown: nothing after it may go in outside the
  // load's transaction.
  void Flush(const TRefusedHandler& Refused = nullptr);
  // The QSOs refused so far to Refused, without waiting for the others.
  void TakeRefused(const TRefusedHandler& Refused);
  void Commit();

private:
  qint64 NextKeyField();
  void SetField(int Index);

  // Set for a load made from a module.
  TLogDataModule* FModule = nullptr;
  TSqlConnection& FConnection;
  QString FLogName;
  const TLogRecord& FValues;
  std::unique_ptr<TSqlTransaction> FTransaction;
  bool FIndexesDropped = false;
  int FPreviousCacheSize = 0;
  std::unique_ptr<TLogBulkWriter> FWriter;
  // The bytes of a text made from Values on its way to the writer, the
  // fields given as bytes by the last insert (set from Values again unless
  // given so once more), and whether the writer has had a whole row.
  QByteArray FFieldText;
  std::vector<int> FFromBytes;
  // The fields the insert under way gives as bytes.
  std::array<bool, FieldTagCount> FGivenAsBytes{};
  // The values of the QSO Insert() compared last (known unless the other
  // Insert ran since), and the fields it found changed.
  TLogRecord FCompared;
  bool FComparedKnown = false;
  std::vector<int> FChanged;
  bool FRowMade = false;
  // The KeyField of the next QSO; 0 when it must be read from the table.
  qint64 FNextKey = 0;
};

// The log database file start-up uses when neither the command line nor the
// settings name one.
inline constexpr const char* DefaultLogDatabaseName = "Zelqo.qzd2";

// Start-up, first half: opens the log database named by BaseSwitch (the
// command line's Base value), else by the main settings [MainSetup]
// DataBaseName, else DefaultLogDatabaseName, all in the data folder's Log
// folder when given without folder; creates the Log folder and the file when
// missing. False when no database could be opened (a failed creation is shown
// through MSG).
bool OpenStartupLogDatabase(TLogDataModule& Module, const QString& BaseSwitch);
// The file OpenStartupLogDatabase opens.
QString StartupLogDatabaseFile(const TLogDataModule& Module, const QString& BaseSwitch);
// Start-up, second half: makes the log named by LogSwitch (else [MainSetup]
// ActiveTableName) active when it is a valid log name and a log of the open
// database. False when no log became active (the caller offers the log
// selection).
bool OpenStartupLog(TLogDataModule& Module, const QString& LogSwitch);
// Both halves; false when no database could be opened, ActiveLog tells
// whether a log is active.
bool OpenDefaultLog(TLogDataModule& Module, const QString& BaseSwitch, const QString& LogSwitch,
                    bool* ActiveLog = nullptr);
