#include "logstore/NewItemsCheck.h"

#include "logstore/ADIFReader.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/StateCounty.h"
#include "platform/CodePage.h"
#include "refdata/CountryLookup.h"

#include <algorithm>
#include <tuple>

namespace {

const char* const AreaIdents[] = {"Country", "State", "County"};
const char* const AreaConditions[] = {"(Country=:Country)", "(Country=:Country) AND (State=:State)",
                                      "(Country=:Country) AND (State=:State) AND (County=:County)"};

// Only the QSOs a service confirmed count for its download.
QString ConfirmedSuffix(int ImportType)
{
  switch (ImportType) {
    case 4:
      return QStringLiteral(" AND (LoTWR=1)");
    case 5:
      return QStringLiteral(" AND (ClublogR=1)");
    case 6:
      return QStringLiteral(" AND (eQSLR=1)");
    case 7:
      return QStringLiteral(" AND (HamlogR=1)");
    default:
      return QString();
  }
}

QString SlotOf(const TADIFRecord& Record, const char* FieldName)
{
  const int index = GetFieldTagIndex(QLatin1String(FieldName));
  return index >= 0 ? DecodeText8(Record[index]).trimmed() : QString();
}

}  // namespace

TNewItemsCheck::TNewItemsCheck(TSqlConnection& Connection, const QString& LogName, const TNewItemsBoxes& Boxes,
                               int ImportType, QHash<QString, QString> Separators)
    : FBoxes(Boxes), FSeparators(std::move(Separators))
{
  for (int area = nakCountry; area <= nakCounty; ++area) {
    if (!FBoxes[area * 3] && !FBoxes[area * 3 + 1] && !FBoxes[area * 3 + 2]) {
      continue;
    }
    FQueries[area] = Connection.Prepare(QStringLiteral("SELECT DISTINCT BandADIF, Mode FROM ") + QuoteSqlName(LogName) +
                                        QStringLiteral(" WHERE ") + QLatin1String(AreaConditions[area]) +
                                        ConfirmedSuffix(ImportType));
  }
}

void TNewItemsCheck::CheckForNew(const TADIFRecord& Record, const TCountryData& Data, double Time, qint32 Date)
{
  if (Data.ADIFCode == -1) {
    return;
  }
  FCall = SlotOf(Record, "Call");
  FBand = SlotOf(Record, "BandADIF");
  FMode = SlotOf(Record, "Mode");
  FDate = Date;
  FTime = Time;
  const QString state = SlotOf(Record, "State");
  const QString county = SlotOf(Record, "County");
  CheckArea(nakCountry, FQueries[nakCountry], Data, QString(), QString(), Data.MainPref);
  if (state.isEmpty()) {
    return;
  }
  CheckArea(nakState, FQueries[nakState], Data, state, QString(), state);
  if (county.isEmpty()) {
    return;
  }
  const QString separator = FSeparators.value(Data.MainPref.toUpper());
  CheckArea(nakCounty, FQueries[nakCounty], Data, state, county, JoinStateCounty(state, separator, county));
}

void TNewItemsCheck::CheckArea(TNewAreaKind Area, TSqlStatement& Query, const TCountryData& Data, const QString& State,
                               const QString& County, const QString& AreaName)
{
  if (!Query.IsValid()) {
    return;
  }
  const TAnswer answer = QueryNewArea(Query, Data.MainPref, State, County);
  if ((answer.NewOne && FBoxes[NewItemsBox(Area, nkNew)]) || (answer.NewBand && FBoxes[NewItemsBox(Area, nkBand)]) ||
      (answer.NewMode && FBoxes[NewItemsBox(Area, nkMode)])) {
    AddNewArea(Data.ADIFCode, QLatin1String(AreaIdents[Area]), AreaName, answer);
  }
}

TNewItemsCheck::TAnswer TNewItemsCheck::QueryNewArea(TSqlStatement& Query, const QString& MainPref,
                                                     const QString& State, const QString& County)
{
  TAnswer answer;
  if (MainPref.isEmpty()) {
    return answer;
  }
  Query.Reset();
  Query.Bind(QStringLiteral(":Country"), MainPref);
  if (!State.isNull()) {
    Query.Bind(QStringLiteral(":State"), State);
  }
  if (!County.isNull()) {
    Query.Bind(QStringLiteral(":County"), County);
  }
  answer = {true, true, true};
  while ((answer.NewBand || answer.NewMode) && Query.Step()) {
    answer.NewOne = false;
    if (Query.ColumnText(0).compare(FBand, Qt::CaseInsensitive) == 0) {
      answer.NewBand = false;
    }
    if (Query.ColumnText(1).compare(FMode, Qt::CaseInsensitive) == 0) {
      answer.NewMode = false;
    }
  }
  Query.Reset();
  return answer;
}

void TNewItemsCheck::AddNewArea(qint32 ADIFCode, const QString& AreaIdent, const QString& AreaName, TAnswer Answer)
{
  bool found = false;
  for (const TNewAreaRow& row : FRows) {
    if (row.ADIFCode != ADIFCode || row.NewAreaIdent != AreaIdent || row.NewAreaName != AreaName) {
      continue;
    }
    found = true;
    if (row.Band == FBand && row.NewBand) {
      Answer.NewBand = false;
    }
    if (row.Mode == FMode && row.NewMode) {
      Answer.NewMode = false;
    }
  }
  if (found) {
    // The area is reported already: only a band or mode not reported yet adds.
    if (!Answer.NewBand && !Answer.NewMode) {
      return;
    }
    Answer.NewOne = false;
  }
  FRows.push_back({ADIFCode, FCall, FDate, FTime, FBand, FMode, AreaIdent, AreaName, Answer.NewOne, Answer.NewBand,
                   Answer.NewMode});
}

std::vector<TNewAreaRow> NewItemsReportOrder(std::vector<TNewAreaRow> Rows)
{
  std::stable_sort(Rows.begin(), Rows.end(), [](const TNewAreaRow& A, const TNewAreaRow& B) {
    return std::make_tuple(A.NewAreaIdent, A.NewAreaName, !A.NewOne, !A.NewBand, !A.NewMode) <
           std::make_tuple(B.NewAreaIdent, B.NewAreaName, !B.NewOne, !B.NewBand, !B.NewMode);
  });
  return Rows;
}
