#include "logstore/LogSynchronize.h"

#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSelection.h"
#include "logstore/LogTables.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The confirmation flags a synchronisation sets, in the order of the update.
const char* const SynchronizedFlags[] = {"QSLR",  "QSLS",     "LoTWR",    "LoTWS",      "eQSLR",
                                         "eQSLS", "ClublogR", "ClublogS", "QSLRequest", "QSOVerified"};
// The text fields a synchronisation fills: entries 8 (SubMode) to 99 of the
// field model.
constexpr int FirstSynchronizedText = 8;
// Rows of the other log read at a time, so that no statement of the other
// file stays open while the active log is written.
constexpr int ReadChunkRows = 512;

const QString FreqAssignment = QStringLiteral("Freq=:Freq");

// Seconds since midnight of a time serial, rounded to whole seconds, as the
// SQL functions Hour and Minute take them.
qint64 SecondOfDay(double Serial)
{
  const double magnitude = std::fabs(Serial);
  return std::llround((magnitude - std::floor(magnitude)) * 86400.0) % 86400;
}

bool IsSet(const QVariant& Value)
{
  return Value.isValid() && !Value.isNull() && Value.toLongLong() != 0;
}

QString TextOf(const QVariant& Value)
{
  return Value.isValid() && !Value.isNull() ? Value.toString() : QString();
}

// A key value of the match: null compares as empty text.
QString KeyText(const QVariant& Value)
{
  const QString text = TextOf(Value);
  return text.isNull() ? QStringLiteral("") : text;
}

// One row of the other log by field-model index; fields the other log does
// not hold stay invalid.
using TSourceRow = TLogRecord;

// Where each column of the other log goes: its field-model index (-1 for a
// column the model does not know).
struct TSourceLayout {
  std::vector<int> FieldOfColumn;
  // The columns an insert carries: those the active log holds as well, less
  // KeyField (new keys) and Photo (pictures stay with their log).
  QStringList InsertColumns;
  std::vector<int> InsertFields;
};

TSourceLayout ReadLayout(TSqlConnection& Reader, const QString& OtherLog, TSqlConnection& Active,
                         const QString& ActiveLog)
{
  TSourceLayout layout;
  QHash<QString, bool> activeColumns;
  for (const QString& column : Active.ColumnNames(ActiveLog)) {
    activeColumns.insert(column.toLower(), true);
  }
  for (const QString& column : Reader.ColumnNames(OtherLog)) {
    const int field = GetFieldTagIndex(column);
    layout.FieldOfColumn.push_back(field);
    const bool carried = field > 0 && column != QLatin1String("Photo") && activeColumns.contains(column.toLower());
    if (carried) {
      layout.InsertColumns << column;
      layout.InsertFields.push_back(field);
    }
  }
  return layout;
}

QString QuotedList(const QStringList& Names, const QString& Prefix)
{
  QStringList items;
  for (const QString& name : Names) {
    items << Prefix + (Prefix.isEmpty() ? QuoteSqlName(name) : name);
  }
  return items.join(QLatin1Char(','));
}

QString WhereClause()
{
  // Null band, mode and date compare as empty, so a QSO without them matches
  // itself on the next synchronisation instead of being added again. The
  // unary "+" keeps the date off the date-and-time index: the call index
  // finds a QSO among a handful of rows, a day may hold hundreds.
  return QStringLiteral(
      " WHERE (\"Call\"=:Call) AND (+\"DateQSO\" IS :DateQSO) AND "
      "(IFNULL(\"BandADIF\",'')=:BandADIF) AND (IFNULL(\"Mode\",'')=:Mode) AND "
      "(Hour(IFNULL(\"TimeQSO\",0))=:Hour) AND (Minute(IFNULL(\"TimeQSO\",0))=:Minute)");
}

// The text of the box that reports a failed update.
QString UpdateErrorText(const QString& ActiveLog, const QString& Assignments, const QString& Error)
{
  return QStringLiteral("Error CommandText := \r\nUPDATE ") + ActiveLog + QStringLiteral("\r\n") +
         QStringLiteral(" SET ") + Assignments + QStringLiteral("\r\n") +
         QStringLiteral(" WHERE (Call=:Call) AND (DateQSO=:DateQSO) AND ") + QStringLiteral("\r\n") +
         QStringLiteral("Hour(TimeQSO)=:Hour AND ") + QStringLiteral("\r\n") +
         QStringLiteral("Minute(TimeQSO)=:Minute AND ") + QStringLiteral("\r\n") +
         QStringLiteral("(BandADIF=:BandADIF) AND (Mode=:Mode)") + QStringLiteral("\r\n") + Error;
}

