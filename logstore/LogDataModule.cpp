#include "logstore/LogDataModule.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/LogTables.h"
#include "platform/StoredPath.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString DataBaseNameKey = QStringLiteral("DataBaseName");
const QString ActiveTableNameKey = QStringLiteral("ActiveTableName");
const QString ViewSection = QStringLiteral("LogDataModule");

template <typename THook, typename... TArgs>
void Call(const THook& Hook, TArgs&&... Args)
{
  if (Hook) {
    Hook(std::forward<TArgs>(Args)...);
  }
}

bool Ask(const std::function<bool()>& Hook)
{
  return Hook && Hook();
}

// The table's name as the database spells it; empty when it has none.
QString StoredTableName(TSqlConnection& Connection, const QString& Name)
{
  for (const QString& table : Connection.TableNames()) {
    if (table.compare(Name, Qt::CaseInsensitive) == 0) {
      return table;
    }
  }
  return QString();
}

// Binds a text as UTF-8 kept in Bytes: SQLite reads it from there and makes
// no copy of its own, so Bytes must live until the next bind of the field.
void BindText(TSqlStatement& Statement, int Param, const QString& Text, QByteArray& Bytes)
{
  if (Text.isNull()) {
    Statement.BindNull(Param);
    return;
  }
  // ASCII, as most values are, is written into the field's buffer, whose
  // memory stays from QSO to QSO.
  const bool ascii = std::all_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.unicode() < 0x80; });
  if (ascii) {
    Bytes.resize(Text.size());
    std::transform(Text.cbegin(), Text.cend(), Bytes.begin(), [](QChar C) { return char(C.unicode()); });
  } else {
    Bytes = Text.toUtf8();
  }
  Statement.BindText(Param, Bytes.constData(), Bytes.size(), true);
}

// Binds one value of the insert as its column holds it. Over-long text is
// cut to its field's size here, the one place where a QSO reaches its table;
// Booleans are never null. Runs for every field of every imported QSO, so
// values that already have their column's type go straight through.
// Param is the statement's parameter of field Index.
void BindInsertValue(TSqlStatement& Statement, int Param, int Index, const QVariant& Value, QByteArray& Bytes)
{
  const TFieldTag& tag = FieldTags[size_t(Index)];
  if (tag.DataType == ftBoolean) {
    Statement.Bind(Param, Value.isValid() && !Value.isNull() && Value.toBool());
    return;
  }
  if (!Value.isValid() || Value.isNull()) {
    Statement.BindNull(Param);
    return;
  }
  switch (tag.DataType) {
    case ftString: {
      const QString text = Value.toString();
      BindText(Statement, Param, text.size() > tag.Size ? CutTextToFieldSize(tag.Size, text) : text, Bytes);
      return;
    }
    case ftMemo:
      BindText(Statement, Param, Value.toString(), Bytes);
      return;
    case ftInteger:
      Statement.Bind(Param, Value.toLongLong());
      return;
    default:
      Statement.Bind(Param, Value.typeId() == QMetaType::Double ? Value.toDouble()
                                                                : FilterParamValue(tag.DataType, Value).toDouble());
      return;
  }
}

template <typename T>
bool SameAs(const QVariant& A, const QVariant& B)
{
  return *static_cast<const T*>(A.constData()) == *static_cast<const T*>(B.constData());
}

// The same value as the one bound before: same type and value, and for text
// the same null state (a null text is bound as NULL, an empty one as '').
// Other types count as changed. Runs for every field of every QSO.
bool SameValue(const QVariant& A, const QVariant& B)
{
  const int type = A.typeId();
  if (type != B.typeId()) {
    return false;
  }
  switch (type) {
    case QMetaType::UnknownType:
      return true;
    case QMetaType::QString: {
      const QString& a = *static_cast<const QString*>(A.constData());
      const QString& b = *static_cast<const QString*>(B.constData());
      return a.isNull() == b.isNull() && a == b;
    }
    case QMetaType::Bool:
      return SameAs<bool>(A, B);
    case QMetaType::Int:
      return SameAs<int>(A, B);
    case QMetaType::LongLong:
      return SameAs<qlonglong>(A, B);
    case QMetaType::Double:
      return SameAs<double>(A, B);
    default:
      return false;
  }
}

}  // namespace

