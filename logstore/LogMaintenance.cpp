/*
 * Turns log rows into arrays of values indexed like FieldTags, works on them in memory and writes
 * them back through the module's SQLite connection. Copying and merging QSOs share one convention:
 * index 0 is the row's key, and the other fields are bound to the statement parameter of the same
 * number. A statistic travels between memory and a row of the log as text, or is rebuilt by
 * reading the covered logs with progress shown. The contest number rules only change the row they
 * are given; storing it is left to the caller.
 */
#include "logstore/LogMaintenance.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/SettingsHelpers.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "contest/statistic/QSLStatusKinds.h"
#include "contest/statistic/StatisticLogQuery.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogNetwork.h"
#include "logstore/LogTables.h"

#include <QBuffer>

#include <cmath>
#include <optional>
#include <vector>

namespace {

int Field(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

QString Text(const TLogRecord& Row, const char* Name)
{
  return Row[size_t(Field(Name))].toString();
}

// Index i must mean the same kind in Set and in Kinds. Sharing N makes a settings array and a
// kinds table of different sizes fail to compile.
template <size_t N>
bool AnyCountingKind(const std::array<bool, N>& Set, const TQSLKind (&Kinds)[N], const TLogRecord& Row)
{
  // With nothing selected the filter is dropped rather than matching nothing: a true value in one
  // column of Kinds is then enough. With only Set[1] selected, the second kind's column alone
  // decides.
  const bool none = std::find(Set.begin(), Set.end(), true) == Set.end();
  for (size_t i = 0; i < N; ++i) {
    if ((none || Set[i]) && Row[size_t(Field(Kinds[i].Column))].toBool()) {
      return true;
    }
  }
  return false;
}

// Minutes since midnight of a time value (its whole days dropped); stored
// times are whole minutes, the small step absorbs the day fraction's rounding.
int MinuteOfDay(const QVariant& Time)
{
  // Times are fractions of a day, so 0.75 gives 1080, which is 18:00. A value a hair below the
  // next whole day reaches 1440 after the small step, and the remainder turns it into minute 0.
  const double value = Time.toDouble();
  return int(std::floor((value - std::floor(value)) * 1440.0 + 1e-6)) % 1440;
}

double CutToMinute(const QVariant& Time)
{
  // For example 12:00:45 is about 0.50052, which is minute 720 and comes back as exactly 0.5.
  return MinuteOfDay(Time) / 1440.0;
}

// --- Dupes ---------------------------------------------------------------------------

struct TDupeKey {
  // The whole part of DateQSO; a row without a date gets day 0.
  qint64 Day = 0;
  int Minute = 0;  // of the day
  QString Call;
  QString Band;
  QString Mode;
};

// Only these fields decide whether two QSOs are the same contact; the rest are merged, not
// compared. The floor drops a time part the date value may carry.
TDupeKey DupeKeyOf(const TLogRecord& Row)
{
  return {qint64(std::floor(Row[size_t(Field("DateQSO"))].toDouble())), MinuteOfDay(Row[size_t(Field("TimeQSO"))]),
          Text(Row, "Call"), Text(Row, "BandADIF"), Text(Row, "Mode")};
}

// B at most Delta minutes after A: the same hour, the next hour, or across
// midnight from 23 to 0. Seconds play no part.
bool AreClose(const TDupeKey& A, const TDupeKey& B, int Delta)
{
  const int hourA = A.Minute / 60, minuteA = A.Minute % 60;
  const int hourB = B.Minute / 60, minuteB = B.Minute % 60;
  if (B.Day == A.Day && hourB == hourA) {
    // A B that is earlier within the hour would pass as well, so callers must hand the rows over
    // in time order, as the sorting in DeleteDupeQSO does.
    return minuteB - minuteA <= Delta;
  }
  const bool nextHour = (B.Day == A.Day && hourB == hourA + 1) || (B.Day == A.Day + 1 && hourA == 23 && hourB == 0);
  // The rest of A's hour plus the minutes into B's: 10:58 and 11:03 give 60 - 58 + 3 = 5, close
  // for a Delta of 5 but not of 4.
  return nextHour && 60 - minuteA + minuteB <= Delta;
}

// A number 0 is a value here, and so is a text of blanks; only null, invalid and zero-length text
// count as empty.
bool IsEmptyValue(const QVariant& Value)
{
  return !Value.isValid() || Value.isNull() || (Value.typeId() == QMetaType::QString && Value.toString().isEmpty());
}

// Merges the later duplicate B into the kept A. A value of B replaces A's
// only when B has one, so an empty field of the repeat never erases what the
// kept QSO knew; Yes/No fields are true when either is; dates need a real day.
void MergeDupe(TLogRecord& A, const TLogRecord& B)
{
  // Starts at 1 because field 0 is the key: the kept row must stay the one its update will
  // address.
  for (int i = 1; i < FieldTagCount; ++i) {
    const QVariant& value = B[size_t(i)];
    switch (FieldTags[size_t(i)].DataType) {
      case ftBoolean:
        A[size_t(i)] = A[size_t(i)].toBool() || value.toBool();
        break;
      case ftDate:
        if (value.toDouble() > 1000) {
          A[size_t(i)] = value;
        }
        break;
      default:
        if (!IsEmptyValue(value)) {
          A[size_t(i)] = value;
        }
        break;
    }
  }
}

// Column i of Select must be field i, which a select list from FieldList(0, ...) guarantees. A
// NULL column leaves an invalid QVariant, which IsEmptyValue recognises.
TLogRecord ReadRow(TSqlStatement& Select)
{
  TLogRecord row;
  for (int i = 0; i < FieldTagCount; ++i) {
    if (!Select.IsNull(i)) {
      row[size_t(i)] = Select.ColumnValue(i);
    }
  }
  return row;
}

// The names follow the FieldTags order. From 1 leaves out the key and makes the n-th name belong
// to field n, matching SQLite's parameters, which also count from 1. The suffix " = ?" turns the
// list into the SET part of an UPDATE.
QString FieldList(int From, const QString& Suffix)
{
  QStringList names;
  for (int i = From; i < FieldTagCount; ++i) {
    names << QuoteSqlName(FieldTags[size_t(i)].FieldName) + Suffix;
  }
  return names.join(QLatin1Char(','));
}

}  // namespace

TQSLStatusSettings LoadQSLStatusSettings(const TQZIniFile* Settings)
{
  return {ReadQSLKinds(Settings, ReceivedQSLKinds), ReadQSLKinds(Settings, SentQSLKinds)};
}

QStringList QSLStatusFieldNames()
{
  // Taken from the same two tables the checks walk, so a kind added there appears here without
  // further change.
  QStringList names;
  for (const TQSLKind& kind : ReceivedQSLKinds) {
    names << QLatin1String(kind.Column);
  }
  for (const TQSLKind& kind : SentQSLKinds) {
    names << QLatin1String(kind.Column);
  }
  return names;
}

bool GetReseiveQSLStatus(const TQSLStatusSettings& Settings, const TLogRecord& Row)
{
  return AnyCountingKind(Settings.Received, ReceivedQSLKinds, Row);
}

bool GetSentQSLStatus(const TQSLStatusSettings& Settings, const TLogRecord& Row)
{
  return AnyCountingKind(Settings.Sent, SentQSLKinds, Row);
}

qint64 CopyCurrentQSO(TLogDataModule& Module)
{
  // A view without a current record also gives 0, and nothing is inserted.
  if (Module.LogName().isEmpty() || Module.RecNo() < 0) {
    return 0;
  }
  TLogRecord row;
  Module.LogDataSet.GetRecord(row);
  const int timeOn = Field("TimeQSO"), timeOff = Field("TimeQSO_Off");
  // The key column is left out of the insert, so the copy does not collide with the original's
  // key.
  TSqlStatement insert =
      Module.LogConnection.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Module.LogName()) +
                                   QStringLiteral(" (") + FieldList(1, QString()) + QStringLiteral(") VALUES (") +
                                   QStringList(FieldTagCount - 1, QStringLiteral("?")).join(',') + QStringLiteral(")"));
  for (int i = 1; i < FieldTagCount; ++i) {
    QVariant value = row[size_t(i)];
    // Must come before the general date and time test below: a time of day is a fraction such as
    // 0.5 for noon, which the test for more than 1 would turn into NULL.
    if (i == timeOn || i == timeOff) {
      value = value.isValid() ? QVariant(CutToMinute(value)) : QVariant();
    } else if (FieldTags[size_t(i)].DataType == ftDate || FieldTags[size_t(i)].DataType == ftTime) {
      // A missing or zero date reads as 0 and is stored as NULL instead of a day 0.
      value = value.toDouble() > 1 ? value : QVariant();
    }
    insert.Bind(i, value);
  }
  insert.Execute();
  // Read right after the insert, because a later insert on the same connection would change it.
  const qint64 key = Module.LogConnection.LastInsertRowId();
  Module.LogDataSetOpenAndSort(true);
  return key;
}

