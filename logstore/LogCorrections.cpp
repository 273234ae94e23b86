#include "logstore/LogCorrections.h"

#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"

#include <vector>

const int CorrectLogCommandIds[6] = {11, 26, 25, 27, 16, 19};

namespace {

constexpr int LocatorLength = 6;

int Field(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

QString Text(const TLogRecord& Row, const char* Name)
{
  const QVariant& value = Row[size_t(Field(Name))];
  return value.isNull() ? QString() : value.toString();
}

// The columns each batch reads (all for 7 and 9).
QStringList ColumnsOf(TCorrectLogItem Item)
{
  switch (Item) {
    case cliLocatorFromCall:
      return {QStringLiteral("KeyField"), QLatin1String(CountryByHandField), QStringLiteral("Call"),
              QStringLiteral("Country"), QStringLiteral("WWLoc")};
    case cliModeSubMode:
      return {QStringLiteral("KeyField"), QStringLiteral("Mode"), QStringLiteral("SubMode")};
    case cliDeleteHTML:
    case cliContestNumber:
      break;
  }
  QStringList all;
  for (int i = 0; i < FieldTagCount; ++i) {
    all << GetFieldTagName(i);
  }
  return all;
}

QString ConditionOf(TCorrectLogItem Item, bool OnlySelected)
{
  if (OnlySelected) {
    return QStringLiteral(" WHERE \"SelectField\" = 1");
  }
  return Item == cliLocatorFromCall ? QStringLiteral(" WHERE \"WWLoc\" = '' OR \"WWLoc\" IS NULL") : QString();
}

// The 6-character locator of the centre of the QSO's country: the country
// set by hand when the QSO's flag says so, else that of its call.
QString CountryCentreLocator(const TLogRecord& Row)
{
  QString locator;
  if (Row[size_t(Field(CountryByHandField))].toLongLong() != 0) {
    TCountryData data;
    GetCountryDataByMainPrefix(Text(Row, "Country"), data);
    if (!data.MainPref.isEmpty()) {
      LatLonToLocator(LocatorLength, locator, data.Lat, data.Lon);
    }
  } else {
    GetCountryLocatorForCall(Text(Row, "Call"), LocatorLength, locator);
  }
  return locator;
}

void SetText(TLogRecord& Row, const char* Name, const QString& Value)
{
  Row[size_t(Field(Name))] = Value;
}

// Changes Row as Item asks.
void Correct(TCorrectLogItem Item, const TModeChange& Modes, TLogRecord& Row)
{
  switch (Item) {
    case cliLocatorFromCall:
      SetText(Row, "WWLoc", CountryCentreLocator(Row));
      return;
    case cliDeleteHTML:
      for (int i = 1; i < FieldTagCount; ++i) {
        const TFieldType type = FieldTags[size_t(i)].DataType;
        QVariant& value = Row[size_t(i)];
        // Only stored text: a picture kept as bytes is no text.
        if ((type == ftString || type == ftMemo) && value.typeId() == QMetaType::QString) {
          value = DecodeHtmlEntities(value.toString());
        }
      }
      return;
    case cliModeSubMode:
      if (Text(Row, "Mode") == Modes.OldMode && Text(Row, "SubMode") == Modes.OldSubMode) {
        SetText(Row, "Mode", Modes.NewMode);
        SetText(Row, "SubMode", Modes.NewSubMode);
      }
      return;
    case cliContestNumber:
      GetInfoFromReceiveContestNr(Row);
      return;
  }
}

std::vector<TLogRecord> ReadRows(TSqlConnection& Connection, const QString& Log, const QStringList& Columns,
                                 const QString& Condition)
{
  QStringList quoted;
  std::vector<int> fields;
  for (const QString& column : Columns) {
    quoted << QuoteSqlName(column);
    fields.push_back(GetFieldTagIndex(column));
  }
  TSqlStatement select =
      Connection.Prepare(QStringLiteral("SELECT ") + quoted.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                         QuoteSqlName(Log) + Condition + QStringLiteral(" ORDER BY \"KeyField\""));
  std::vector<TLogRecord> rows;
  while (select.Step()) {
    TLogRecord row;
    for (int column = 0; column < int(fields.size()); ++column) {
      row[size_t(fields[size_t(column)])] = select.ColumnValue(column);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Writes the fields of After that differ from Before; true when any did.
bool WriteChanges(TSqlConnection& Connection, const QString& Log, const TLogRecord& Before, const TLogRecord& After)
{
  QStringList assignments;
  std::vector<int> changed;
  for (int i = 1; i < FieldTagCount; ++i) {
    if (Before[size_t(i)] != After[size_t(i)]) {
      assignments << QuoteSqlName(GetFieldTagName(i)) + QStringLiteral("=?") + QString::number(changed.size() + 1);
      changed.push_back(i);
    }
  }
  if (changed.empty()) {
    return false;
  }
  TSqlStatement update = Connection.Prepare(
      QStringLiteral("UPDATE ") + QuoteSqlName(Log) + QStringLiteral(" SET ") + assignments.join(QLatin1Char(',')) +
      QStringLiteral(" WHERE \"KeyField\"=?") + QString::number(changed.size() + 1));
  for (int i = 0; i < int(changed.size()); ++i) {
    const int field = changed[size_t(i)];
    update.Bind(i + 1,
                FieldTags[size_t(field)].DataType == ftString
                    ? QVariant(CutTextToFieldSize(FieldTags[size_t(field)].Size, After[size_t(field)].toString()))
                    : After[size_t(field)]);
  }
  update.Bind(int(changed.size()) + 1, Before[0].toLongLong());
  update.Execute();
  return true;
}

}  // namespace

TCorrectionResult RunLogCorrection(TLogDataModule& Module, TCorrectLogItem Item, bool OnlySelected,
                                   const TModeChange& Modes, const TCorrectionProgress& Progress)
{
  TCorrectionResult result;
  if (Module.LogName().isEmpty()) {
    result.Error = QStringLiteral("No log is open.");
    return result;
  }
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  try {
    const std::vector<TLogRecord> rows =
        ReadRows(connection, Module.LogName(), ColumnsOf(Item), ConditionOf(Item, OnlySelected));
    result.Rows = int(rows.size());
    for (int i = 0; i < result.Rows; ++i) {
      TLogRecord row = rows[size_t(i)];
      Correct(Item, Modes, row);
      if (WriteChanges(connection, Module.LogName(), rows[size_t(i)], row)) {
        ++result.Changed;
      }
      if (Progress && Progress(i + 1, result.Rows)) {
        result.Broken = true;
        break;
      }
    }
    transaction.Commit();
  } catch (const TSqlError& e) {
    // The transaction rolls back: the log stays as it was.
    result.Changed = 0;
    result.Error = e.Text();
  }
  return result;
}

int ApplyNonStandardRules(TSqlConnection& Log, const QString& LogTable, const std::vector<TNonStandardRule>& Rules,
                          const TCountryLookup& Lookup, const std::function<bool(const QString& OldPrefix)>& Progress)
{
  if (!IsValidSqlName(LogTable)) {
    throw std::invalid_argument("invalid log table name");
  }
  const QString table = QuoteSqlName(LogTable);
  TSqlTransaction transaction(Log);
  TSqlStatement select = Log.Prepare(QStringLiteral("SELECT KeyField, Call FROM ") + table +
                                     QStringLiteral(" WHERE (DateQSO >= :FromDateQSO) AND (DateQSO <= :ToDateQSO) AND "
                                                    "substr(Call, 1, length(:OldPrefix)) = :OldPrefix COLLATE NOCASE"));
  TSqlStatement update =
      Log.Prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + QuoteSqlName(CountryByHandField) +
                  QStringLiteral(" = 1, Country = :Country, P150C = :P150C, WAZ = :WAZ, "
                                 "ITU = :ITU, FlagNumer = :FlagNumer WHERE KeyField = :KeyField"));
  int changed = 0;
  for (const TNonStandardRule& rule : Rules) {
    if (Progress && !Progress(rule.OldPrefix)) {
      break;
    }
    if (rule.OldPrefix.isEmpty()) {
      continue;
    }
    select.Reset();
    select.Bind(QStringLiteral(":FromDateQSO"), DateToSerial(rule.FromPeriod));
    select.Bind(QStringLiteral(":ToDateQSO"), DateToSerial(rule.ToPeriod));
    select.Bind(QStringLiteral(":OldPrefix"), rule.OldPrefix);
    std::vector<std::pair<qint64, QString>> qsos;
    while (select.Step()) {
      qsos.emplace_back(select.ColumnInt64(0), select.ColumnText(1));
    }
    for (const auto& [key, call] : qsos) {
      QString newCall;
      ReplaceCallPrefix(call, rule.OldPrefix, rule.NewPrefix, newCall);
      TCountryData data;
      if (!Lookup || !Lookup(newCall, data)) {
        continue;
      }
      update.Reset();
      update.Bind(QStringLiteral(":Country"), data.MainPref);
      update.Bind(QStringLiteral(":P150C"), data.P150C);
      update.Bind(QStringLiteral(":WAZ"), data.WAZ);
      update.Bind(QStringLiteral(":ITU"), data.ITU);
      update.Bind(QStringLiteral(":FlagNumer"), data.FlagNumer);
      update.Bind(QStringLiteral(":KeyField"), key);
      update.Execute();
      ++changed;
    }
  }
  transaction.Commit();
  return changed;
}
