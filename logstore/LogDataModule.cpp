#include "logstore/LogDataModule.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/LogTables.h"
#include "logstore/LogWriteQueue.h"
#include "platform/StoredPath.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString DataBaseNameKey = QStringLiteral("DataBaseName");
const QString ActiveTableNameKey = QStringLiteral("ActiveTableName");
const QString ViewSection = QStringLiteral("LogDataModule");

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

// A text as UTF-8 kept in Bytes, which the cell points at: Bytes must stay
// unchanged while the cell is in use.
TInsertCell TextCell(const QString& Text, QByteArray& Bytes)
{
  if (Text.isNull()) {
    return TInsertCell();
  }
  // ASCII, as most values are, is written into the field's buffer, whose
  // memory is reused from value to value.
  const bool ascii = std::all_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.unicode() < 0x80; });
  if (ascii) {
    Bytes.resize(Text.size());
    std::transform(Text.cbegin(), Text.cend(), Bytes.begin(), [](QChar C) { return char(C.unicode()); });
  } else {
    Bytes = Text.toUtf8();
  }
  return TInsertCell::Bytes(ictText, Bytes.constData(), Bytes.size());
}

// One value of the insert as its column holds it. Over-long text is cut to
// its field's size here, the one place where a QSO reaches its table;
// Booleans are never null. Runs for every field of every imported QSO, so
// values that already have their column's type go straight through. Text
// goes to Bytes, which the cell points at.
TInsertCell InsertCellOf(int Index, const QVariant& Value, QByteArray& Bytes)
{
  const TFieldTag& tag = FieldTags[size_t(Index)];
  if (tag.DataType == ftBoolean) {
    return TInsertCell::Of(qint64(Value.isValid() && !Value.isNull() && Value.toBool() ? 1 : 0));
  }
  if (!Value.isValid() || Value.isNull()) {
    return TInsertCell();
  }
  switch (tag.DataType) {
    case ftString: {
      const QString text = Value.toString();
      return TextCell(text.size() > tag.Size ? CutTextToFieldSize(tag.Size, text) : text, Bytes);
    }
    case ftMemo:
      return TextCell(Value.toString(), Bytes);
    case ftInteger:
      return TInsertCell::Of(qint64(Value.toLongLong()));
    default:
      return TInsertCell::Of(Value.typeId() == QMetaType::Double ? Value.toDouble()
                                                                 : FilterParamValue(tag.DataType, Value).toDouble());
  }
}

// Binds one value of the insert as InsertCellOf makes it; SQLite reads its
// text from Bytes, which must live until the next bind of the parameter.
// Param is the statement's parameter of field Index.
void BindInsertValue(TSqlStatement& Statement, int Param, int Index, const QVariant& Value, QByteArray& Bytes)
{
  BindInsertCell(Statement, Param, InsertCellOf(Index, Value, Bytes), true);
}

template <typename T>
bool SameAs(const QVariant& A, const QVariant& B)
{
  return *static_cast<const T*>(A.constData()) == *static_cast<const T*>(B.constData());
}

}  // namespace

bool SameInsertValue(const QVariant& A, const QVariant& B)
{
  const QMetaType type = A.metaType();
  // The same type is mostly the same meta type: no ids looked up.
  if (type != B.metaType()) {
    return false;
  }
  switch (type.id()) {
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
      return std::bit_cast<quint64>(*static_cast<const double*>(A.constData())) ==
             std::bit_cast<quint64>(*static_cast<const double*>(B.constData()));
    default:
      return false;
  }
}