class TLogSynchronizer {
public:
  TLogSynchronizer(TLogDataModule& Module, TSqlConnection& Reader, const QString& OtherLog,
                   const TSynchronizeEvents& Events, TSynchronizeResult& Result)
      : FModule(Module), FReader(Reader), FOtherLog(OtherLog), FEvents(Events), FResult(Result)
  {
    FLayout = ReadLayout(Reader, OtherLog, Module.LogConnection, Module.LogName());
    FInsert = Module.LogConnection.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Module.LogName()) +
                                           QLatin1Char('(') + QuotedList(FLayout.InsertColumns, QString()) +
                                           QStringLiteral(") VALUES(") +
                                           QuotedList(FLayout.InsertColumns, QStringLiteral(":")) + QLatin1Char(')'));
    FCall = GetFieldTagIndex(QStringLiteral("Call"));
    FDate = GetFieldTagIndex(QStringLiteral("DateQSO"));
    FTime = GetFieldTagIndex(QStringLiteral("TimeQSO"));
    FFreq = GetFieldTagIndex(QStringLiteral("Freq"));
    FBand = GetFieldTagIndex(QStringLiteral("BandADIF"));
    FMode = GetFieldTagIndex(QStringLiteral("Mode"));
    for (const char* flag : SynchronizedFlags) {
      FFlagFields.push_back(GetFieldTagIndex(QLatin1String(flag)));
    }
    for (int field = FirstSynchronizedText; field < FieldTagCount; ++field) {
      if (FieldTags[size_t(field)].DataType == ftString) {
        FTextFields.push_back(field);
      }
    }
  }

  // Reads the other log chunk by chunk until its end or a break.
  void Run()
  {
    TSqlStatement select =
        FReader.Prepare(QStringLiteral("SELECT * FROM ") + QuoteSqlName(FOtherLog) +
                        QStringLiteral(" WHERE rowid > ?1 ORDER BY rowid LIMIT ") + QString::number(ReadChunkRows));
    qint64 lastRowId = std::numeric_limits<qint64>::min();
    std::vector<TSourceRow> chunk;
    do {
      chunk.clear();
      select.Bind(1, lastRowId);
      ReadChunk(select, chunk, lastRowId);
      select.Reset();
      for (const TSourceRow& row : chunk) {
        if (!IsStatisticsRow(row)) {
          MergeRow(row);
        }
        if (FEvents.Progress && FEvents.Progress(FResult.Added, FResult.Updated)) {
          FResult.Broken = true;
          return;
        }
      }
    } while (int(chunk.size()) == ReadChunkRows);
  }

