#include "ui/BatchCorrections.h"

#include "Utils/UTCTime.h"
#include "logstore/LogDataModule.h"
#include "logstore/StateCounty.h"
#include "platform/FileWriteBack.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

using TValues = std::vector<QVariant>;
// Changes the values of one QSO (in the order of its columns); true when
// any changed and the QSO is to be written.
using TRowCorrection = std::function<bool(TValues& Values)>;

constexpr int cRowsPerRead = 512;
// Below this many QSOs left to look at, the upkeep of the indexes costs
// less than making them anew.
constexpr int cRowsLeftForIndexRebuild = 10000;
// How often the pages a correction has spilled are handed to the disk.
constexpr std::chrono::milliseconds cWriteBackInterval{250};
constexpr qint64 cMSecsPerDay = 86400000;
const QString SelectedCondition = QStringLiteral("SelectField <> 0");

QString LogTable(const TLogDataModule& Module)
{
  if (Module.LogName().isEmpty()) {
    throw TSqlError(QStringLiteral("No log is open"), 0);
  }
  return QuoteSqlName(Module.LogName());
}

QString Condition(bool OnlySelected)
{
  return OnlySelected ? SelectedCondition : QString();
}

int CountRows(TSqlConnection& Connection, const QString& Table, const QString& Where)
{
  TSqlStatement count = Connection.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + Table +
                                           (Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Where));
  return count.Step() ? int(count.ColumnInt64(0)) : 0;
}

// Reads the next rows after the key Last; the key first, then Columns.
std::vector<std::pair<qint64, TValues>> ReadRows(TSqlStatement& Select, qint64 Last, int ColumnCount)
{
  std::vector<std::pair<qint64, TValues>> rows;
  Select.Reset();
  Select.Bind(QStringLiteral(":Last"), Last);
  while (Select.Step()) {
    TValues values(static_cast<size_t>(ColumnCount));
    for (int c = 0; c < ColumnCount; ++c) {
      values[size_t(c)] = Select.ColumnValue(c + 1);
    }
    rows.emplace_back(Select.ColumnInt64(0), std::move(values));
  }
  return rows;
}

// The UPDATE statements of one correction, one per set of changed columns:
// a column left as it was is not written, so its indexes are not touched.
// Rows wait for Flush and go in statements of many rows each: a statement
// of one row costs SQLite about as much again as writing the row.
class TRowWriter {
public:
  TRowWriter(TSqlConnection& Connection, const QString& Table, const QStringList& Columns)
      : FConnection(Connection), FTable(Table), FColumns(Columns)
  {
  }
  // Queues the columns of Values that differ from Before; false when none.
  bool Write(qint64 Key, const TValues& Before, const TValues& Values)
  {
    quint64 mask = 0;
    for (size_t c = 0; c < Values.size(); ++c) {
      if (!SameStored(Before[c], Values[c])) {
        mask |= quint64(1) << c;
      }
    }
    if (mask == 0) {
      return false;
    }
    FWrittenMask |= mask;
    std::vector<TPendingRow>& pending = FPending[mask];
    pending.push_back({Key, Values});
    if (pending.size() >= RowsPerStatement(mask)) {
      WriteRows(mask, pending);
    }
    return true;
  }
  // The columns written so far.
  QStringList WrittenColumns() const
  {
    QStringList written;
    for (qsizetype c = 0; c < FColumns.size(); ++c) {
      if (FWrittenMask & (quint64(1) << c)) {
        written << FColumns[c];
      }
    }
    return written;
  }
  // Writes every queued row.
  void Flush()
  {
    for (auto& [mask, rows] : FPending) {
      if (!rows.empty()) {
        WriteRows(mask, rows);
      }
    }
  }

private:
  struct TPendingRow {
    qint64 Key;
    TValues Values;
  };