int DeleteDupeQSO(TLogDataModule& Module, quint16 DeltaMituns)
{
  if (Module.LogName().isEmpty()) {
    return 0;
  }
  TSqlConnection& db = Module.LogConnection;
  const QString log = QuoteSqlName(Module.LogName());
  // The statistic rows share the log table but are no QSOs: they never take
  // part in a merge.
  const QString condition =
      QStringLiteral(" WHERE Call NOT IN (") + StatisticRowCallsSQL() + QStringLiteral(") OR Call IS NULL");
  TLogStoreQuestions& wait = Module.Questions();
  // The total uses the same condition as the select, so the progress matches the rows read. The
  // NULL test in it is needed because NULL NOT IN (...) is not true in SQL and would leave out
  // QSOs without a call.
  wait.StartProgress(db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + log + condition).toInt());
  // Each row is compared only with the kept one before it, so this order has to bring repeats
  // together. The cast removes a time part from the date, leaving TimeQSO to order the QSOs of one
  // day.
  TSqlStatement select =
      db.Prepare(QStringLiteral("SELECT ") + FieldList(0, QString()) + QStringLiteral(" FROM ") + log + condition +
                 QStringLiteral(" ORDER BY Call, CAST(DateQSO AS INTEGER), TimeQSO, BandADIF, Mode DESC"));
  // Changes are only collected while the select runs; the table is written after it is closed.
  std::vector<qint64> deleted;
  std::vector<TLogRecord> merged;
  // The QSO that later rows are compared with and merged into; empty until the first row is read.
  std::optional<TLogRecord> current;
  // Keeps QSOs that absorbed no repeat out of the update.
  bool currentMerged = false;
  const auto finishCurrent = [&] {
    if (current && currentMerged) {
      merged.push_back(*current);
    }
  };
  // A break keeps what was merged so far.
  while (!wait.StepProgress(QStringLiteral("Delete dupe QSO : ")) && select.Step()) {
    TLogRecord row = ReadRow(select);
    if (current) {
      const TDupeKey a = DupeKeyOf(*current), b = DupeKeyOf(row);
      if (a.Call == b.Call && a.Band == b.Band && a.Mode == b.Mode && AreClose(a, b, DeltaMituns)) {
        deleted.push_back(row[0].toLongLong());
        // The kept QSO takes over the repeat's time too, so the next row is measured from the
        // latest repeat: with 5 minutes, 10:00, 10:04 and 10:08 end up as one QSO.
        MergeDupe(*current, row);
        currentMerged = true;
        continue;
      }
    }
    finishCurrent();
    current = std::move(row);
    currentMerged = false;
  }
  // The last kept QSO has no following row to close it, so it is closed here.
  finishCurrent();
  // Ends the read, which a break leaves open halfway, before the same table is changed.
  select = TSqlStatement();

  // Deleting the repeats and saving their values in the kept rows belong together; half of it
  // would lose what only a repeat knew.
  TSqlTransaction transaction(db);
  TSqlStatement remove = db.Prepare(QStringLiteral("DELETE FROM ") + log + QStringLiteral(" WHERE KeyField = ?"));
  for (const qint64 key : deleted) {
    // SQLite refuses new values on a statement that has run and was not reset.
    remove.Reset();
    remove.Bind(1, key);
    remove.Execute();
  }
  TSqlStatement update = db.Prepare(QStringLiteral("UPDATE ") + log + QStringLiteral(" SET ") +
                                    FieldList(1, QStringLiteral(" = ?")) + QStringLiteral(" WHERE KeyField = ?"));
  for (const TLogRecord& row : merged) {
    update.Reset();
    for (int i = 1; i < FieldTagCount; ++i) {
      update.Bind(i, row[size_t(i)]);
    }
    // The fields take parameters 1 to FieldTagCount - 1, so the key in the WHERE part is number
    // FieldTagCount.
    update.Bind(FieldTagCount, row[0].toLongLong());
    update.Execute();
  }
  transaction.Commit();
  wait.HideProgress();
  MSG(QStringLiteral("Delete records: %1").arg(deleted.size()), QStringLiteral("Check for dupe QSO"));
  return int(deleted.size());
}