private:
  void ReadChunk(TSqlStatement& Select, std::vector<TSourceRow>& Chunk, qint64& LastRowId)
  {
    const int keyColumn = KeyColumn();
    while (Select.Step()) {
      TSourceRow row;
      for (int column = 0; column < int(FLayout.FieldOfColumn.size()); ++column) {
        const int field = FLayout.FieldOfColumn[size_t(column)];
        if (field >= 0) {
          row[size_t(field)] = Select.ColumnValue(column);
        }
      }
      LastRowId = Select.ColumnInt64(keyColumn);
      Chunk.push_back(std::move(row));
    }
  }

  // The column that holds the row id (KeyField, the log's counter key).
  int KeyColumn() const
  {
    for (int column = 0; column < int(FLayout.FieldOfColumn.size()); ++column) {
      if (FLayout.FieldOfColumn[size_t(column)] == 0) {
        return column;
      }
    }
    throw TSqlError(QStringLiteral("The log ") + FOtherLog + QStringLiteral(" has no KeyField column"), 0);
  }

  bool IsStatisticsRow(const TSourceRow& Row) const
  {
    const QString call = TextOf(Row[size_t(FCall)]);
    for (const char* skipped : CopySkippedCalls) {
      if (call == QLatin1String(skipped)) {
        return true;
      }
    }
    return false;
  }

  // The prepared update of one set of fields: its statement and the
  // parameter of each set field, in the order of the set.
  struct TUpdate {
    TSqlStatement Statement;
    QString Assignments;
    std::vector<int> FieldParams;
    int Freq = 0, Call = 0, Date = 0, Band = 0, Mode = 0, Hour = 0, Minute = 0;
  };

  void MergeRow(const TSourceRow& Row)
  {
    // The fields to take over, also as the key of their prepared update.
    FSetFields.clear();
    QByteArray key;
    for (int field : FFlagFields) {
      if (IsSet(Row[size_t(field)])) {
        FSetFields.push_back(field);
        key.append(char(field));
      }
    }
    for (int field : FTextFields) {
      const QVariant& value = Row[size_t(field)];
      if (value.isValid() && !value.isNull() && !value.toString().isEmpty()) {
        FSetFields.push_back(field);
        key.append(char(field));
      }
    }
    TUpdate& update = UpdateOf(key);
    int changed = 0;
    try {
      changed = RunUpdate(update, Row);
    } catch (const TSqlError& e) {
      ++FResult.Failed;
      if (FEvents.UpdateFailed) {
        FEvents.UpdateFailed(UpdateErrorText(FModule.LogName(), update.Assignments, e.Text()));
      }
      return;
    }
    if (changed > 0) {
      ++FResult.Updated;
      return;
    }
    Insert(Row);
  }

  TUpdate& UpdateOf(const QByteArray& Key)
  {
    auto found = FUpdates.find(Key);
    if (found != FUpdates.end()) {
      return *found.value();
    }
    auto update = std::make_shared<TUpdate>();
    QStringList names;
    for (int field : FSetFields) {
      names << GetFieldTagName(field);
    }
    // Nothing to take over: the frequency, so that the QSO still matches.
    const QStringList assigned = names.isEmpty() ? QStringList{QStringLiteral("Freq")} : names;
    QStringList assignments, quoted;
    for (const QString& name : assigned) {
      assignments << name + QStringLiteral("=:") + name;
      quoted << QuoteSqlName(name) + QStringLiteral("=:") + name;
    }
    update->Assignments = assignments.join(QLatin1Char(','));
    update->Statement =
        FModule.LogConnection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(FModule.LogName()) +
                                      QStringLiteral(" SET ") + quoted.join(QLatin1Char(',')) + WhereClause());
    TSqlStatement& statement = update->Statement;
    for (const QString& name : names) {
      update->FieldParams.push_back(statement.ParamIndex(QLatin1Char(':') + name));
    }
    update->Freq = names.isEmpty() ? statement.ParamIndex(QStringLiteral(":Freq")) : 0;
    update->Call = statement.ParamIndex(QStringLiteral(":Call"));
    update->Date = statement.ParamIndex(QStringLiteral(":DateQSO"));
    update->Band = statement.ParamIndex(QStringLiteral(":BandADIF"));
    update->Mode = statement.ParamIndex(QStringLiteral(":Mode"));
    update->Hour = statement.ParamIndex(QStringLiteral(":Hour"));
    update->Minute = statement.ParamIndex(QStringLiteral(":Minute"));
    FUpdates.insert(Key, update);
    return *update;
  }

  int RunUpdate(TUpdate& Update, const TSourceRow& Row)
  {
    TSqlStatement& statement = Update.Statement;
    statement.Reset();
    if (Update.Freq != 0) {
      BindFloat(statement, Update.Freq, Row[size_t(FFreq)]);
    }
    for (size_t i = 0; i < FSetFields.size(); ++i) {
      const TFieldTag& tag = FieldTags[size_t(FSetFields[i])];
      if (tag.DataType == ftBoolean) {
        statement.Bind(Update.FieldParams[i], true);
      } else {
        statement.Bind(Update.FieldParams[i], CutTextToFieldSize(tag.Size, TextOf(Row[size_t(FSetFields[i])])));
      }
    }
    statement.Bind(Update.Call, KeyText(Row[size_t(FCall)]));
    BindFloat(statement, Update.Date, Row[size_t(FDate)]);
    statement.Bind(Update.Band, KeyText(Row[size_t(FBand)]));
    statement.Bind(Update.Mode, KeyText(Row[size_t(FMode)]));
    const qint64 second = SecondOfDay(Row[size_t(FTime)].toDouble());
    statement.Bind(Update.Hour, second / 3600);
    statement.Bind(Update.Minute, second / 60 % 60);
    statement.Execute();
    return FModule.LogConnection.Changes();
  }

  static void BindFloat(TSqlStatement& Statement, int Param, const QVariant& Value)
  {
    if (Value.isValid() && !Value.isNull()) {
      Statement.Bind(Param, Value.toDouble());
    } else {
      Statement.BindNull(Param);
    }
  }

  // Binds one value of an inserted QSO after its field's type.
  void BindInsertValue(int Parameter, int Field, const QVariant& Value)
  {
    const bool empty = !Value.isValid() || Value.isNull();
    switch (FieldTags[size_t(Field)].DataType) {
      case ftBoolean:
        FInsert.Bind(Parameter, IsSet(Value));
        return;
      case ftString:
        FInsert.Bind(Parameter, CutTextToFieldSize(FieldTags[size_t(Field)].Size, TextOf(Value)));
        return;
      case ftMemo:
        FInsert.Bind(Parameter, TextOf(Value));
        return;
      case ftInteger:
        empty ? FInsert.BindNull(Parameter) : FInsert.Bind(Parameter, Value.toLongLong());
        return;
      case ftFloat:
        empty ? FInsert.BindNull(Parameter) : FInsert.Bind(Parameter, Value.toDouble());
        return;
      case ftTime:
        // The QSO's time is kept to the minute; the other times of day as
        // they are (a time of day is always below one day).
        if (empty) {
          FInsert.BindNull(Parameter);
        } else if (Field == FTime) {
          FInsert.Bind(Parameter, double(SecondOfDay(Value.toDouble()) / 60 * 60) / 86400.0);
        } else {
          FInsert.Bind(Parameter, Value.toDouble());
        }
        return;
      case ftDate:
        // A date of 31 December 1899 or earlier is no date.
        if (empty || Value.toDouble() <= 1) {
          FInsert.BindNull(Parameter);
        } else {
          FInsert.Bind(Parameter, Value.toDouble());
        }
        return;
      case ftUnknown:
        FInsert.BindNull(Parameter);
        return;
    }
  }

  void Insert(const TSourceRow& Row)
  {
    FInsert.Reset();
    for (int i = 0; i < int(FLayout.InsertFields.size()); ++i) {
      const int field = FLayout.InsertFields[size_t(i)];
      BindInsertValue(i + 1, field, Row[size_t(field)]);
    }
    FInsert.Execute();
    ++FResult.Added;
    if (FEvents.QSOAdded) {
      FEvents.QSOAdded(NewQSOLine(Row[size_t(FDate)].toDouble(), Row[size_t(FTime)].toDouble(),
                                  TextOf(Row[size_t(FCall)]), Row[size_t(FFreq)].toDouble(),
                                  TextOf(Row[size_t(FMode)])));
    }
  }

  TLogDataModule& FModule;
  TSqlConnection& FReader;
  QString FOtherLog;
  const TSynchronizeEvents& FEvents;
  TSynchronizeResult& FResult;
  TSourceLayout FLayout;
  TSqlStatement FInsert;
  // Prepared updates by their set fields (one byte per field index).
  QHash<QByteArray, std::shared_ptr<TUpdate>> FUpdates;
  std::vector<int> FSetFields;
  std::vector<int> FFlagFields;
  std::vector<int> FTextFields;
  int FCall = 0, FDate = 0, FTime = 0, FFreq = 0, FBand = 0, FMode = 0;
};