  static bool SameStored(const QVariant& A, const QVariant& B)
  {
    return A.isNull() == B.isNull() && (A.isNull() || (A.typeId() == B.typeId() && A == B));
  }
  // At most 128 rows, and no more parameters than any SQLite takes (999).
  static size_t RowsPerStatement(quint64 Mask)
  {
    return std::min<size_t>(128, 999 / (size_t(std::popcount(Mask)) + 1));
  }
  // Writes Rows, whose changed columns are Mask, and empties it.
  void WriteRows(quint64 Mask, std::vector<TPendingRow>& Rows)
  {
    TSqlStatement& update = Statement(Mask, Rows.size());
    update.Reset();
    int parameter = 0;
    const auto bindColumns = [&](const TValues& Values) {
      for (size_t c = 0; c < Values.size(); ++c) {
        if (Mask & (quint64(1) << c)) {
          update.Bind(++parameter, Values[c]);
        }
      }
    };
    if (Rows.size() == 1) {
      bindColumns(Rows.front().Values);
      update.Bind(++parameter, Rows.front().Key);
    } else {
      for (const TPendingRow& row : Rows) {
        update.Bind(++parameter, row.Key);
        bindColumns(row.Values);
      }
    }
    update.Execute();
    Rows.clear();
  }
  // One row: "SET a = ? ... WHERE KeyField = ?"; more: the rows as a list of
  // values (key first, then the columns) joined by key.
  TSqlStatement& Statement(quint64 Mask, size_t RowCount)
  {
    const auto id = std::make_pair(Mask, RowCount);
    auto found = FStatements.find(id);
    if (found != FStatements.end()) {
      return found->second;
    }
    QStringList assignments;
    int value = 1;
    for (qsizetype c = 0; c < FColumns.size(); ++c) {
      if (Mask & (quint64(1) << c)) {
        assignments << QuoteSqlName(FColumns[c]) +
                           (RowCount == 1 ? QStringLiteral(" = ?") : QStringLiteral(" = v.column%1").arg(++value));
      }
    }
    QString sql = QStringLiteral("UPDATE ") + FTable + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
    if (RowCount == 1) {
      sql += QStringLiteral(" WHERE KeyField = ?");
    } else {
      const QString row = u'(' + QStringList(value, QStringLiteral("?")).join(u',') + u')';
      sql += QStringLiteral(" FROM (VALUES ") + QStringList(qsizetype(RowCount), row).join(u',') +
             QStringLiteral(") AS v WHERE ") + FTable + QStringLiteral(".KeyField = v.column1");
    }
    return FStatements.emplace(id, FConnection.Prepare(sql)).first->second;
  }

  TSqlConnection& FConnection;
  QString FTable;
  QStringList FColumns;
  quint64 FWrittenMask = 0;
  std::map<quint64, std::vector<TPendingRow>> FPending;
  std::map<std::pair<quint64, size_t>, TSqlStatement> FStatements;
};

// A larger page cache while one transaction changes many pages, so that
// few are spilled (each spill syncs the journal), yet small enough that the
// commit's own write stays short; the old size afterwards.
class TBigPageCache {
public:
  explicit TBigPageCache(TSqlConnection& Connection) : FConnection(Connection)
  {
    TSqlStatement size = Connection.Prepare(QStringLiteral("PRAGMA cache_size"));
    FOldSize = size.Step() ? size.ColumnInt64(0) : -2000;
    Connection.Execute(QStringLiteral("PRAGMA cache_size = -24576"));
  }
  ~TBigPageCache()
  {
    try {
      FConnection.Execute(QStringLiteral("PRAGMA cache_size = ") + QString::number(FOldSize));
    } catch (const TSqlError&) {
      // The smaller cache is only a memory saving.
    }
  }
  TBigPageCache(const TBigPageCache&) = delete;
  TBigPageCache& operator=(const TBigPageCache&) = delete;

private:
  TSqlConnection& FConnection;
  qint64 FOldSize = -2000;
};

