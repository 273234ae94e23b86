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
void BindText(TSqlStatement& Statement, int Index, const QString& Text, QByteArray& Bytes)
{
  if (Text.isNull()) {
    Statement.BindNull(Index);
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
  Statement.BindText(Index, Bytes.constData(), Bytes.size(), true);
}

// Binds one value of the insert as its column holds it. Over-long text is
// cut to its field's size here, the one place where a QSO reaches its table;
// Booleans are never null. Runs for every field of every imported QSO, so
// values that already have their column's type go straight through.
void BindInsertValue(TSqlStatement& Statement, int Index, const QVariant& Value, QByteArray& Bytes)
{
  const TFieldTag& tag = FieldTags[size_t(Index)];
  if (tag.DataType == ftBoolean) {
    Statement.Bind(Index, Value.isValid() && !Value.isNull() && Value.toBool());
    return;
  }
  if (!Value.isValid() || Value.isNull()) {
    Statement.BindNull(Index);
    return;
  }
  switch (tag.DataType) {
    case ftString: {
      const QString text = Value.toString();
      BindText(Statement, Index, text.size() > tag.Size ? CutTextToFieldSize(tag.Size, text) : text, Bytes);
      return;
    }
    case ftMemo:
      BindText(Statement, Index, Value.toString(), Bytes);
      return;
    case ftInteger:
      Statement.Bind(Index, Value.toLongLong());
      return;
    default:
      Statement.Bind(Index, Value.typeId() == QMetaType::Double ? Value.toDouble()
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
  TLogBandModeDatabase database(Connection, UserDatabase);
  try {
    ::PrepareBandModeTables(database);
  } catch (const std::exception& e) {
    MSG(TextWithCause(QStringLiteral("Error load band and mode tables"), e), QStringLiteral("Error!"),
        mbOK | mbIconError);
  }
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
  FBoundRaw.fill(false);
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
  return SelectString + Filter.GetTotalFilterString() + Sort.GetSortString(Filter);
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
  if (!OpenRows()) {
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

bool TLogDataModule::OpenRows()
{
  try {
    Rows.Open(LogConnection, FLogName, Filter.GetTotalFilterString() + Sort.GetSortString(Filter), Filter);
    return true;
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Error open log: ") + FLogName + QStringLiteral(": ") + e.Text());
    Rows.Close();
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

void TLogDataModule::OpenUnfiltered()
{
  Filter.ClearMainFilter();
  Filter.ClearAdditionalFilterStrings();
  Sort.Clear();
  Sort.ASC = true;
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
  FListBound = false;
  InsertLogCommand.Execute();
  InsertLogCommand.Reset();
  return LogConnection.LastInsertRowId();
}

qint64 TLogDataModule::ExecuteInsertLogCommand(const std::vector<int>& Changed, const std::vector<TInsertText>& Texts)
{
  if (!InsertLogCommand.IsValid()) {
    throw TSqlError(QStringLiteral("No active log"), 1);
  }
  if (!FInsertBound || !FListBound) {
    // Nothing is known of what the bound values are: every field is
    // compared once, then the lists are trusted.
    for (int i = 1; i < FieldTagCount; ++i) {
      if (std::none_of(Texts.begin(), Texts.end(), [i](const TInsertText& Text) { return Text.Index == i; })) {
        BindChangedInsertValue(i);
      }
    }
    FInsertBound = true;
  } else {
    for (int index : Changed) {
      BindChangedInsertValue(index);
    }
  }
  for (const TInsertText& text : Texts) {
    BindInsertText(text);
  }
  InsertLogCommand.Execute();
  InsertLogCommand.Reset();
  FListBound = true;
  return LogConnection.LastInsertRowId();
}

void TLogDataModule::BindChangedInsertValue(int Index)
{
  const QVariant& value = InsertValues[size_t(Index)];
  if (!FInsertBound || FBoundRaw[size_t(Index)] || !SameValue(value, FBoundValues[size_t(Index)])) {
    BindInsertValue(InsertLogCommand, Index, value, FBoundText[size_t(Index)]);
    FBoundValues[size_t(Index)] = value;
    FBoundRaw[size_t(Index)] = false;
  }
}

// The bytes are copied into the field's own buffer (its memory reused from
// QSO to QSO), since the caller's bytes may change before the next insert; an
// unchanged text is not bound again.
void TLogDataModule::BindInsertText(const TInsertText& Text)
{
  const size_t index = size_t(Text.Index);
  QByteArray& bytes = FBoundText[index];
  if (FBoundRaw[index] && bytes.size() == Text.Size &&
      std::memcmp(bytes.constData(), Text.Data, size_t(Text.Size)) == 0) {
    return;
  }
  bytes.resize(Text.Size);
  std::memcpy(bytes.data(), Text.Data, size_t(Text.Size));
  InsertLogCommand.BindText(Text.Index, bytes.constData(), bytes.size(), true);
  FBoundRaw[index] = true;
  FBoundValues[index] = QVariant();
}

// ---- Bulk insert --------------------------------------------------------------

namespace {

// A larger page cache while a bulk load runs, so the index builds at its end
// sort mostly in memory. 64 MB is as fast as four times that for a million
// QSOs and keeps an import of such a file (mapped whole) well under 500 MB.
constexpr int BulkCacheKiB = 65536;

}  // namespace

TLogBulkInsert::TLogBulkInsert(TLogDataModule& Module) : FModule(Module)
{
  FModule.FListBound = false;
  FModule.DisableLogFunction(false);
  TSqlConnection& db = FModule.LogConnection;
  FTransaction = std::make_unique<TSqlTransaction>(db);
  FPreviousCacheSize = db.QueryValue(QStringLiteral("PRAGMA cache_size")).toInt();
  db.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(BulkCacheKiB));
  const QString table = QuoteSqlName(FModule.LogName());
  if (db.QueryValue(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM ") + table + QLatin1Char(')')).toInt() != 0) {
    DropBulkLoadIndexes(db, FModule.LogName());
    FIndexesDropped = true;
  }
}

TLogBulkInsert::~TLogBulkInsert()
{
  FTransaction.reset();  // rolls back unless committed
  try {
    FModule.LogConnection.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(FPreviousCacheSize));
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not restore the cache size: ") + e.Text());
  }
  FModule.EnableLogFunction();
}

void TLogBulkInsert::Commit()
{
  if (FIndexesDropped) {
    CreateLogIndexes(FModule.LogConnection, FModule.LogName());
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
