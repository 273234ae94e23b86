#include "logstore/StateCounty.h"

#include "logstore/DataBaseModule.h"
#include "refdata/CountryLookup.h"

namespace {

// Every entity's separator, one row per entity and separator.
const char* const SeparatorListSql =
    "SELECT DISTINCT Separator, DXCC FROM SecondaryArea WHERE (LENGTH(Separator) > 0) ORDER BY DXCC";

// The reference database of the program, or null when none is open.
TSqlConnection* ReferenceConnection()
{
  TDataBaseModule* module = DataBaseModule();
  if (module == nullptr || !module->DataBaseConnection.IsOpen()) {
    return nullptr;
  }
  return &module->DataBaseConnection;
}

// Prepares Sql with Values bound to its parameters in order; invalid when no
// reference database is open. Values are always bound, never pasted into SQL.
TSqlStatement PrepareWithValues(const QString& Sql, const QStringList& Values)
{
  TSqlConnection* db = ReferenceConnection();
  if (db == nullptr) {
    return TSqlStatement();
  }
  TSqlStatement statement = db->Prepare(Sql);
  for (int i = 0; i < Values.size(); ++i) {
    statement.Bind(i + 1, Values[i]);
  }
  return statement;
}

// Column 0 of every row of Sql.
QStringList FirstColumn(const QString& Sql, const QStringList& Values)
{
  QStringList list;
  TSqlStatement statement = PrepareWithValues(Sql, Values);
  if (!statement.IsValid()) {
    return list;
  }
  while (statement.Step()) {
    list.append(statement.ColumnText(0));
  }
  return list;
}

bool IsInListAnyCase(const QStringList& List, const QString& Code)
{
  return List.contains(Code, Qt::CaseInsensitive);
}

// The text before and after the first occurrence of Sep in Text; false when
// Text does not hold it. Separators are one character long, so the second
// part starts right after the separator's first character.
bool SplitAt(const QString& Text, const QString& Sep, QString& Before, QString& After)
{
  const qsizetype pos = Text.indexOf(Sep);
  if (Sep.isEmpty() || pos < 0) {
    return false;
  }
  Before = Text.left(pos);
  After = Text.mid(pos + 1);
  return true;
}

// The region code of Call's district prefix at Date; empty when none.
QString RegionOfCall(const QString& Call, qint32 Date)
{
  TCountryData data;
  GetCountryDataForCall(Call.toUpper(), Date, data);
  return data.State;
}

}  // namespace

void FillCountriesWithAreas(QStringList& Strings)
{
  Strings.clear();
  const QStringList prefixes = FirstColumn(QStringLiteral("SELECT DISTINCT Country FROM PrimaryArea"), {});
  for (const QString& prefix : prefixes) {
    TCountryData data;
    GetCountryDataByMainPrefix(prefix, data);
    Strings.append(data.MainPref.isEmpty() ? QString() : data.Country);
  }
}

void GetStateCodeList(const QString& MainPref, QStringList& List)
{
  List = FirstColumn(QStringLiteral("SELECT Code FROM PrimaryArea WHERE Country = ?"), {MainPref});
}

void GetCountyCodeList(const QString& MainPref, const QString& State, QStringList& List)
{
  List = FirstColumn(
      QStringLiteral("SELECT SecondaryAdminCode FROM SecondaryArea WHERE DXCC = ? AND PrimaryAdminCode = ?"),
      {MainPref, State});
}

// The entities with a separator are few and asked for often (every exported
// QSO of another country than the one before, every station data load): the
// list is read once per connection into the module, which drops it with its
// connection. A query per QSO made a 20,000-QSO export take seconds.
void GetStateCountySeparator(const QString& MainPref, QString& Sep)
{
  Sep.clear();
  TDataBaseModule* module = DataBaseModule();
  if (MainPref.isEmpty() || ReferenceConnection() == nullptr) {
    return;
  }
  if (!module->StateCountySeparators) {
    QHash<QString, QString>& separators = module->StateCountySeparators.emplace();
    TSqlStatement list = module->DataBaseConnection.Prepare(QLatin1String(SeparatorListSql));
    while (list.Step()) {
      const QString mainPref = list.ColumnText(1).toUpper();
      if (!separators.contains(mainPref)) {
        separators.insert(mainPref, list.ColumnText(0));
      }
    }
  }
  Sep = module->StateCountySeparators->value(MainPref.toUpper());
}