// The log's indexes over the columns a correction writes, while it changes
// many QSOs: the upkeep of an index costs two searches of it for each QSO
// written, making it anew one pass over the log at the end. They are
// dropped and made again before the commit, in the correction's
// transaction, so that an error or a crash leaves them as they were. The
// long statements run aside, with WhileWaiting served. Unique indexes stay:
// their checks are the writes' own.
class TDeferredIndexes {
public:
  TDeferredIndexes(TSqlConnection& Connection, const QString& TableName)
      : FConnection(Connection), FTableName(TableName)
  {
  }
  bool Dropped() const { return FDropped; }
  // Drops the indexes with a key column among Columns. One that cannot go
  // now (a read of the connection is under way) stays and is kept up.
  void Drop(const QStringList& Columns, const std::function<void()>& WhileWaiting)
  {
    FDropped = true;
    for (const auto& [name, sql] : IndexesOver(Columns)) {
      try {
        FConnection.ExecuteAside(QStringLiteral("DROP INDEX ") + QuoteSqlName(name), WhileWaiting);
        FCreateSql << sql;
      } catch (const TSqlError& E) {
        if ((E.Code() & 0xff) != SQLITE_LOCKED) {
          throw;
        }
      }
    }
  }
  void Rebuild(const std::function<void()>& WhileWaiting)
  {
    for (const QString& sql : std::as_const(FCreateSql)) {
      FConnection.ExecuteAside(sql, WhileWaiting);
    }
    FCreateSql.clear();
  }

private:
  // Name and CREATE statement of each index of the table made by CREATE
  // INDEX, not unique, with a key column among Columns. The statement is
  // the file's own text, run again as it stands: only a plain CREATE INDEX
  // is taken (ExecuteAside runs no second statement).
  std::vector<std::pair<QString, QString>> IndexesOver(const QStringList& Columns)
  {
    TSqlStatement indexes = FConnection.Prepare(
        QStringLiteral("SELECT m.name, m.sql FROM pragma_index_list(?1) AS l JOIN sqlite_master AS m "
                       "ON m.type = 'index' AND m.name = l.name "
                       "WHERE l.origin = 'c' AND l.\"unique\" = 0 AND m.sql IS NOT NULL"));
    indexes.Bind(1, FTableName);
    TSqlStatement keys = FConnection.Prepare(
        QStringLiteral("SELECT name FROM pragma_index_xinfo(?1) WHERE key = 1 AND name IS NOT NULL"));
    std::vector<std::pair<QString, QString>> found;
    while (indexes.Step()) {
      const QString name = indexes.ColumnText(0);
      keys.Reset();
      keys.Bind(1, name);
      bool over = false;
      while (keys.Step()) {
        over = over || Columns.contains(keys.ColumnText(0), Qt::CaseInsensitive);
      }
      const QString sql = indexes.ColumnText(1);
      if (over && sql.startsWith(QLatin1String("CREATE INDEX "), Qt::CaseInsensitive)) {
        found.emplace_back(name, sql);
      }
    }
    return found;
  }

  TSqlConnection& FConnection;
  QString FTableName;
  QStringList FCreateSql;
  bool FDropped = false;
};

// Once a quarter of the QSOs looked at changed and many are left, the
// rest is written without the upkeep of the indexes it changes.
bool WorthDeferringIndexes(const TBatchResult& Result, int Total)
{
  return Result.Changed > 0 && Result.Changed * 4 >= Result.Done && Total - Result.Done >= cRowsLeftForIndexRebuild;
}