TLogDataModule::TLogDataModule(const QString& DataFolder, TQZIniFile* MainSettings, TQZIniFile* ViewSettings)
    : LogBase(LogConnection, DataFolder + QStringLiteral("/Log"), this),
      FDataFolder(DataFolder),
      FMainSettings(MainSettings),
      FViewSettings(ViewSettings)
{
  InitFieldTags(DataFolder);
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

void TLogDataModule::SetQuestions(TLogStoreQuestions* Questions)
{
  FQuestions = Questions != nullptr ? Questions : &FNoAnswers;
}

bool TLogDataModule::UpgradeLogTables(const QString& FileName)
{
  return ::UpgradeLogTables(FileName);
}

void TLogDataModule::UpgradeBandsTable(TSqlConnection& Connection)
{
  try {
    ::UpgradeBandsTable(Connection);
  } catch (const TSqlError& e) {
    MSG(TextWithCause(QStringLiteral("Error upgrade table Bands"), e), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

// The statements of the active log belong to the connection that is about
// to open another file.
void TLogDataModule::LeaveDatabase()
{
  if (!FLogName.isEmpty() && !LogBase.ReadOnly()) {
    emit LeavingLog();
  }
  FLogName.clear();
  Rows.Close();
  FRecNo = -1;
  LogDataSet.Close();
  InsertLogCommand = TSqlStatement();
}

void TLogDataModule::PrepareTables(TSqlConnection& Connection)
{
  try {
    WithBandModeDatabase(Connection, UserDatabase,
                         [](TBandModeDatabase& Database) { ::PrepareBandModeTables(Database); });
  } catch (const TSqlError& e) {
    // A file open for reading only cannot take the missing tables: the band
    // plan in memory stays.
    WriteProgramLog(QStringLiteral("Band and mode tables of ") + Connection.FileName() + QStringLiteral(": ") +
                    e.Text());
  }
}

void TLogDataModule::CreateTable(const QString& TableName)
{
  CreateLogTable(LogConnection, TableName);
}

void TLogDataModule::CheckWritable() const
{
  if (LogBase.ReadOnly()) {
    throw TSqlError(QStringLiteral("The log database ") + LogBase.FileName() + QStringLiteral(" is open read-only (") +
                        LogBase.ReadOnlyReason() + QStringLiteral("): the change is not saved."),
                    SQLITE_READONLY);
  }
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
  emit SpotsResetNeeded();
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
  emit ProfileNeeded(profile);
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
    emit PrevQSOLogsChanged();
  }
  DeleteOldStatisticsRows();
  emit StatisticsLoadNeeded();
  LogDataSetOpenAndSort(false);
  if (reconnect) {
    emit SpotsReconnectNeeded();
  }
  emit QSOEntryFocusNeeded();
  return true;
}

void TLogDataModule::NotifyNewLog()
{
  emit NewLogActive();
  emit GridSearchRerunNeeded();
  WriteActiveLogSettings();
  emit ActiveLogSettingsWritten();
}

// A contest keeps its own database and log; the operator's everyday choice
// in the settings stays as it was.
void TLogDataModule::WriteActiveLogSettings()
{
  if (FMainSettings == nullptr) {
    return;
  }
  if (!FMainSettings->ReadString(MainSetup, DataBaseNameKey, QString()).isEmpty() && FQuestions->ContestWindowOpen()) {
    return;
  }
  FMainSettings->WriteString(MainSetup, DataBaseNameKey, StripFolderIfSame(LogBase.FileName(), LogFolder()));
  FMainSettings->WriteString(MainSetup, ActiveTableNameKey, FLogName);
  FMainSettings->SaveIfChanged();
}

// Rows of statistics that older versions kept in the log. They stay in a
// log that cannot be written; a failure is shown and the log opens all the
// same (its view says what it can read).
void TLogDataModule::DeleteOldStatisticsRows()
{
  if (LogBase.ReadOnly()) {
    return;
  }
  try {
    TSqlTransaction transaction(LogConnection);
    TSqlStatement remove = LogConnection.Prepare(QStringLiteral("DELETE FROM ") + QuoteSqlName(FLogName) +
                                                 QStringLiteral(" WHERE Call = ?1"));
    for (const char* name : {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList"}) {
      remove.Bind(1, QString::fromLatin1(name));
      remove.Execute();
      remove.Reset();
    }
    transaction.Commit();
  } catch (const TSqlError& e) {
    MSG(TextWithCause(QStringLiteral("Can not remove the old statistics rows of the log ") + FLogName, e),
        QStringLiteral("Error!"), mbOK | mbIconError);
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
  if (!Rows.IsOpen() && NobodyMayWaitHere()) {
    // Inside a write the answer would be lost: the question comes once the
    // write is done, and the whole log is shown meanwhile.
    AskCorrectLogLater();
    OpenUnfiltered();
  } else if (!Rows.IsOpen() && AskCorrectLog()) {
    bookmark = -1;
  }
  if (Rows.IsOpen()) {
    AfterOpen(bookmark);
  }
}

void TLogDataModule::OpenViewWaiting(const TLogRowsWait& Wait)
{
  Rows.Close();
  FRecNo = -1;
  LogDataSet.Close();
  if (FLogName.isEmpty()) {
    return;
  }
  Rows.Open(LogConnection, FLogName, GetWhereAndOrderString(Filter, Sort), Filter, Wait);
  AfterOpen(-1);
}

bool TLogDataModule::AskCorrectLog()
{
  const int answer =
      MSG(QStringLiteral("Error open log: ") + FLogName + QStringLiteral("\r\n") + QStringLiteral("Try correct log?"),
          QStringLiteral("Error open log!"), mbYesNo | mbIconError);
  if (answer == idYes) {
    CorrectLog();
  }
  if (answer != idYes || !OpenRows()) {
    OpenUnfiltered();
  }
  return answer == idYes;
}

void TLogDataModule::AskCorrectLogLater()
{
  if (FCorrectLogDue) {
    return;
  }
  FCorrectLogDue = true;
  QMetaObject::invokeMethod(
      &FQueuedCalls,
      [this, log = FLogName] {
        FCorrectLogDue = false;
        if (NobodyMayWaitHere() || LogWriteRunning()) {
          AskCorrectLogLater();
        } else if (log == FLogName) {
          AskCorrectLog();
          if (Rows.IsOpen()) {
            AfterOpen(-1);
          }
        }
      },
      Qt::QueuedConnection);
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
    emit LogOpened();
    emit QSOEntryFocusNeeded();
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
  emit LogControlsEnabled(false);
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
  emit LogControlsEnabled(true);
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
  if (!FInsertBound || !SameInsertValue(value, FBoundValues[size_t(Index)])) {
    BindInsertValue(InsertLogCommand, Index, Index, value, FBoundText[size_t(Index)]);
    FBoundValues[size_t(Index)] = value;
  }
}

// ---- Bulk insert --------------------------------------------------------------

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
  FConnection.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(SqlBulkLoadCacheKiB));
  const QString table = QuoteSqlName(FLogName);
  if (FConnection.QueryValue(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM ") + table + QLatin1Char(')')).toInt() !=
      0) {
    DropBulkLoadIndexes(FConnection, FLogName);
    FIndexesDropped = true;
  }
  FWriter = std::make_unique<TLogBulkWriter>(FConnection, FLogName);
}

qint64 TLogBulkInsert::Insert()
{
  FChanged.clear();
  for (int i = 1; i < FieldTagCount; ++i) {
    const QVariant& value = FValues[size_t(i)];
    if (!FComparedKnown || !SameInsertValue(value, FCompared[size_t(i)])) {
      FChanged.push_back(i);
      FCompared[size_t(i)] = value;
    }
  }
  const qint64 key = Insert(FChanged, {});
  FComparedKnown = true;
  return key;
}

// The KeyField SQLite would give the next QSO of the log: one above the
// largest the table holds and, for a counter key, ever held. The load binds
// it itself, so the keys of the QSOs under way are known before they are
// written.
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
                              TInsertExtra Extra, qint64 Origin)
{
  if (FNextKey == 0) {
    FNextKey = NextKeyField();
  }
  FComparedKnown = false;
  for (const TInsertText& text : Texts) {
    FGivenAsBytes[size_t(text.Index)] = true;
  }
  // The writer keeps what the row before set: only the changes go to it.
  if (!FRowMade) {
    for (int i = 1; i < FieldTagCount; ++i) {
      SetField(i);
    }
    FRowMade = true;
  } else {
    for (int index : FFromBytes) {
      SetField(index);
    }
    for (int index : Changed) {
      SetField(index);
    }
  }
  FFromBytes.clear();
  for (const TInsertText& text : Texts) {
    FWriter->Set(text.Index - 1, TInsertCell::Bytes(ictText, text.Data, text.Size));
    FFromBytes.push_back(text.Index);
    FGivenAsBytes[size_t(text.Index)] = false;
  }
  const qint64 key = FNextKey++;
  FWriter->Set(FieldTagCount - 1, TInsertCell::Of(key));
  // Bytes that are no plain UTF-8 stay as they are (a BLOB).
  FWriter->Set(FieldTagCount, Extra.Bytes.isEmpty() ? TInsertCell()
                                                    : TInsertCell::Bytes(Extra.Utf8 ? ictText : ictBlob,
                                                                         Extra.Bytes.data(), Extra.Bytes.size()));
  FWriter->AddRow(Origin);
  return key;
}

// A field given as bytes by this insert is set from them alone.
void TLogBulkInsert::SetField(int Index)
{
  if (FGivenAsBytes[size_t(Index)]) {
    return;
  }
  FWriter->Set(Index - 1, InsertCellOf(Index, FValues[size_t(Index)], FFieldText));
}

void TLogBulkInsert::Flush(const TRefusedHandler& Refused)
{
  FWriter->Flush();
  TakeRefused(Refused);
}

void TLogBulkInsert::TakeRefused(const TRefusedHandler& Refused)
{
  for (const TRefusedInsert& refused : FWriter->TakeRefused()) {
    if (!Refused) {
      throw refused.Error;
    }
    Refused(refused.Error, refused.Origin);
  }
}

TLogBulkInsert::~TLogBulkInsert()
{
  FWriter.reset();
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

QString StartupLogDatabaseFile(const TLogDataModule& Module, const QString& BaseSwitch)
{
  TQZIniFile* settings = Module.MainSettings();
  QString name = BaseSwitch;
  if (name.isEmpty() && settings != nullptr) {
    name = settings->ReadString(MainSetup, DataBaseNameKey, QString());
  }
  if (name.isEmpty()) {
    name = QString::fromLatin1(DefaultLogDatabaseName);
  }
  return NativeStoredPath(name, Module.LogFolder());
}

bool OpenStartupLogDatabase(TLogDataModule& Module, const QString& BaseSwitch)
{
  ForceFolder(Module.LogFolder());
  const QString file = StartupLogDatabaseFile(Module, BaseSwitch);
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
