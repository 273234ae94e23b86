#pragma once
// `TDatePeriod`: the optional date range by which statistics, award tables,
// frames and filters restrict the QSOs they look at. It reads and writes
// itself in a settings section, turns itself into a condition on the log
// column DateQSO with named parameters, and renders a caption. A plain value
// owned by one window or statistic, used on its owner's thread. The dialog
// that edits it is a window of the user interface, registered here.

#include <QString>

#include <functional>

class TQZIniFile;
class TSqlStatement;

class TDatePeriod {
public:
  // Both bounds off and both dates 0.
  TDatePeriod();
  TDatePeriod(bool cUseFrom, double cFromDate, bool cUseTo, double cToDate);

  // Sets all four values; true when the period changed, where a new date
  // counts as a change only while its bound is in use.
  bool SetPeriod(bool cUseFrom, double cFromDate, bool cUseTo, double cToDate);
  // Both bounds off and both dates -1; true when the period changed.
  bool ClearPeriod();

  bool UseFrom() const { return FUseFrom; }
  double FromDate() const { return FFromDate; }
  bool UseTo() const { return FUseTo; }
  double ToDate() const { return FToDate; }
  // Each gives true when the value changed, in use or not.
  bool SetUseFrom(bool Value);
  bool SetFromDate(double Value);
  bool SetUseTo(bool Value);
  bool SetToDate(double Value);

  // Keys FromDate (default 46), ToDate (default today), ToDatePeriod and
  // FromDatePeriod (default False); a date that is not a number is reported
  // and read as its default.
  void ReadDatePeriod(const TQZIniFile& INIFile, const QString& Section);
  void WriteDatePeriod(TQZIniFile& INIFile, const QString& Section) const;
  // Lets the operator edit the period in the registered dialog. On OK applies
  // and writes the values and gives true, also when nothing changed.
  bool SelectDatePeriod(TQZIniFile& INIFile, const QString& Section);

  // The condition to append to a statement (SQLOperator "WHERE" or "AND");
  // ParamIdent keeps the parameters of several periods apart. Empty when no
  // bound is in use; reversed bounds filter by the lower bound alone.
  QString AddDatePeriodSQL(const QString& SQLOperator, const QString& ParamIdent) const;
  // Binds exactly the parameters the condition of the same state names.
  void SetDatePeriodParameters(TSqlStatement& Parameters, const QString& ParamIdent) const;
  // The caption, such as "[05-07 Jan 2024]"; empty when no bound is in use.
  QString GetString() const;

private:
  // Both bounds in use and the upper one not before the lower one.
  bool HasBothBounds() const { return FUseFrom && FUseTo && FToDate >= FFromDate; }

  bool FUseFrom = false;
  double FFromDate = 0;
  bool FUseTo = false;
  double FToDate = 0;
};

// The values the period dialog edits.
struct TSelectPeriodValues {
  bool UseFrom = false;
  double FromDate = 0;
  bool UseTo = false;
  double ToDate = 0;
};

// Shows the dialog "Select Date period" on Values; true on OK with the
// edited values. The user interface registers it at start-up; while none is
// registered, SelectDatePeriod acts as if the operator cancelled.
using TSelectPeriodDialog = std::function<bool(TSelectPeriodValues& Values)>;
void SetSelectPeriodDialog(TSelectPeriodDialog Dialog);

// The dialog's OK check: both bounds in use with the lower date after the
// upper one shows "From date is older then to date!" and gives false.
bool CheckSelectedPeriod(const TSelectPeriodValues& Values);