// Walks the QSOs that pass Where in key order, in one transaction, and
// writes every QSO whose values Correct changed.
TBatchResult RunBatchCorrection(TLogDataModule& Module, const QStringList& Columns, const QString& Where,
                                const TRowCorrection& Correct, const TBatchProgress& Progress)
{
  TSqlConnection& connection = Module.LogConnection;
  const QString table = LogTable(Module);
  QStringList quoted;
  for (const QString& column : Columns) {
    quoted << QuoteSqlName(column);
  }
  TBatchResult result;
  const int total = CountRows(connection, table, Where);
  TBigPageCache cache(connection);
  TFileWriteBack writeBack(connection.FileName(), cWriteBackInterval);
  TSqlTransaction transaction(connection);
  TSqlStatement select =
      connection.Prepare(QStringLiteral("SELECT KeyField, ") + quoted.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE KeyField > :Last") +
                         (Where.isEmpty() ? QString() : QStringLiteral(" AND (") + Where + u')') +
                         QStringLiteral(" ORDER BY KeyField LIMIT ") + QString::number(cRowsPerRead));
  TRowWriter writer(connection, table, Columns);
  TDeferredIndexes indexes(connection, Module.LogName());
  const auto keepAlive = [&] {
    if (Progress) {
      Progress(result.Done, total);
    }
  };
  const int columnCount = int(Columns.size());
  qint64 last = std::numeric_limits<qint64>::min();
  // Reused for every row, so its storage is allocated once.
  TValues before;
  for (auto rows = ReadRows(select, last, columnCount); !rows.empty() && !result.Broken;
       rows = ReadRows(select, last, columnCount)) {
    for (auto& [key, values] : rows) {
      last = key;
      before = values;
      if (Correct(values) && writer.Write(key, before, values)) {
        ++result.Changed;
      }
      ++result.Done;
      if (Progress && !Progress(result.Done, total)) {
        result.Broken = true;
        break;
      }
    }
    // The next rows are read as the rows before them left the log.
    writer.Flush();
    if (!result.Broken && !indexes.Dropped() && WorthDeferringIndexes(result, total)) {
      indexes.Drop(writer.WrittenColumns(), keepAlive);
    }
  }
  // Also after a break: the QSOs done are kept, with their indexes.
  indexes.Rebuild(keepAlive);
  // The writes and syncs of a large change would hold the windows: the
  // pages go to the file and to the disk, and the commit runs, while the
  // windows are served (a break now changes nothing, all is done).
  if (connection.FlushCacheAside(keepAlive)) {
    writeBack.WriteBackNow(keepAlive);
  }
  transaction.Commit(keepAlive);
  return result;
}

bool IsBlank(const QVariant& Value)
{
  return !Value.isValid() || Value.isNull() || Value.toString().isEmpty();
}

// Sets Value when it differs; true then.
bool Change(QVariant& Value, const QVariant& NewValue)
{
  if (!Value.isNull() && Value == NewValue) {
    return false;
  }
  Value = NewValue;
  return true;
}

// A QSL date of at most 1 is no date: it becomes null.
bool ClearEmptyDate(QVariant& Value)
{
  if (Value.isNull() || Value.toDouble() > 1) {
    return false;
  }
  Value = QVariant();
  return true;
}

// Milliseconds since the epoch of a date and time serial, rounded.
qint64 DateTimeMSecs(double Date, double Time)
{
  return std::llround((std::floor(Date) + (Time - std::floor(Time))) * double(cMSecsPerDay));
}

// Splits milliseconds into a whole day serial and a time fraction.
void SplitDateTime(qint64 MSecs, QVariant& Date, QVariant& Time, bool& Changed)
{
  const qint64 day = MSecs >= 0 ? MSecs / cMSecsPerDay : -((-MSecs + cMSecsPerDay - 1) / cMSecsPerDay);
  Changed |= Change(Date, double(day));
  Changed |= Change(Time, double(MSecs - day * cMSecsPerDay) / double(cMSecsPerDay));
}

const QStringList TimeColumns = {QStringLiteral("DateQSO"), QStringLiteral("TimeQSO"), QStringLiteral("QSLR_Date"),
                                 QStringLiteral("QSLS_Date")};

// Moves the QSO by Minutes (0: only the time cut to whole minutes).
bool CorrectTimeRow(TValues& V, int Minutes)
{
  bool changed = ClearEmptyDate(V[2]);
  changed |= ClearEmptyDate(V[3]);
  if (V[0].isNull()) {
    return changed;
  }
  const double time = V[1].toDouble();
  if (Minutes == 0) {
    changed |= Change(V[0], std::floor(V[0].toDouble()));
    changed |= Change(V[1], TruncToMinute(time - std::floor(time)));
    return changed;
  }
  SplitDateTime(DateTimeMSecs(V[0].toDouble(), time) + qint64(Minutes) * 60000, V[0], V[1], changed);
  return changed;
}