bool SameFile(const QString& A, const QString& B)
{
  const QString a = QFileInfo(A).canonicalFilePath();
  return !a.isEmpty() && a == QFileInfo(B).canonicalFilePath();
}

}  // namespace

bool OpenOtherLogDatabase(TSqlConnection& Connection, const QString& FileName, QStringList& Logs)
{
  Logs.clear();
  if (Connection.Open(FileName, somExisting)) {
    try {
      Logs = LogTableNames(Connection);
      return true;
    } catch (const TSqlError&) {
      // A database whose tables cannot be read holds no logs to offer.
    }
  }
  Connection.Close();
  return false;
}

TSynchronizeResult SynchronizeLog(TLogDataModule& Module, TSqlConnection& Other, const QString& OtherLog,
                                  const TSynchronizeEvents& Events)
{
  TSynchronizeResult result;
  TSqlConnection& active = Module.LogConnection;
  const bool sameFile = SameFile(Other.FileName(), active.FileName());
  if (Module.LogName().isEmpty() || !IsValidLogName(OtherLog) ||
      (sameFile && OtherLog.compare(Module.LogName(), Qt::CaseInsensitive) == 0)) {
    result.Error = QStringLiteral("Can not synchronize log ") + OtherLog + QStringLiteral(" with the active log.");
    return result;
  }
  // Rows of the active file are read on the log connection, which sees its
  // own uncommitted changes and never waits for itself.
  TSqlConnection& reader = sameFile ? active : Other;
  TSqlTransaction transaction(active);
  try {
    TLogSynchronizer synchronizer(Module, reader, OtherLog, Events, result);
    synchronizer.Run();
  } catch (const TSqlError& e) {
    result.Error = e.Text();
  }
  try {
    transaction.Commit();
  } catch (const TSqlError& e) {
    transaction.Rollback();
    result.Added = result.Updated = 0;
    result.Error = e.Text();
  }
  return result;
}

QString NewQSOLine(double Date, double Time, const QString& Call, double Freq, const QString& Mode)
{
  const qint64 second = SecondOfDay(Time);
  const qint64 hhmm = second / 3600 * 100 + second / 60 % 60;
  const QString mode = QString(qMax(0, (6 - int(Mode.size())) / 2), QLatin1Char(' ')) + Mode;
  return FormatDateByPattern(QStringLiteral("dd-MMM-yyyy"), false, SerialToDate(Date)) + QLatin1Char(' ') +
         QString::number(hhmm).rightJustified(4, QLatin1Char('0')) + QStringLiteral("  ") + Call.leftJustified(12) +
         QLatin1Char(' ') + QString::number(Freq, 'g', 15).rightJustified(10) + QStringLiteral(" Mhz ") +
         mode.leftJustified(6);
}

QStringList NewQSOTotalLines(int Added)
{
  return {QString(54, QLatin1Char('-')), QStringLiteral("Total QSO Add: ") + QString::number(Added)};
}