// --- Statistic rows ---------------------------------------------------------------------

namespace {

// Removes every row with this Call, however many there are. It opens no transaction of its own;
// the caller supplies it.
void DeleteStatisticRows(TLogDataModule& Module, const QString& Name)
{
  TSqlStatement remove = Module.LogConnection.Prepare(QStringLiteral("DELETE FROM ") + QuoteSqlName(Module.LogName()) +
                                                      QStringLiteral(" WHERE Call = ?"));
  remove.Bind(1, Name);
  remove.Execute();
}

}  // namespace

void SaveStatisticForLog(TLogDataModule& Module, TStatistic& Statistic)
{
  if (Module.LogName().isEmpty()) {
    return;
  }
  // A log open for reading only keeps what it holds.
  if (Module.LogBase.ReadOnly()) {
    // Cleared without being stored, so the caller finds it empty just as after a successful save.
    Statistic.Clear();
    return;
  }
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  Statistic.SaveToStream(buffer);
  // Removing the old row and inserting the new one take effect together. The text is produced
  // before this, so a failure there touches nothing in the log.
  TSqlTransaction transaction(Module.LogConnection);
  DeleteStatisticRows(Module, Statistic.IDStr);
  TSqlStatement insert = Module.LogConnection.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Module.LogName()) +
                                                      QStringLiteral(" (Call, Address) VALUES(:Call, :Address)"));
  insert.Bind(QStringLiteral(":Call"), Statistic.IDStr);
  insert.Bind(QStringLiteral(":Address"), buffer.data());
  insert.Execute();
  transaction.Commit();
  // Only after the commit: if a statement throws, the statistic is still in memory.
  Statistic.Clear();
}