// The country data of the QSO's call at its date.
TCountryData CallCountryData(const QVariant& Call, const QVariant& Date)
{
  TCountryData data;
  GetCountryDataForCall(Call.toString(), qint32(std::floor(Date.toDouble())), data);
  return data;
}

// Call data columns of hot key 11, in this order.
enum TCallDataColumn {
  cdCall,
  cdCountry,
  cdWAZ,
  cdITU,
  cdWWLoc,
  cdFlagNumer,
  cdBandType,
  cdBandADIF,
  cdFreq,
  cdPrefix,
  cdDistance,
  cdByHand,
  cdDateQSO,
  cdTimeQSO,
  cdDateOff,
  cdTimeOff,
  cdFreqRx,
  cdBandADIFRx,
  cdP150C,
  cdContinent
};
const QStringList CallDataColumns = {
    QStringLiteral("Call"),        QStringLiteral("Country"),  QStringLiteral("WAZ"),
    QStringLiteral("ITU"),         QStringLiteral("WWLoc"),    QStringLiteral("FlagNumer"),
    QStringLiteral("BandType"),    QStringLiteral("BandADIF"), QStringLiteral("Freq"),
    QStringLiteral("Prefix"),      QStringLiteral("Distance"), QString::fromLatin1(CountryByHandField),
    QStringLiteral("DateQSO"),     QStringLiteral("TimeQSO"),  QStringLiteral("DateQSO_Off"),
    QStringLiteral("TimeQSO_Off"), QStringLiteral("Freq_Rx"),  QStringLiteral("BandADIF_Rx"),
    QStringLiteral("P150C"),       QStringLiteral("Continent")};

// The QSO's country: a special entry keeps its known main prefix, any other
// takes the data of its call. The data found, for the distance.
TCountryData RecalcCountry(TValues& V, bool& Changed)
{
  const QString special = V[cdCountry].toString().toUpper();
  TCountryData data;
  if (V[cdByHand].toLongLong() != 0 && IsKnownMainPrefix(special)) {
    GetCountryDataByMainPrefix(special, data);
    Changed |= Change(V[cdCountry], special);
    if (IsBlank(V[cdP150C])) {
      Changed |= Change(V[cdP150C], data.P150C);
    }
    if (IsBlank(V[cdContinent])) {
      Changed |= Change(V[cdContinent], data.Continent);
    }
    return data;
  }
  data = CallCountryData(V[cdCall], V[cdDateQSO]);
  Changed |= Change(V[cdByHand], qint64(0));
  Changed |= Change(V[cdCountry], data.MainPref);
  Changed |= Change(V[cdP150C], data.P150C);
  Changed |= Change(V[cdContinent], data.Continent);
  Changed |= Change(V[cdWAZ], qint64(data.WAZ));
  Changed |= Change(V[cdITU], qint64(data.ITU));
  Changed |= Change(V[cdFlagNumer], qint64(data.FlagNumer));
  Changed |= Change(V[cdPrefix], data.Prefix);
  return data;
}

// Copies From into To when To is empty (Zero: a number of 0 is empty too).
void CopyWhenEmpty(TValues& V, int To, int From, bool Zero, bool& Changed)
{
  const bool empty = Zero ? V[size_t(To)].toDouble() == 0 : V[size_t(To)].isNull();
  if (empty && !V[size_t(From)].isNull()) {
    Changed |= Change(V[size_t(To)], V[size_t(From)]);
  }
}

