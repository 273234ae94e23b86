/*
 * Holds an optional date range, turns it into an SQL condition on DateQSO, and renders it as a
 * caption. Settings or the registered dialog supply the bounds, and both routes store them through
 * SetPeriod. AddDatePeriodSQL and SetDatePeriodParameters form a pair: the first names the
 * parameters and the second binds them, so call both with the same ParamIdent and no change to the
 * period in between. The registered dialog is one slot shared by the whole process.
 */
#include "contest/statistic/SelectPeriodUnit.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"

#include <QDate>

#include <cmath>

namespace {

// Sets Field to Value; true when that changed it.
template <class T>
bool ChangeTo(T& Field, T Value)
{
  if (Field == Value) {
    return false;
  }
  Field = Value;
  return true;
}

TSelectPeriodDialog& SelectPeriodDialog()
{
  // Built on first use, so registration works whatever the order in which static objects are
  // initialised. The function is empty until SetSelectPeriodDialog fills it.
  static TSelectPeriodDialog dialog;
  return dialog;
}

// English month names from a fixed table, never the system's.
constexpr const char* ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString DayText(const QDate& Date)
{
  return QStringLiteral("%1").arg(Date.day(), 2, 10, QLatin1Char('0'));
}

QString MonthText(const QDate& Date)
{
  // Needs a valid date: month() is 0 for an invalid one and would index before the table.
  // GetString checks both dates before coming here.
  return QLatin1String(ShortMonthNames[Date.month() - 1]);
}

// "DD MMM YYYY"; empty for a date not after 31 December 1899.
QString FullDateText(double Date)
{
  return FormatDateByPattern(QStringLiteral("DD MMM YYYY"), false, SerialToDate(Date));
}

int TodayDayNumber()
{
  return int(DateToSerial(QDate::currentDate()));
}

}  // namespace

TDatePeriod::TDatePeriod()
{
  SetPeriod(false, 0, false, 0);
}

TDatePeriod::TDatePeriod(bool cUseFrom, double cFromDate, bool cUseTo, double cToDate)
{
  SetPeriod(cUseFrom, cFromDate, cUseTo, cToDate);
}

bool TDatePeriod::SetPeriod(bool cUseFrom, double cFromDate, bool cUseTo, double cToDate)
{
  bool changed = false;
  if (cUseFrom != FUseFrom) {
    FUseFrom = cUseFrom;
    changed = true;
  }
  if (cFromDate != FFromDate) {
    FFromDate = cFromDate;
    // The flag was updated above, so the date is judged by the new state of its bound. With the
    // bound staying off, a date going from 10 to 20 is stored but does not count as a change.
    changed = changed || FUseFrom;
  }
  if (cUseTo != FUseTo) {
    FUseTo = cUseTo;
    changed = true;
  }
  if (cToDate != FToDate) {
    FToDate = cToDate;
    changed = changed || FUseTo;
  }
  return changed;
}

bool TDatePeriod::ClearPeriod()
{
  // With both flags going off, the dates cannot count, so the result is true exactly when a bound
  // was in use before.
  return SetPeriod(false, -1, false, -1);
}

bool TDatePeriod::SetUseFrom(bool Value)
{
  return ChangeTo(FUseFrom, Value);
}

bool TDatePeriod::SetFromDate(double Value)
{
  return ChangeTo(FFromDate, Value);
}

bool TDatePeriod::SetUseTo(bool Value)
{
  return ChangeTo(FUseTo, Value);
}

bool TDatePeriod::SetToDate(double Value)
{
  return ChangeTo(FToDate, Value);
}

void TDatePeriod::ReadDatePeriod(const TQZIniFile& INIFile, const QString& Section)
{
  const qint32 fromDate = INIFile.ReadInteger(Section, QStringLiteral("FromDate"), 46, true);
  const qint32 toDate = INIFile.ReadInteger(Section, QStringLiteral("ToDate"), TodayDayNumber(), true);
  const bool useTo = INIFile.ReadBool(Section, QStringLiteral("ToDatePeriod"), false);
  const bool useFrom = INIFile.ReadBool(Section, QStringLiteral("FromDatePeriod"), false);
  SetPeriod(useFrom, fromDate, useTo, toDate);
}

void TDatePeriod::WriteDatePeriod(TQZIniFile& INIFile, const QString& Section) const
{
  INIFile.WriteBool(Section, QStringLiteral("FromDatePeriod"), FUseFrom);
  // The settings keep whole days: 45000.75 is written as 45000, while the period in memory keeps
  // its fraction.
  INIFile.WriteInteger(Section, QStringLiteral("FromDate"), qint32(std::trunc(FFromDate)));
  INIFile.WriteBool(Section, QStringLiteral("ToDatePeriod"), FUseTo);
  INIFile.WriteInteger(Section, QStringLiteral("ToDate"), qint32(std::trunc(FToDate)));
}

