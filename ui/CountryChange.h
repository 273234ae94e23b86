#pragma once
// Country data set by hand for QSOs of the active log: the values chosen in
// the "Change country for QSO(s)" window (kept program-wide, so that the
// change of the selected QSOs applies the same ones) and their application
// to one log row (`ApplyCountryChange`) or to the current and the selected
// QSOs in one transaction, which happens whole or not at all. Main thread
// (the log connection's thread); values are bound, never written into SQL.

#include "logstore/FieldTags.h"

#include <QString>

#include <functional>
#include <vector>

class TLogDataModule;

struct TCountryChangeValues {
  // "Manually call data": the kept values are written and the QSO flagged.
  bool CountryByHand = false;
  QString Country;  // main (DXCC) prefix
  QString P150C;
  qint32 WAZ = 0;
  qint32 ITU = 0;
  QString Prefix;
  QString Continent;
  qint32 FlagNumer = 0;
};

// The values of the last "OK".
TCountryChangeValues& CountryChangeValues();

// The values of the window's edits: WAZ and ITU read as whole numbers (0
// when empty or not a number), the flag of the entity of Country.
TCountryChangeValues MakeCountryChangeValues(bool CountryByHand, const QString& Country, const QString& P150C,
                                             const QString& WAZ, const QString& ITU, const QString& Prefix,
                                             const QString& Continent);

// The change of one row: marked as set by hand as kept; with it the kept values, without
// it the country data of the row's Call at its DateQSO.
void ApplyCountryChange(TLogRecord& Values, const TCountryChangeValues& Change);

// Step of a long change: Done of Total rows; false breaks it off (nothing
// is changed then).
using TCountryChangeProgress = std::function<bool(int Done, int Total)>;

// Applies Change to the QSOs of Keys in one transaction; the number
// changed, or -1 when Progress broke off. TSqlError when a write fails; the
// log is then as it was.
int ApplyCountryChangeToQSOs(TLogDataModule& Module, const std::vector<qint64>& Keys,
                             const TCountryChangeValues& Change, const TCountryChangeProgress& Progress = {});

// The current QSO's key (-1 when none) and, with Selected, then the keys of
// the QSOs whose SelectField is set (the current one once).
std::vector<qint64> CountryChangeKeys(TLogDataModule& Module, bool Selected);

// "OK" of the window: Change becomes the kept values and is applied to the
// current QSO and, with Selected, to the selected QSOs, all in one
// transaction; the view shows the changed rows. A failed write changes
// nothing and is reported; a break changes nothing either. False when
// nothing was changed.
bool ChangeCountryOfQSOs(TLogDataModule& Module, bool Selected, const TCountryChangeValues& Change,
                         const TCountryChangeProgress& Progress = {});

// After a change: "Recalculate country statistic?"; Yes runs Recalculate.
void AskRecalculateCountryStatistic(const std::function<void()>& Recalculate);