bool RecalcCallRow(TValues& V, const TGeoPosition& Home)
{
  bool changed = false;
  const TCountryData data = RecalcCountry(V, changed);
  const double freq = V[cdFreq].toDouble();
  if (V[cdBandType].toDouble() == 0) {
    changed |= Change(V[cdBandType], GetBandFromFreq(freq));
  }
  if (IsBlank(V[cdBandADIF])) {
    changed |= Change(V[cdBandADIF], GetBandADIFFromFreq(freq));
  }
  const double distance = GetDistanceFromLocator(V[cdWWLoc].toString(), data.Lat, data.Lon, Home.Lat, Home.Lon);
  changed |= Change(V[cdDistance], distance);
  CopyWhenEmpty(V, cdDateOff, cdDateQSO, false, changed);
  CopyWhenEmpty(V, cdTimeOff, cdTimeQSO, false, changed);
  if (IsBlank(V[cdBandADIFRx])) {
    changed |= Change(V[cdBandADIFRx], V[cdBandADIF]);
  }
  CopyWhenEmpty(V, cdFreqRx, cdFreq, true, changed);
  return changed;
}

// State and county of a QSO with a state, split again for its call; with
// none, the state of its country data. Columns Call, DateQSO, Country,
// State, County.
bool CorrectStateCountyRow(TValues& V)
{
  const QString state = V[3].toString();
  if (state.isEmpty()) {
    const QString found = CallCountryData(V[0], V[1]).State;
    return !found.isEmpty() && Change(V[3], found);
  }
  QString county, newState;
  SplitStateCountyForCall(V[2].toString(), state, V[4].toString(), qint32(std::floor(V[1].toDouble())), V[0].toString(),
                          county, newState);
  bool changed = false;
  if (!newState.isEmpty() && newState != state) {
    changed |= Change(V[3], newState);
  }
  if (!county.isEmpty() && county != V[4].toString()) {
    changed |= Change(V[4], county);
  }
  return changed;
}

QString RussianCountries()
{
  return QStringLiteral("Country IN ('UA', 'UA2', 'UA9', 'R1FJ', 'R1MV')");
}

}  // namespace

TBatchResult RoundTimeToMinute(TLogDataModule& Module, const TBatchProgress& Progress)
{
  return RunBatchCorrection(
      Module, TimeColumns, QString(), [](TValues& V) { return CorrectTimeRow(V, 0); }, Progress);
}

TBatchResult CorrectTimeOfQSOs(TLogDataModule& Module, bool OnlySelected, int Minutes, const TBatchProgress& Progress)
{
  return RunBatchCorrection(
      Module, TimeColumns, Condition(OnlySelected), [Minutes](TValues& V) { return CorrectTimeRow(V, Minutes); },
      Progress);
}

TBatchResult CorrectFreqFromBandADIF(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress)
{
  const QStringList columns = {QStringLiteral("BandADIF"), QStringLiteral("Freq"), QStringLiteral("BandType")};
  return RunBatchCorrection(
      Module, columns, Condition(OnlySelected),
      [](TValues& V) {
        const double band = GetBandFromBandADIF(V[0].toString());
        // An unknown band would leave the QSO without its frequency.
        if (band == 0) {
          return false;
        }
        bool changed = Change(V[1], band);
        changed |= Change(V[2], band);
        return changed;
      },
      Progress);
}

TBatchResult CorrectBandADIFFromFreq(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress)
{
  const QStringList columns = {QStringLiteral("BandADIF"), QStringLiteral("Freq")};
  return RunBatchCorrection(
      Module, columns, Condition(OnlySelected),
      [](TValues& V) {
        const double freq = V[1].toDouble();
        if (freq <= 0) {
          return false;
        }
        QString band = GetBandADIFFromFreq(freq);
        if (band.isEmpty()) {
          band = GetNearestBandADIF(freq);
        }
        return !band.isEmpty() && Change(V[0], band);
      },
      Progress);
}

TBatchResult CorrectStateCounty(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress)
{
  const QStringList columns = {QStringLiteral("Call"), QStringLiteral("DateQSO"), QStringLiteral("Country"),
                               QStringLiteral("State"), QStringLiteral("County")};
  return RunBatchCorrection(Module, columns, Condition(OnlySelected), CorrectStateCountyRow, Progress);
}

TBatchResult RecalcDataForCalls(TLogDataModule& Module, bool OnlySelected, const TGeoPosition& Home,
                                const TBatchProgress& Progress)
{
  return RunBatchCorrection(
      Module, CallDataColumns, Condition(OnlySelected), [&Home](TValues& V) { return RecalcCallRow(V, Home); },
      Progress);
}

