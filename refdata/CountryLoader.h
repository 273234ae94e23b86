#pragma once
// Reads the country data files of the program folder's CountryData/ into the
// tables of the country lookup (CountryLookup.h). Runs on the main thread at
// start-up, before any thread that looks calls up is started, and never
// while lookups run. A broken line never ends a load: the entry is skipped
// and every problem of a load is reported together in one warning.

#include <QString>
#include <QStringList>

// Loader flags (bits).
enum : quint8 {
  clfMergeByName = 1,  // an entity replaces the row of the same country name
  clfDistrict = 4,     // 12-field headers; entities and entries are district ones
  clfDeleted = 8,      // 11-field headers with dates, into the deleted-entity tables
};

// Reads one file into the tables, appending behind what earlier files
// loaded; a "*" entity (a country of the WAE list only) goes to the WAE
// tables. Returns false, changing nothing, when the file cannot be opened.
// The problems met (broken headers, prefix dates and zone groups) are
// appended to Problems, one text each; nothing is shown.
bool LoadCountryTables(const QString& FileName, quint8 Flags, QStringList& Problems);
// The same, showing the problems of the load in one warning box.
bool LoadCountryTables(const QString& FileName, quint8 Flags);
// Reads a public country file into tables of its own, leaving the live ones
// as they are: true when it opens and yields countries and prefixes. The
// problems met (and the reason of a false) are appended to Problems.
bool CheckCountryFile(const QString& FileName, QStringList& Problems);
// Empties all the tables.
void FreeCountryTables();

// The start-up load from ProgramFolder/CountryData: cty.dat, then
// country_district.dat, country_user.dat (merged by name) and
// country_deleted.dat. The problems of all four files, and a missing cty.dat,
// are shown in one warning box; the text of that box is returned (empty when
// all went well). Call it once on the main thread before the threads that
// look calls up are started.
QString LoadCountryDataFiles(const QString& ProgramFolder);

// The text of the one warning box for a list of problems.
QString CountryLoadWarningText(const QStringList& Problems);