QByteArray TakeStoredStatistic(TLogDataModule& Module, const QString& Name)
{
  if (Module.LogName().isEmpty()) {
    return {};
  }
  return TakeStoredStatisticText(Module.LogConnection, Module.LogName(), Name, Module.LogBase.ReadOnly());
}

bool LoadStatisticFromLog(TLogDataModule& Module, TStatistic& Statistic)
{
  Statistic.Clear();
  QByteArray text = TakeStoredStatistic(Module, Statistic.IDStr);
  // Nothing stored is no failure: the statistic just stays empty.
  if (text.isEmpty()) {
    return true;
  }
  // The buffer reads from text itself and not from a copy, so text must outlive it.
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  return Statistic.LoadFromStream(buffer);
}

// --- Recalculation and refresh ------------------------------------------------------

QStringList StatisticLogs(TLogDataModule& Module, const TStatistic& Statistic)
{
  QStringList logs;
  ReadLogsList(Statistic.IDStr + QStringLiteral("Logs"), logs);
  const QStringList tables = LogTableNames(Module.LogConnection);
  QStringList existing;
  for (const QString& log : logs) {
    // SQLite table names ignore case, so the list is matched that way and the database's own
    // spelling is returned. Entries "Main" and "MAIN" thus yield one log, which keeps its QSOs
    // from being read twice.
    const auto found = std::find_if(tables.begin(), tables.end(),
                                    [&log](const QString& T) { return T.compare(log, Qt::CaseInsensitive) == 0; });
    if (found != tables.end() && !existing.contains(*found)) {
      existing << *found;
    }
  }
  // Also applies when the list has names but the open database holds none of them.
  if (existing.isEmpty() && !Module.LogName().isEmpty()) {
    existing << Module.LogName();
  }
  return existing;
}

TStatisticLogOptions StatisticRecalculationOptions(TLogDataModule& Module)
{
  TStatisticLogOptions options;
  if (const TQZIniFile* settings = Module.MainSettings()) {
    options.ReceivedQSLColumns = ReceivedQSLColumns(*settings);
  }
  return options;
}

bool StatisticRecalculationAllowed(TLogDataModule& Module)
{
  return !Module.Questions().CombinedDownloadRunning();
}

void BeforeRecalculateStatistic(TLogDataModule& Module)
{
  emit Module.StatisticRecalculationStarted();
}

int OnRecalculateStatistic(TLogDataModule& Module, TStatistic& Statistic)
{
  // Leaves before the clearing below, so a refused recalculation keeps the statistic as it was.
  if (!StatisticRecalculationAllowed(Module)) {
    return 0;
  }
  Statistic.Clear();
  TStatisticLogOptions options = StatisticRecalculationOptions(Module);
  const QString stepText = QStringLiteral("Calculate ") + Statistic.IDStr + QStringLiteral(" statistic: ");
  TLogStoreQuestions& wait = Module.Questions();
  // StepProgress returns true to stop while Step returns true to go on, hence the negation. The
  // lambda holds references to locals, so options must not outlive this call.
  options.Step = [&wait, &stepText] { return !wait.StepProgress(stepText); };
  int rows = 0;
  for (const QString& log : StatisticLogs(Module, Statistic)) {
    // The try is inside the loop so that an unreadable log does not stop the remaining ones. The
    // progress starts anew with each log's own row count.
    try {
      wait.StartProgress(
          Module.LogConnection.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteSqlName(log)).toInt());
      rows += AddLogToStatistic(Statistic, Module.LogConnection, log, options);
    } catch (const TSqlError& e) {
      MSG(QStringLiteral("Error calculate statistic for log ") + log + QStringLiteral("\r\n") + e.Text(),
          QStringLiteral("Error!"), mbOK | mbIconError);
    }
  }
  return rows;
}