TLogDataModule::TLogDataModule(const QString& DataFolder, TQZIniFile* MainSettings, TQZIniFile* ViewSettings)
    : LogBase(LogConnection, DataFolder + QStringLiteral("/Log")),
      FDataFolder(DataFolder),
      FMainSettings(MainSettings),
      FViewSettings(ViewSettings)
{
  InitFieldTags(DataFolder);
  WireLogBase();
}

TLogDataModule::~TLogDataModule()
{
  FBulkTransaction.reset();
  Rows.Close();
  InsertLogCommand = TSqlStatement();
  SetFieldTagParams(InsertValues);
  for (TFieldTag& tag : FieldTags) {
    tag.Param = nullptr;
    tag.DataBaseField = nullptr;
  }
}

void TLogDataModule::WireLogBase()
{
  TLogBaseHooks& hooks = LogBase.Hooks;
  hooks.ResetSpots = [this] { Call(Hooks.ResetSpots); };
  hooks.UpgradeLogTables = [](const QString& FileName) { return UpgradeLogTables(FileName); };
  hooks.LeaveDatabase = [this] { LeaveDatabase(); };
  hooks.PrepareTables = [this](TSqlConnection& Connection) { PrepareBandModeTables(Connection); };
  hooks.UpgradeBandsTable = [](TSqlConnection& Connection) {
    try {
      ::UpgradeBandsTable(Connection);
    } catch (const TSqlError& e) {
      MSG(TextWithCause(QStringLiteral("Error upgrade table Bands"), e), QStringLiteral("Error!"), mbOK | mbIconError);
    }
  };
  hooks.BecameOwner = [this] { Call(Hooks.BecameOwner); };
}

// The statements of the active log belong to the connection that is about
// to open another file.
void TLogDataModule::LeaveDatabase()
{
  if (!FLogName.isEmpty()) {
    Call(Hooks.SaveStatisticForLog);
  }
  FLogName.clear();
  Rows.Close();
  FRecNo = -1;
  LogDataSet.Close();
  InsertLogCommand = TSqlStatement();
}

void TLogDataModule::PrepareBandModeTables(TSqlConnection& Connection)
{
  WithBandModeDatabase(Connection, UserDatabase,
                       [](TBandModeDatabase& Database) { ::PrepareBandModeTables(Database); });
}

void TLogDataModule::CreateTable(const QString& TableName)
{
  CreateLogTable(LogConnection, TableName);
}

bool TLogDataModule::SetLogName(const QString& Value)
{
  if (!IsValidLogName(Value) || !LogConnection.IsOpen()) {
    return false;
  }
  const QString table = StoredTableName(LogConnection, Value);
  if (table.isEmpty()) {
    return false;
  }
  Call(Hooks.ResetSpots);
  // A filter that reads its own log by name (one QSO per group) would go on
  // reading the previous log: it stays with the log it was made for.
  if (table != FLogName && Filter.MainFilter.FilterStr.contains(QuoteSqlName(FLogName))) {
    Filter.ClearMainFilter();
  }
  LeaveDatabase();
  FLogName = table;
  const QString profile =
      FMainSettings == nullptr
          ? QString()
          : FMainSettings->ReadString(QStringLiteral("ProfileForLog"),
                                      LogBase.GetBaseName() + QLatin1Char('_') + FLogName, QString());
  Call(Hooks.LoadMyData, profile);
  SelectString = LogSelectString(FLogName);
  InsertLogCommand = LogConnection.Prepare(InsertLogSQL(FLogName));
  FInsertBound = false;
  SetFieldTagParams(InsertValues);
  ResetInsertParameters();
  CreateLogDataSetFields(LogDataSet, DataSetHandlers, true);
  const TAppState state = AppState.load();
  const bool reconnect = state == asCreated || state == asRunning;
  if (reconnect) {
    NotifyNewLog();
  } else {
    Call(Hooks.ReloadPrevQSOLogs);
  }
  DeleteOldStatisticsRows();
  Call(Hooks.LoadOrRecalcStatistics);
  LogDataSetOpenAndSort(false);
  if (reconnect) {
    Call(Hooks.ReconnectSpots);
  }
  Call(Hooks.FocusQSOEntry);
  return true;
}