TBatchResult InsertRDAForQSOs(TLogDataModule& Module, bool OnlySelected,
                              const std::function<QString(const QString& Call)>& GetRDA, const TBatchProgress& Progress)
{
  const QString where =
      OnlySelected ? u'(' + RussianCountries() + QStringLiteral(") AND ") + SelectedCondition : RussianCountries();
  const QStringList columns = {QStringLiteral("Call"), QStringLiteral("State"), QStringLiteral("County")};
  return RunBatchCorrection(
      Module, columns, where,
      [&GetRDA](TValues& V) {
        if (!V[2].toString().isEmpty() || !GetRDA) {
          return false;
        }
        const QString rda = GetRDA(V[0].toString());
        if (!IsRDAReference(rda)) {
          return false;
        }
        bool changed = Change(V[1], rda.left(2));
        changed |= Change(V[2], rda.right(2));
        return changed;
      },
      Progress);
}

const QStringList& InternalCallbookFields()
{
  static const QStringList fields = {QStringLiteral("Name"),  QStringLiteral("QTH"),    QStringLiteral("Via"),
                                     QStringLiteral("State"), QStringLiteral("County"), QStringLiteral("WWLoc")};
  return fields;
}

const QStringList& OnlineCallbookFields()
{
  static const QStringList fields =
      InternalCallbookFields() + QStringList{QStringLiteral("IOTA"), QStringLiteral("EMail")};
  return fields;
}

TBatchResult FillQSOsFromCallbook(TLogDataModule& Module, const std::vector<qint64>& Keys,
                                  const QStringList& FieldNames, const TCallbookLookup& Lookup, bool Replace,
                                  const TBatchProgress& Progress)
{
  TSqlConnection& connection = Module.LogConnection;
  const QString table = LogTable(Module);
  const QStringList columns = QStringList{QStringLiteral("Call")} + FieldNames;
  QStringList quoted;
  for (const QString& column : columns) {
    quoted << QuoteSqlName(column);
  }
  TBatchResult result;
  TSqlTransaction transaction(connection);
  TSqlStatement select = connection.Prepare(QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE KeyField = ?"));
  TRowWriter writer(connection, table, columns);
  for (const qint64 key : Keys) {
    select.Reset();
    select.Bind(1, key);
    TCallbookFields found;
    if (select.Step() && Lookup(select.ColumnText(0), found)) {
      TValues values(static_cast<size_t>(columns.size()));
      for (qsizetype c = 0; c < columns.size(); ++c) {
        values[size_t(c)] = select.ColumnValue(int(c));
      }
      const TValues before = values;
      for (qsizetype f = 0; f < FieldNames.size(); ++f) {
        const QString given = found[FieldNames[f]];
        QVariant& field = values[size_t(f + 1)];
        if (!given.isEmpty() && (Replace || IsBlank(field))) {
          field = given;
        }
      }
      if (writer.Write(key, before, values)) {
        ++result.Changed;
      }
      // A key given twice reads what its first turn wrote.
      writer.Flush();
    }
    ++result.Done;
    if (Progress && !Progress(result.Done, int(Keys.size()))) {
      result.Broken = true;
      break;
    }
  }
  transaction.Commit();
  return result;
}

QString GPSFixLocator(double Lat, double Lon, const TGeoPosition& Home)
{
  constexpr double cMovedDegrees = 0.02;
  if (std::fabs(Lat - Home.Lat) <= cMovedDegrees && std::fabs(Lon - Home.Lon) <= cMovedDegrees) {
    return {};
  }
  QString locator;
  LatLonToLocator(6, locator, Lat, Lon);
  return locator;
}

QString BatchResultText(const QString& Title, const TBatchResult& Result)
{
  QString text = Title + QStringLiteral(": %1 of %2 QSOs changed.").arg(Result.Changed).arg(Result.Done);
  if (Result.Broken) {
    text += QStringLiteral("\r\nBroken off; the QSOs done so far are kept.");
  }
  return text;
}
