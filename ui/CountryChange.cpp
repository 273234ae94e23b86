#include "ui/CountryChange.h"

#include "Utils/MessageBox.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <algorithm>
#include <utility>

namespace {

// The log fields the change writes, by name.
const char* const ChangedFields[] = {CountryByHandField, "Country",   "P150C",    "WAZ", "ITU",
                                     "Prefix",           "Continent", "FlagNumer"};

int Field(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

void SetField(TLogRecord& Values, const char* Name, const QVariant& Value)
{
  Values[size_t(Field(Name))] = Value;
}

QList<int> ChangedFieldIndexes()
{
  QList<int> fields;
  for (const char* name : ChangedFields) {
    fields << Field(name);
  }
  return fields;
}

}  // namespace

TCountryChangeValues& CountryChangeValues()
{
  static TCountryChangeValues values;
  return values;
}

TCountryChangeValues MakeCountryChangeValues(bool CountryByHand, const QString& Country, const QString& P150C,
                                             const QString& WAZ, const QString& ITU, const QString& Prefix,
                                             const QString& Continent)
{
  TCountryChangeValues values;
  values.CountryByHand = CountryByHand;
  values.Country = Country.trimmed();
  values.P150C = P150C.trimmed();
  values.WAZ = WAZ.trimmed().toInt();
  values.ITU = ITU.trimmed().toInt();
  values.Prefix = Prefix.trimmed();
  values.Continent = Continent.trimmed();
  TCountryData data;
  GetCountryDataByMainPrefix(values.Country, data);
  values.FlagNumer = data.FlagNumer;
  return values;
}

void ApplyCountryChange(TLogRecord& Values, const TCountryChangeValues& Change)
{
  SetField(Values, CountryByHandField, Change.CountryByHand);
  TCountryChangeValues written = Change;
  if (!Change.CountryByHand) {
    TCountryData data;
    const QString call = Values[size_t(Field("Call"))].toString().toUpper();
    GetCountryDataForCall(call, qint32(Values[size_t(Field("DateQSO"))].toDouble()), data);
    written = {false, data.MainPref, data.P150C, data.WAZ, data.ITU, data.Prefix, data.Continent, data.FlagNumer};
  }
  const std::pair<const char*, QVariant> fields[] = {
      {"Country", written.Country},
      {"P150C", written.P150C},
      {"WAZ", written.WAZ},
      {"ITU", written.ITU},
      {"Prefix", written.Prefix},
      {"Continent", written.Continent},
      {"FlagNumer", written.FlagNumer},
  };
  for (const auto& [name, value] : fields) {
    SetField(Values, name, value);
  }
}

int ApplyCountryChangeToQSOs(TLogDataModule& Module, const std::vector<qint64>& Keys,
                             const TCountryChangeValues& Change, const TCountryChangeProgress& Progress)
{
  const QList<int> fields = ChangedFieldIndexes();
  TSqlTransaction transaction(Module.LogConnection);
  int changed = 0;
  for (const qint64 key : Keys) {
    if (Progress && !Progress(changed, int(Keys.size()))) {
      return -1;
    }
    TLogRecord values;
    if (!ReadLogRow(Module, key, values)) {
      continue;
    }
    ApplyCountryChange(values, Change);
    UpdateLogRow(Module, key, values, fields);
    ++changed;
  }
  transaction.Commit();
  return changed;
}

std::vector<qint64> CountryChangeKeys(TLogDataModule& Module, bool Selected)
{
  std::vector<qint64> keys;
  const TLogField* keyField = Module.LogDataSet.FindField(QStringLiteral("KeyField"));
  if (keyField != nullptr && !keyField->IsNull()) {
    keys.push_back(keyField->Value().toLongLong());
  }
  if (!Selected || Module.LogName().isEmpty()) {
    return keys;
  }
  TSqlStatement select =
      Module.LogConnection.Prepare(QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(Module.LogName()) +
                                   QStringLiteral(" WHERE SelectField <> 0 ORDER BY KeyField"));
  while (select.Step()) {
    const qint64 key = select.ColumnInt64(0);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
    }
  }
  return keys;
}

bool ChangeCountryOfQSOs(TLogDataModule& Module, bool Selected, const TCountryChangeValues& Change,
                         const TCountryChangeProgress& Progress)
{
  CountryChangeValues() = Change;
  try {
    if (ApplyCountryChangeToQSOs(Module, CountryChangeKeys(Module, Selected), Change, Progress) < 0) {
      return false;
    }
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("The country data were not changed: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  Module.LogDataSetOpenAndSort(true);
  return true;
}

void AskRecalculateCountryStatistic(const std::function<void()>& Recalculate)
{
  if (MSG(QStringLiteral("Recalculate country statistic?"), QStringLiteral("Warning!"), mbYesNo | mbIconWarning) ==
          idYes &&
      Recalculate) {
    Recalculate();
  }
}