void TLogDataModule::NotifyNewLog()
{
  if (!Ask(Hooks.ChangeView)) {
    Call(Hooks.ReloadPrevQSOLogs);
    Call(Hooks.RebuildLogWindows);
  }
  Call(Hooks.RerunGridSearch);
  WriteActiveLogSettings();
  Call(Hooks.ReloadSpotServerSettings);
}

// A contest keeps its own database and log; the operator's everyday choice
// in the settings stays as it was.
void TLogDataModule::WriteActiveLogSettings()
{
  if (FMainSettings == nullptr) {
    return;
  }
  if (!FMainSettings->ReadString(MainSetup, DataBaseNameKey, QString()).isEmpty() && Ask(Hooks.ContestWindowOpen)) {
    return;
  }
  FMainSettings->WriteString(MainSetup, DataBaseNameKey, StripFolderIfSame(LogBase.FileName(), LogFolder()));
  FMainSettings->WriteString(MainSetup, ActiveTableNameKey, FLogName);
  FMainSettings->SaveIfChanged();
}

// Rows of statistics that older versions kept in the log.
void TLogDataModule::DeleteOldStatisticsRows()
{
  TSqlStatement remove = LogConnection.Prepare(QStringLiteral("DELETE FROM ") + QuoteSqlName(FLogName) +
                                               QStringLiteral(" WHERE Call = ?1"));
  for (const char* name : {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList"}) {
    remove.Bind(1, QString::fromLatin1(name));
    remove.Execute();
    remove.Reset();
  }
}

QString TLogDataModule::GetCommandText()
{
  return SelectString + GetWhereAndOrderString(Filter, Sort);
}

void TLogDataModule::LogDataSetOpenAndSort(bool SaveBookMark)
{
  qint64 bookmark = -1;
  if (SaveBookMark && FRecNo >= 0 && FRecNo < Rows.RecordCount()) {
    bookmark = Rows.KeyAt(FRecNo);
  }
  Rows.Close();
  FRecNo = -1;
  LogDataSet.Close();
  if (FLogName.isEmpty()) {
    return;
  }
  QString error;
  if (!OpenRows(&error) && Filter.HasConditions()) {
    // A filter that does not run says nothing about the log: the log is not
    // offered a correction for it.
    MSG(QStringLiteral("The filter could not be applied to the log ") + FLogName + QStringLiteral(":\r\n") + error +
            QStringLiteral("\r\nThe whole log is shown."),
        QStringLiteral("Error!"), mbOK | mbIconError);
    ClearViewFilterAndSort();
    OpenRows();
  }
  if (!Rows.IsOpen()) {
    const int answer =
        MSG(QStringLiteral("Error open log: ") + FLogName + QStringLiteral("\r\n") + QStringLiteral("Try correct log?"),
            QStringLiteral("Error open log!"), mbYesNo | mbIconError);
    if (answer == idYes) {
      CorrectLog();
      bookmark = -1;
    }
    if (answer != idYes || !OpenRows()) {
      OpenUnfiltered();
    }
  }
  if (Rows.IsOpen()) {
    AfterOpen(bookmark);
  }
}

bool TLogDataModule::OpenRows(QString* Error)
{
  try {
    Rows.Open(LogConnection, FLogName, GetWhereAndOrderString(Filter, Sort), Filter);
    return true;
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Error open log: ") + FLogName + QStringLiteral(": ") + e.Text());
    Rows.Close();
    if (Error != nullptr) {
      *Error = e.Text();
    }
    return false;
  }
}

// Removes the statistics rows and gives empty numbers, dates and times the
// value 0, as one transaction.
void TLogDataModule::CorrectLog()
{
  const QString table = QuoteSqlName(FLogName);
  try {
    TSqlTransaction transaction(LogConnection);
    LogConnection.Execute(QStringLiteral("DELETE FROM ") + table +
                          QStringLiteral(" WHERE Call IN ('CountryStatistic', 'DupeQSO')"));
    for (int i = 1; i < FieldTagCount; ++i) {
      const TFieldType type = FieldTags[size_t(i)].DataType;
      if (type == ftFloat || type == ftDate || type == ftTime) {
        const QString column = QuoteSqlName(GetFieldTagName(i));
        LogConnection.Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column +
                              QStringLiteral(" = 0 WHERE ") + column + QStringLiteral(" IS NULL"));
      }
    }
    transaction.Commit();
  } catch (const TSqlError& e) {
    MSG(TextWithCause(QStringLiteral("Error correct log ") + FLogName, e),
        QStringLiteral("Error correct log ") + FLogName + QLatin1Char('!'), mbOK | mbIconError);
  }
}