TSqlStatement OpenStateDataSet(const QString& MainPref)
{
  return PrepareWithValues(
      QStringLiteral("SELECT Country, Code, Oblast, Description, CQZ, ITUZ, Prefix, TimeZone, "
                     "Latitude, Longitude, Deleted FROM PrimaryArea WHERE Country = ? ORDER BY Code"),
      {MainPref});
}

TSqlStatement OpenCountyDataSet(const QString& MainPref, const QString& State)
{
  return PrepareWithValues(
      QStringLiteral("SELECT Award, PrimaryAdminCode, SecondaryAdminCode, SecondaryAdminDescription, DXCC, Separator, "
                     "Latitude, Longitude, TimeZone, CQZ, ITUZ, Deleted FROM SecondaryArea WHERE DXCC = ? AND "
                     "PrimaryAdminCode = ? ORDER BY PrimaryAdminCode, SecondaryAdminCode"),
      {MainPref, State});
}

bool IsValidStateCode(const QString& MainPref, const QString& State)
{
  if (State.isEmpty()) {
    return true;
  }
  QStringList codes;
  GetStateCodeList(MainPref, codes);
  return IsInListAnyCase(codes, State);
}

bool IsValidCountyCode(const QString& MainPref, const QString& State, const QString& County)
{
  if (County.isEmpty()) {
    return true;
  }
  QStringList codes;
  GetCountyCodeList(MainPref, State, codes);
  return IsInListAnyCase(codes, County);
}

void SplitStateCountyValue(const QString& MainPref, const QString& State, const QString& County, QString& NewState,
                           QString& NewCounty)
{
  QString sep;
  if (!County.isEmpty()) {
    GetStateCountySeparator(MainPref, sep);
  }
  SplitStateCountyBySeparator(sep, State, County, NewState, NewCounty);
}

void SplitStateCountyBySeparator(const QString& Sep, const QString& State, const QString& County, QString& NewState,
                                 QString& NewCounty)
{
  NewState = State;
  NewCounty = County;
  if (County.isEmpty()) {
    return;
  }
  if (!Sep.isEmpty()) {
    SplitAt(County, Sep, NewState, NewCounty);
    return;
  }
  if (!State.isEmpty() && County.startsWith(State)) {
    NewCounty = County.mid(State.size());
  }
}

QHash<QString, QString> ReadStateCountySeparators()
{
  QHash<QString, QString> separators;
  TSqlStatement list = PrepareWithValues(QLatin1String(SeparatorListSql), {});
  if (!list.IsValid()) {
    return separators;
  }
  while (list.Step()) {
    const QString mainPref = list.ColumnText(1).toUpper();
    // The first row of an entity wins, as in GetStateCountySeparator.
    if (!separators.contains(mainPref)) {
      separators.insert(mainPref, list.ColumnText(0));
    }
  }
  return separators;
}

QString JoinStateCounty(const QString& State, const QString& Sep, const QString& County)
{
  if (County.isEmpty() || State.isEmpty()) {
    return County;
  }
  return State + Sep + County;
}

QString OwnStateCountySeparator(const QString& CountySeparator)
{
  return CountySeparator.isEmpty() ? QStringLiteral(",") : CountySeparator;
}

void NormalizeStateCounty(const QString& MainPref, QString& State, QString& County)
{
  if (MainPref.isEmpty()) {
    return;
  }
  if (State.isEmpty() || !IsValidCountyCode(MainPref, State, County)) {
    QString newState, newCounty;
    SplitStateCountyValue(MainPref, State, County, newState, newCounty);
    State = newState;
    County = newCounty;
  }
}

void SplitStateCountyForCall(const QString& MainPref, const QString& StateText, const QString& CountyText, qint32 Date,
                             const QString& Call, QString& County, QString& State)
{
  County.clear();
  State.clear();
  if (!StateText.isEmpty() || !CountyText.isEmpty()) {
    QString sep;
    GetStateCountySeparator(MainPref, sep);
    SplitAt(StateText, sep, State, County);
    SplitAt(CountyText, sep, State, County);
  }
  if (Call.isEmpty() || State.isEmpty()) {
    return;
  }
  // The district prefix knows the region better than a callbook text of
  // another form; a prefix without a region leaves the state as found.
  const QString region = RegionOfCall(Call, Date);
  if (!region.isEmpty() && region.size() != State.size()) {
    State = region;
  }
}
