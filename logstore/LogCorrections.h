#pragma once
// The own batches of "Correct log data" over the QSOs of the active log:
// the locator of the country's centre for QSOs without one, HTML character
// references removed from the text fields, one mode and sub-mode pair
// replaced by another, and state, county and zone from the received contest
// number. Each batch is one transaction, committed at the end, also after a
// break (the QSOs done stay done); an error leaves the log as it was. Main
// thread only, on the log data module's connection.

#include "refdata/ReferenceTables.h"

#include <QString>

#include <functional>

class TLogDataModule;

// The items of the correction window; 0-5 run main-form commands.
enum TCorrectLogItem {
  cliLocatorFromCall = 6,
  cliDeleteHTML = 7,
  cliModeSubMode = 8,
  cliContestNumber = 9,
};
// The main form's hot-key commands behind items 0-5, in item order.
extern const int CorrectLogCommandIds[6];

// The pair of the mode dialog: QSOs with exactly the old pair get the new.
struct TModeChange {
  QString OldMode, OldSubMode, NewMode, NewSubMode;
};

struct TCorrectionResult {
  int Rows = 0;
  int Changed = 0;
  bool Broken = false;
  QString Error;
};

// After each QSO: Done of Total; true asks to stop after it.
using TCorrectionProgress = std::function<bool(int Done, int Total)>;

// Runs own batch Item (6-9) over the selected QSOs (OnlySelected), else over
// all QSOs, except that item 6 then takes only the QSOs without a locator.
TCorrectionResult RunLogCorrection(TLogDataModule& Module, TCorrectLogItem Item, bool OnlySelected,
                                   const TModeChange& Modes, const TCorrectionProgress& Progress);

// The entity of a call today; false when the call has none.
using TCountryLookup = std::function<bool(const QString& Call, TCountryData& Data)>;

// For each rule in order: the QSOs of LogTable dated within the rule's period
// whose call begins with the old prefix are marked as set by hand and get
// the country data of the call with the new prefix (main prefix, P150C, WAZ,
// ITU, flag); the call itself stays. One transaction for all rules. The number of QSOs changed.
// Throws std::invalid_argument for a table name that is not valid, TSqlError
// when the log fails (nothing is changed then).
int ApplyNonStandardRules(TSqlConnection& Log, const QString& LogTable, const std::vector<TNonStandardRule>& Rules,
                          const TCountryLookup& Lookup, const std::function<bool(const QString& OldPrefix)>& Progress);