void TLogDataModule::ClearViewFilterAndSort()
{
  Filter.ClearMainFilter();
  Filter.ClearAdditionalFilterStrings();
  Sort.Clear();
  Sort.ASC = true;
}

void TLogDataModule::OpenUnfiltered()
{
  ClearViewFilterAndSort();
  if (!OpenRows()) {
    MSG(QStringLiteral("Can not open log!"), QStringLiteral("Error correct log ") + FLogName + QLatin1Char('!'),
        mbOK | mbIconError);
  }
}

void TLogDataModule::AfterOpen(qint64 BookmarkKey)
{
  if (BookmarkKey < 0 || !Locate(BookmarkKey)) {
    MoveTo(Sort.ASC ? Rows.RecordCount() - 1 : 0);
  }
  if (FLogFunctionEnabled) {
    Call(Hooks.LogOpened);
    Call(Hooks.FocusQSOEntry);
  }
}

bool TLogDataModule::MoveTo(int Row)
{
  if (Row < 0 || Row >= Rows.RecordCount()) {
    return false;
  }
  TLogRecord record;
  if (!Rows.FetchRecord(Rows.KeyAt(Row), record)) {
    return false;
  }
  FRecNo = Row;
  LogDataSet.LoadRecord(record);
  return true;
}

bool TLogDataModule::Locate(qint64 KeyField)
{
  return MoveTo(Rows.IndexOfKey(KeyField));
}

void TLogDataModule::DisableLogFunction(bool StopTransactions)
{
  FLogFunctionEnabled = false;
  Call(Hooks.EnableLogControls, false);
  if (StopTransactions && !FBulkTransaction) {
    FBulkTransaction = std::make_unique<TSqlTransaction>(LogConnection);
  }
}

void TLogDataModule::EnableLogFunction()
{
  if (FBulkTransaction) {
    FBulkTransaction->Commit();
    FBulkTransaction.reset();
  }
  FLogFunctionEnabled = true;
  Call(Hooks.EnableLogControls, true);
}

void TLogDataModule::RestoreFromViewFile()
{
  if (FViewSettings == nullptr) {
    return;
  }
  FViewSettings->ReadStringToStrings(Sort.Fields, ViewSection, QStringLiteral("SortFields"),
                                     Sort.Fields.join(QLatin1Char(',')), QStringLiteral(","));
  Sort.Fields.removeAll(QString());
  Sort.ASC = FViewSettings->ReadBool(ViewSection, QStringLiteral("SortASC"), true);
}

void TLogDataModule::SaveToViewFile()
{
  if (FViewSettings == nullptr) {
    return;
  }
  FViewSettings->WriteString(ViewSection, QStringLiteral("SortFields"), Sort.Fields.join(QLatin1Char(',')));
  FViewSettings->WriteBool(ViewSection, QStringLiteral("SortASC"), Sort.ASC);
}

qint64 TLogDataModule::ExecuteInsertLogCommand()
{
  if (!InsertLogCommand.IsValid()) {
    throw TSqlError(QStringLiteral("No active log"), 1);
  }
  // SQLite keeps the bound values across runs of a statement, so only the
  // fields that changed since the last QSO are bound again: an import
  // changes a few fields per QSO of the 99.
  for (int i = 1; i < FieldTagCount; ++i) {
    BindChangedInsertValue(i);
  }
  FInsertBound = true;
  InsertLogCommand.Execute();
  InsertLogCommand.Reset();
  return LogConnection.LastInsertRowId();
}