bool TDatePeriod::SelectDatePeriod(TQZIniFile& INIFile, const QString& Section)
{
  const TSelectPeriodDialog& dialog = SelectPeriodDialog();
  // The dialog edits a copy, so cancelling leaves the period and the settings untouched. The
  // initialisers follow the field order of TSelectPeriodValues.
  TSelectPeriodValues values{FUseFrom, FFromDate, FUseTo, FToDate};
  // Tests the function itself before calling it, since calling an empty std::function throws.
  if (!dialog || !dialog(values)) {
    return false;
  }
  SetPeriod(values.UseFrom, values.FromDate, values.UseTo, values.ToDate);
  WriteDatePeriod(INIFile, Section);
  return true;
}

QString TDatePeriod::AddDatePeriodSQL(const QString& SQLOperator, const QString& ParamIdent) const
{
  const QString lead = QLatin1Char(' ') + SQLOperator;
  if (HasBothBounds()) {
    return lead + QStringLiteral(" (DateQSO >= :BeginDateQSO") + ParamIdent +
           QStringLiteral(") AND (DateQSO <= :EndDateQSO") + ParamIdent + QStringLiteral(") ");
  }
  // Also reached when both bounds are in use but reversed: from 45010 to 45000 gives just the
  // lower condition. With "AND" and "2" the text is " AND (DateQSO >= :BeginDateQSO2)".
  if (FUseFrom) {
    return lead + QStringLiteral(" (DateQSO >= :BeginDateQSO") + ParamIdent + QLatin1Char(')');
  }
  if (FUseTo) {
    return lead + QStringLiteral(" (DateQSO <= :EndDateQSO") + ParamIdent + QLatin1Char(')');
  }
  return QString();
}

void TDatePeriod::SetDatePeriodParameters(TSqlStatement& Parameters, const QString& ParamIdent) const
{
  if (FUseFrom) {
    Parameters.Bind(QStringLiteral(":BeginDateQSO") + ParamIdent, FFromDate);
  }
  // Reversed bounds leave the condition without its upper part.
  if (FUseTo && (!FUseFrom || HasBothBounds())) {
    Parameters.Bind(QStringLiteral(":EndDateQSO") + ParamIdent, FToDate);
  }
}

QString TDatePeriod::GetString() const
{
  if (!FUseFrom && !FUseTo) {
    return QString();
  }
  if (!FUseTo) {
    return QLatin1Char('[') + FullDateText(FFromDate) + QStringLiteral("-..]");
  }
  if (!FUseFrom) {
    return QStringLiteral("[..-") + FullDateText(FToDate) + QLatin1Char(']');
  }
  const QDate lower = SerialToDate(FFromDate);
  const QDate upper = SerialToDate(FToDate);
  // Invalid dates must leave here, because the shorter forms below call MonthText. Comparing years
  // is not enough: two invalid dates both have year 0. Bounds in different years give "[28 Dec
  // 2023-03 Jan 2024]".
  if (lower.year() != upper.year() || !lower.isValid() || !upper.isValid()) {
    return QLatin1Char('[') + FullDateText(FFromDate) + QLatin1Char('-') + FullDateText(FToDate) + QLatin1Char(']');
  }
  const QString year = QString::number(lower.year());
  // The shared year is written once, as in "[28 Jan-03 Feb 2024]". Below, a shared month is also
  // written once, and a single day gives "[05 Jan 2024]".
  if (lower.month() != upper.month()) {
    return QLatin1Char('[') + DayText(lower) + QLatin1Char(' ') + MonthText(lower) + QLatin1Char('-') + DayText(upper) +
           QLatin1Char(' ') + MonthText(upper) + QLatin1Char(' ') + year + QLatin1Char(']');
  }
  if (lower.day() != upper.day()) {
    return QLatin1Char('[') + DayText(lower) + QLatin1Char('-') + DayText(upper) + QLatin1Char(' ') + MonthText(lower) +
           QLatin1Char(' ') + year + QLatin1Char(']');
  }
  return QLatin1Char('[') + DayText(lower) + QLatin1Char(' ') + MonthText(lower) + QLatin1Char(' ') + year +
         QLatin1Char(']');
}

void SetSelectPeriodDialog(TSelectPeriodDialog Dialog)
{
  SelectPeriodDialog() = std::move(Dialog);
}

bool CheckSelectedPeriod(const TSelectPeriodValues& Values)
{
  // Equal dates pass as a one-day period, and a bound that is off is not compared.
  if (Values.UseFrom && Values.UseTo && Values.FromDate > Values.ToDate) {
    MSG(QStringLiteral("From date is older then to date!"), QStringLiteral("Error time period!"), mbOK | mbIconError);
    return false;
  }
  return true;
}
