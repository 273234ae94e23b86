#pragma once
// The station's own reference lists: the RIC callbook table (imported from a
// DBF callbook), the locators base (call to locator, from a text list), and
// the rules for non-standard calls, which re-assign the country data of the
// log's QSOs whose call began with an old prefix within a period. Each
// import or rewrite is one transaction on the caller's connection, values
// always bound; the log table's name is checked before it reaches SQL.
// Runs on the caller's thread; shows no box.

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class TSqlConnection;
struct TCountryData;

// Position and total of a long job; false ends it.
using TReferenceProgress = std::function<bool(int Position, int Total)>;

// ---- Locators base

// One line of a locators file: the call in columns 1-6, the locator in 8-13.
// False for a comment ("//") or an empty call.
bool ParseLocatorLine(const QString& Line, QString& Call, QString& Locator);
// Adds or updates the calls of a locators file in table Locators; a line
// holding "ZZZZZZ" ends the file. The number of lines stored; -1 when the
// file does not open.
int LoadLocatorsFile(TSqlConnection& Database, const QString& FileName, const TReferenceProgress& Progress);

// ---- RIC callbook

// Adds or updates every record of a DBF callbook (fields CALL_, FAM_, ...,
// RDA_) in table RIC. The number of records stored; -1 with Error set when
// the file is no readable DBF table.
int ImportRICCallbook(TSqlConnection& Database, const QString& DbfFile, const TReferenceProgress& Progress,
                      QString& Error);
void ClearRICTable(TSqlConnection& Database);

// ---- Non-standard calls

struct TNonStandardRule {
  QString OldPrefix;
  QString NewPrefix;
  QDate FromPeriod;
  QDate ToPeriod;
};

// Data/NotStandartCallsign.qz of the data folder.
QString NonStandardRulesFile();
// The rules of a table file in the system's table format; none for a missing
// file; false with Error set for a file that does not load.
bool ReadNonStandardRules(const QString& FileName, std::vector<TNonStandardRule>& Rules, QString& Error);
// Writes the rules as that table, whole or not at all.
bool WriteNonStandardRules(const QString& FileName, const std::vector<TNonStandardRule>& Rules);