void TLogDataModule::BindChangedInsertValue(int Index)
{
  const QVariant& value = InsertValues[size_t(Index)];
  if (!FInsertBound || !SameValue(value, FBoundValues[size_t(Index)])) {
    BindInsertValue(InsertLogCommand, Index, Index, value, FBoundText[size_t(Index)]);
    FBoundValues[size_t(Index)] = value;
  }
}

// ---- Bulk insert --------------------------------------------------------------

namespace {

// A larger page cache while a bulk load runs, so the index builds at its end
// sort mostly in memory. 64 MB is as fast as four times that for a million
// QSOs and keeps an import of such a file (mapped whole) well under 500 MB.
constexpr int BulkCacheKiB = 65536;

}  // namespace

TLogBulkInsert::TLogBulkInsert(TLogDataModule& Module)
    : TLogBulkInsert(Module.LogConnection, Module.LogName(), Module.InsertValues)
{
  FModule = &Module;
  FModule->DisableLogFunction(false);
}

TLogBulkInsert::TLogBulkInsert(TSqlConnection& Connection, const QString& LogName, const TLogRecord& Values)
    : FConnection(Connection), FLogName(LogName), FValues(Values)
{
  FTransaction = std::make_unique<TSqlTransaction>(FConnection);
  FPreviousCacheSize = FConnection.QueryValue(QStringLiteral("PRAGMA cache_size")).toInt();
  FConnection.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(BulkCacheKiB));
  const QString table = QuoteSqlName(FLogName);
  if (FConnection.QueryValue(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM ") + table + QLatin1Char(')')).toInt() !=
      0) {
    DropBulkLoadIndexes(FConnection, FLogName);
    FIndexesDropped = true;
  }
  FBatch = FConnection.Prepare(BatchInsertLogSQL(FLogName, BatchRows));
}

qint64 TLogBulkInsert::Insert()
{
  if (FModule == nullptr) {
    throw TSqlError(QStringLiteral("No active log"), 1);
  }
  Flush();
  FNextKey = 0;
  return FModule->ExecuteInsertLogCommand();
}

// The KeyField SQLite would give the next QSO of the log: one above the
// largest the table holds and, for a counter key, ever held. The batch binds
// it itself, so the keys of a batch are known before it is written.
qint64 TLogBulkInsert::NextKeyField()
{
  TSqlConnection& db = FConnection;
  const QString largest =
      QStringLiteral("(SELECT coalesce(max(KeyField), 0) FROM ") + QuoteSqlName(FLogName) + QLatin1Char(')');
  const bool counted =
      db.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0;
  if (!counted) {
    return db.QueryValue(QStringLiteral("SELECT ") + largest).toLongLong() + 1;
  }
  TSqlStatement query = db.Prepare(QStringLiteral("SELECT max(") + largest +
                                   QStringLiteral(", coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0))"));
  query.Bind(1, FLogName);
  return (query.Step() ? query.ColumnInt64(0) : 0) + 1;
}

qint64 TLogBulkInsert::Insert(const std::vector<int>& Changed, const std::vector<TInsertText>& Texts,
                              TInsertExtra Extra)
{
  if (FPending == BatchRows) {
    Flush();
  }
  if (FNextKey == 0) {
    FNextKey = NextKeyField();
  }
  const qint64 number = FInserts++;
  for (int index : Changed) {
    if (!FIsRecent[size_t(index)]) {
      FIsRecent[size_t(index)] = true;
      FRecentFields.push_back(index);
    }
    FChangedAt[size_t(index)] = number;
  }
  for (const TInsertText& text : Texts) {
    FIsText[size_t(text.Index)] = true;
  }
  TBatchRow& row = FRows[size_t(FPending)];
  const int offset = FPending * BatchInsertRowParams;
  BindRow(row, offset, Texts);
  row.BoundAt = number;
  for (const TInsertText& text : Texts) {
    FIsText[size_t(text.Index)] = false;
  }
  row.Key = FNextKey++;
  FBatch.Bind(offset + FieldTagCount, row.Key);
  BindRowExtra(row, offset, Extra);
  ++FPending;
  return row.Key;
}

