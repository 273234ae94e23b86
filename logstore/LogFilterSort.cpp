#include "logstore/LogFilterSort.h"

#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

namespace {

const QString DateQSO = QStringLiteral("DateQSO");
const QString TimeQSO = QStringLiteral("TimeQSO");
const QString Photo = QStringLiteral("Photo");

bool IsLogColumn(const QString& Name)
{
  return !Name.isEmpty() && GetFieldTagIndex(Name) >= 0;
}

void EnsureDefaultSort(QStringList& Fields)
{
  if (Fields.isEmpty()) {
    Fields << DateQSO << TimeQSO;
  }
}

// A date, time or date-time value as a day serial; numbers pass through.
QVariant ToSerial(const QVariant& Value)
{
  switch (Value.typeId()) {
    case QMetaType::QDate:
      return DateToSerial(Value.toDate());
    case QMetaType::QTime:
      return TimeToSerial(Value.toTime());
    case QMetaType::QDateTime:
      return DateTimeToSerial(Value.toDateTime());
    default:
      return Value.toDouble();
  }
}

void BindOne(TSqlStatement& Statement, const TFilterParamData& Param)
{
  int index = 0;
  try {
    index = Statement.ParamIndex(QLatin1Char(':') + Param.Name);
  } catch (const TSqlError&) {
    return;  // this statement does not use the parameter
  }
  Statement.Bind(index, FilterParamValue(Param.DataType, Param.Value));
}

}  // namespace

void TFilterData::CreateFilterParamDataFromDatePeriod(bool UseFrom, double FromDate, bool UseTo, double ToDate)
{
  Params.clear();
  const TFilterParamData begin(QStringLiteral("BeginDateQSO"), ftDate, FromDate);
  const TFilterParamData end(QStringLiteral("EndDateQSO"), ftDate, ToDate);
  if (UseFrom && UseTo && ToDate >= FromDate) {
    Params = {begin, end};
  } else if (UseFrom) {
    Params = {begin};
  } else if (UseTo) {
    Params = {end};
  }
}

void TLogFilter::ClearMainFilter()
{
  MainFilter.FilterStr.clear();
  MainFilter.Params.clear();
  MainFilter.AttachedFile.clear();
}

void TLogFilter::AddAdditionalFilters(PFilterData& Value)
{
  if (Value && !Value->FilterStr.isEmpty()) {
    AdditionalFilters.push_back(std::move(Value));
  }
}

void TLogFilter::ClearAdditionalFilterStrings()
{
  AdditionalFilters.clear();
}

QString TLogFilter::GetTotalFilterString() const
{
  QString text = MainFilter.FilterStr;
  for (const PFilterData& filter : AdditionalFilters) {
    if (filter->FilterStr.isEmpty()) {
      continue;
    }
    text = text.isEmpty() ? filter->FilterStr : text + QStringLiteral(" AND ") + filter->FilterStr;
  }
  return text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + text + QLatin1Char(' ');
}

TLogFilter TLogFilter::WithMainFilter(const TFilterData& Main) const
{
  TLogFilter copy;
  copy.MainFilter = Main;
  for (const PFilterData& filter : AdditionalFilters) {
    copy.AdditionalFilters.push_back(std::make_unique<TFilterData>(*filter));
  }
  return copy;
}

QString GetWhereAndOrderString(const TLogFilter& Filter, TLogSort& Sort)
{
  return Filter.GetTotalFilterString() + Sort.GetSortString(Filter);
}

QString TLogSort::GetSortString(const TLogFilter& Filter)
{
  EnsureDefaultSort(Fields);
  QString prefix;
  QStringList terms;
  const auto term = [this](const QString& Name) {
    return QuoteSqlName(Name) + (ASC ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  };
  for (const QString& name : Fields) {
    if (name == Photo) {
      // Sorting by pictures shows only the QSOs that have one.
      prefix = (Filter.GetTotalFilterString().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
               QStringLiteral("Photo <> ''");
      continue;
    }
    if (!IsLogColumn(name)) {
      continue;
    }
    // Dates and times are stored as numbers, so the column itself sorts by
    // value and an index on it can serve the order.
    terms << term(name);
  }
  if (terms.isEmpty()) {
    // No usable field (only Photo, or names unknown): an ORDER BY without
    // terms would not run; the default order stands in.
    terms << term(DateQSO) << term(TimeQSO);
  }
  return prefix + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

QString TLogSort::SortField()
{
  if (Fields.isEmpty()) {
    EnsureDefaultSort(Fields);
  } else {
    Fields[0] = GetSortFieldName(Fields[0]);
  }
  return Fields[0];
}

QString GetSortFieldName(const QString& Field)
{
  return Field != TimeQSO && IsLogColumn(Field) ? Field : DateQSO;
}

QVariant FilterParamValue(TFieldType Type, const QVariant& Value)
{
  if (!Value.isValid() || Value.isNull()) {
    return QVariant();
  }
  switch (Type) {
    case ftString:
    case ftMemo:
      return Value.toString();
    case ftBoolean:
      return Value.toBool();
    case ftInteger:
      return Value.toLongLong();
    case ftFloat:
    case ftDate:
    case ftTime:
      return ToSerial(Value);
    case ftUnknown:
      break;
  }
  return Value;
}

void BindFilterParams(TSqlStatement& Statement, const TLogFilter& Filter)
{
  for (const TFilterParamData& param : Filter.MainFilter.Params) {
    BindOne(Statement, param);
  }
  for (const PFilterData& filter : Filter.AdditionalFilters) {
    for (const TFilterParamData& param : filter->Params) {
      BindOne(Statement, param);
    }
  }
}