void AfterRecalculateStatistic(TLogDataModule& Module)
{
  Module.Questions().HideProgress();
  emit Module.StatisticRecalculationFinished();
}

void RefreshGridForm(TLogDataModule& Module, bool SendMessage)
{
  Module.LogDataSetOpenAndSort(false);
  if (SendMessage) {
    // Sent only to clients marked CommonBase. The network's receiving side calls this method with
    // SendMessage false; otherwise stations would keep answering each other's refreshes.
    SendLogNetworkMessage(lnmRefresh, QByteArray());
  }
}

// --- Contest exchange ------------------------------------------------------------------

namespace {

// Where the received number goes: whole into State, split into State and County, into ITU, or, for
// ceLZ, into State or ITU depending on the country.
enum TContestEffect { ceState, ceStateCounty, ceITU, ceLZ };

struct TContestRule {
  // Compared exactly, case included, with the row's ContestName.
  const char* Contest;
  QStringList Countries;  // empty: any country
  TContestEffect Effect;
  int Length = 0;  // required length of the number, 0 for any
};

// Built once, at the first call. Each contest name occurs once, so the order of the rules does not
// matter.
const std::vector<TContestRule>& ContestRules()
{
  static const QStringList ua{"UA", "UA2", "UA9"};
  static const std::vector<TContestRule> rules = {
      {"Russian DX Contest", ua, ceState, 2},
      {"RDA Contest", ua, ceStateCounty, 4},
      {"ARRL 10M", {"K", "KH6", "KL7", "VE", "XE"}, ceState},
      {"ARRL DX Contest (CW)", {"K", "KL7", "VE"}, ceState},
      {"ARRL DX Contest (SSB)", {"K", "KL7", "VE"}, ceState},
      {"CQ WW 160m (CW)", {"K", "KL7", "VE"}, ceState},
      {"CQ WW 160m (SSB)", {"K", "KL7", "VE"}, ceState},
      {"EA RTTY", {"EA", "EA6", "EA8", "EA9"}, ceState},
      {"Hungarian DX Contest", {"HA"}, ceState},
      {"IARU HF Championship", {}, ceITU},
      {"LZ DX Contest", {}, ceLZ},
      {"PACC Contest", {"PA"}, ceState},
      {"Russian WW PSK Contest", ua, ceState},
      {"Ukrainian DX Contest", {"UR"}, ceState},
  };
  return rules;
}

// ITU is a number column: a number that is no integer leaves it alone.
bool SetITUZone(TLogRecord& Row, const QString& Number)
{
  bool ok = false;
  const int zone = Number.toInt(&ok);
  if (ok) {
    Row[size_t(Field("ITU"))] = zone;
  }
  return ok;
}

}  // namespace

bool GetInfoFromReceiveContestNr(TLogRecord& Row)
{
  const QString contest = Text(Row, "ContestName");
  const QString number = Text(Row, "ContestNrReceive");
  if (contest.isEmpty() || number.isEmpty()) {
    return false;
  }
  const QString country = Text(Row, "Country");
  for (const TContestRule& rule : ContestRules()) {
    // A rule applies only when contest, country and length all fit. A three-character number in
    // "RDA Contest" is therefore skipped and leaves the row unchanged.
    if (contest != QLatin1String(rule.Contest) || (!rule.Countries.isEmpty() && !rule.Countries.contains(country)) ||
        (rule.Length > 0 && number.size() != rule.Length)) {
      continue;
    }
    switch (rule.Effect) {
      case ceState:
        Row[size_t(Field("State"))] = number;
        return true;
      case ceStateCounty:
        // The rule's length of 4 makes both halves complete: "AB12" gives State "AB" and County
        // "12".
        Row[size_t(Field("State"))] = number.left(2);
        Row[size_t(Field("County"))] = number.mid(2, 2);
        return true;
      case ceLZ:
        // In this contest only a number from country LZ is a State; from elsewhere it is tried as
        // an ITU zone, and text that is no integer then gives false.
        if (country == QLatin1String("LZ")) {
          Row[size_t(Field("State"))] = number;
          return true;
        }
        return SetITUZone(Row, number);
      case ceITU:
        return SetITUZone(Row, number);
    }
  }
  return false;
}