// A row of the batch statement rebinds the fields changed by the inserts
// since it was bound last; a row never bound, or bound longer ago than the
// remembered lists reach, compares every field.
void TLogBulkInsert::BindRow(TBatchRow& Row, int Offset, const std::vector<TInsertText>& Texts)
{
  const qint64 number = FInserts - 1;
  if (Row.BoundAt < 0 || number - Row.BoundAt > BatchRows) {
    for (int i = 1; i < FieldTagCount; ++i) {
      if (!FIsText[size_t(i)]) {
        BindRowValue(Row, Offset, i);
      }
    }
  } else {
    // Fields changed before every row's last binding are of no row's
    // concern any more and leave the list.
    const auto stale = [this, number](int Index) {
      const bool old = FChangedAt[size_t(Index)] <= number - BatchRows;
      FIsRecent[size_t(Index)] = !old;
      return old;
    };
    FRecentFields.erase(std::remove_if(FRecentFields.begin(), FRecentFields.end(), stale), FRecentFields.end());
    for (int index : FRecentFields) {
      if (FChangedAt[size_t(index)] > Row.BoundAt && !FIsText[size_t(index)]) {
        BindRowValue(Row, Offset, index);
      }
    }
  }
  for (const TInsertText& text : Texts) {
    BindRowText(Row, Offset, text);
  }
}

void TLogBulkInsert::BindRowValue(TBatchRow& Row, int Offset, int Index)
{
  const QVariant& value = FValues[size_t(Index)];
  const size_t i = size_t(Index);
  if (Row.BoundAt < 0 || Row.Raw[i] || !SameValue(value, Row.Values[i])) {
    BindInsertValue(FBatch, Offset + Index, Index, value, Row.Text[i]);
    Row.Values[i] = value;
    Row.Raw[i] = false;
  }
}

// The bytes are copied into the row's own buffer for the field (its memory
// reused), since the caller's bytes change before the batch is written.
void TLogBulkInsert::BindRowText(TBatchRow& Row, int Offset, const TInsertText& Text)
{
  const size_t i = size_t(Text.Index);
  QByteArray& bytes = Row.Text[i];
  if (Row.Raw[i] && bytes.size() == Text.Size && std::memcmp(bytes.constData(), Text.Data, size_t(Text.Size)) == 0) {
    return;
  }
  bytes.resize(Text.Size);
  std::memcpy(bytes.data(), Text.Data, size_t(Text.Size));
  FBatch.BindText(Offset + Text.Index, bytes.constData(), bytes.size(), true);
  Row.Raw[i] = true;
  Row.Values[i] = QVariant();
}

// The ADIF text of a row: its bytes stay in the row until it is bound again.
void TLogBulkInsert::BindRowExtra(TBatchRow& Row, int Offset, TInsertExtra Extra)
{
  // A parameter never bound is NULL.
  if (Extra.Bytes.isEmpty() && Row.Extra.isNull()) {
    return;
  }
  Row.Extra = Extra.Bytes.isEmpty() ? QByteArray() : Extra.Bytes.toByteArray();
  Row.ExtraUtf8 = Extra.Utf8;
  BindExtra(FBatch, Offset + BatchInsertRowParams, Row);
}

void TLogBulkInsert::BindExtra(TSqlStatement& Statement, int Param, const TBatchRow& Row)
{
  if (Row.Extra.isNull()) {
    Statement.BindNull(Param);
  } else if (Row.ExtraUtf8) {
    Statement.BindText(Param, Row.Extra.constData(), Row.Extra.size(), true);
  } else {
    Statement.Bind(Param, Row.Extra);
  }
}

// A full batch goes in as one statement; the rows of a batch the table
// refuses that are not in the table (a refusal undoes the statement, or,
// raised as FAIL, keeps the rows before the refused one) and the last rows go
// in one by one, so each refused row is told with its own error.
void TLogBulkInsert::Flush(const std::function<void(const TSqlError& Error)>& Refused)
{
  const int rows = FPending;
  FPending = 0;
  bool refused = false;
  if (rows == BatchRows) {
    try {
      FBatch.Execute();
      FBatch.Reset();
      return;
    } catch (const TSqlError&) {
      FBatch.Reset();
      if (!FConnection.InTransaction()) {
        throw;
      }
      refused = true;
    }
  }
  for (int row = 0; row < rows; ++row) {
    try {
      if (refused && IsWritten(FRows[size_t(row)].Key)) {
        continue;
      }
      WriteRowAlone(FRows[size_t(row)]);
    } catch (const TSqlError& E) {
      if (!Refused || !FConnection.InTransaction()) {
        throw;
      }
      Refused(E);
    }
  }
}

bool TLogBulkInsert::IsWritten(qint64 KeyField)
{
  TSqlStatement query = FConnection.Prepare(QStringLiteral("SELECT 1 FROM ") + QuoteSqlName(FLogName) +
                                            QStringLiteral(" WHERE KeyField = ?1"));
  query.Bind(1, KeyField);
  return query.Step();
}

// The row's values as the batch statement holds them, into the insert of
// one row.
void TLogBulkInsert::WriteRowAlone(const TBatchRow& Row)
{
  if (!FSingle.IsValid()) {
    FSingle = FConnection.Prepare(BatchInsertLogSQL(FLogName, 1));
  }
  for (int i = 1; i < FieldTagCount; ++i) {
    const size_t index = size_t(i);
    if (Row.Raw[index]) {
      FSingle.BindText(i, Row.Text[index].constData(), Row.Text[index].size(), true);
    } else {
      BindInsertValue(FSingle, i, i, Row.Values[index], FSingleText[index]);
    }
  }
  FSingle.Bind(FieldTagCount, Row.Key);
  BindExtra(FSingle, BatchInsertRowParams, Row);
  try {
    FSingle.Execute();
  } catch (const TSqlError&) {
    FSingle.Reset();
    throw;
  }
  FSingle.Reset();
}

TLogBulkInsert::~TLogBulkInsert()
{
  FSingle = TSqlStatement();
  FBatch = TSqlStatement();
  FTransaction.reset();  // rolls back unless committed
  try {
    FConnection.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(FPreviousCacheSize));
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not restore the cache size: ") + e.Text());
  }
  if (FModule != nullptr) {
    FModule->EnableLogFunction();
  }
}

void TLogBulkInsert::Commit()
{
  Flush();
  if (FIndexesDropped) {
    CreateLogIndexes(FConnection, FLogName);
  }
  FTransaction->Commit();
}

// ---- Start-up -------------------------------------------------------------------

bool OpenStartupLogDatabase(TLogDataModule& Module, const QString& BaseSwitch)
{
  TQZIniFile* settings = Module.MainSettings();
  QString name = BaseSwitch;
  if (name.isEmpty() && settings != nullptr) {
    name = settings->ReadString(MainSetup, DataBaseNameKey, QString());
  }
  if (name.isEmpty()) {
    name = QString::fromLatin1(DefaultLogDatabaseName);
  }
  const QString logFolder = Module.LogFolder();
  ForceFolder(logFolder);
  const QString file = NativeStoredPath(name, logFolder);
  if (!QFileInfo::exists(file)) {
    QString error;
    CreateJetDatabase(file, error);
    if (!error.isEmpty()) {
      MSG(error, QStringLiteral("Error create Database!"), mbOK | mbIconError);
      return false;
    }
  }
  Module.LogBase.Open(file);
  return Module.LogBase.Active();
}

bool OpenStartupLog(TLogDataModule& Module, const QString& LogSwitch)
{
  QString log = LogSwitch;
  if (log.isEmpty() && Module.MainSettings() != nullptr) {
    log = Module.MainSettings()->ReadString(MainSetup, ActiveTableNameKey, QString());
  }
  return Module.SetLogName(log);
}

bool OpenDefaultLog(TLogDataModule& Module, const QString& BaseSwitch, const QString& LogSwitch, bool* ActiveLog)
{
  if (ActiveLog != nullptr) {
    *ActiveLog = false;
  }
  if (!OpenStartupLogDatabase(Module, BaseSwitch)) {
    return false;
  }
  const bool active = OpenStartupLog(Module, LogSwitch);
  if (ActiveLog != nullptr) {
    *ActiveLog = active;
  }
  return true;
}
