#pragma once
// The country and prefix table files of the country-table editor: the
// in-memory table `CountyDataTable` (an engine table, tables/VolgaTable.h),
// reading a country file into it, writing it back in the fixed column
// layout, merging a public CTY.DAT file into it, and the bulk renames.
// Main thread only (the engine table is); problems are returned, not shown.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TVolgaTable;

// What a write of the table holds.
enum TSaveOptions { soAll, soDistrict, soAddonData };

// One record as a file gives it: Name, WAZ, ITU, Continent, Latitude,
// Longitude, DiffrentUTC, MainPrefix, Flag, ADIF, State, P150C as texts (as
// many as its record line had), and the prefix list.
struct TCountryFileRecord {
  QStringList Fields;
  QString PrefixList;
};

// What a country file's text gives: its records, and the lines that are no
// record, kept as they stand so that a save writes them back: ";" comment
// lines, record lines that cannot be read with their prefix lines, and
// prefix lines before the first record.
struct TCountryFileContent {
  std::vector<TCountryFileRecord> Records;
  QStringList KeptLines;
};

// Progress texts ("Load coutry records: 12"); may be empty.
using TCountryProgress = std::function<void(const QString& Text)>;

// Opens Table empty with the editor's fields, sorted on "MainPrefix; Name".
void OpenCountryTable(TVolgaTable& Table);

// The prefix list of the current record (a text blob of 8-bit text).
QString RecordPrefixList(const TVolgaTable& Table);
// Sets it in the record being edited.
void SetRecordPrefixList(TVolgaTable& Table, const QString& List);

// The records of a country file's text. Each record line gives one record
// with its following prefix lines: 10 or 11 fields, or 12 for a district
// file with its P-150-C code. A record line with another number of fields or
// a field that is not a number is added to Problems (the line itself), and
// it and its prefix lines go to the kept lines. CtyDat reads a public
// CTY.DAT file: 8 fields, or 10 for the editor's own layout.
TCountryFileContent ParseCountryText(const QString& Text, bool CtyDat, QStringList& Problems,
                                     const TCountryProgress& Progress = nullptr);

// Adds the records of the country file FileName to Table and its lines that
// are no record to KeptLines. False when the file cannot be read; the bad
// record lines go to Problems.
bool LoadCountryFile(TVolgaTable& Table, const QString& FileName, QStringList& Problems, QStringList& KeptLines,
                     const TCountryProgress& Progress = nullptr);

// The record line of the current record in the fixed column layout, up to
// and including the field LastField (10 = State, 11 = P-150-C code).
QString CountryRecordLine(const TVolgaTable& Table, int LastField = 10);
// The prefix lines of a prefix list: one line below 66 characters, else
// lines cut behind the comma that takes them beyond 64 characters.
QStringList PrefixLines(const QString& PrefixList);
// The whole file text of the table for Options, lines ended by CR LF; sorts
// the table on "MainPrefix; Name". A whole file (soAll) starts with
// KeptLines as they stand.
QString CountryFileText(TVolgaTable& Table, TSaveOptions Options, const QStringList& KeptLines);

// Writes the table to FileName; the file it replaces is kept as FileName +
// ".bak" (one backup per file), and the new text goes through a temporary
// file, so a failed write leaves the old file. False on failure (the error
// box has been shown).
bool SaveCountryFile(TVolgaTable& Table, const QString& FileName, TSaveOptions Options, const QStringList& KeptLines);

// The prefix list Existing with every prefix of Added that it lacks (letter
// case aside), in Added's order: the existing prefixes sorted, joined with
// "," and ended with ";".
QString MergePrefixLists(const QString& Existing, const QString& Added);

// Merges the public CTY.DAT file FileName into Table by country name (see
// the editor's "Synchronize with new cty.dat"); the record lines of the new
// countries go to NewCountries. False when the file cannot be read.
bool MergeCtyFile(TVolgaTable& Table, const QString& FileName, QStringList& NewCountries, QStringList& Problems,
                  const TCountryProgress& Progress = nullptr);

// "Country (District)" becomes "District (Country)", a "/" part after the
// parentheses kept at the end; other names stay.
QString SwappedCountryName(const QString& Name);
// Applies SwappedCountryName to every record whose name holds "(".
void SwapDistrictNames(TVolgaTable& Table);
// "Eu. Russia" becomes "European Russia" and "As. Russia" "Asiatic Russia"
// in every name.
void ExpandRussiaNames(TVolgaTable& Table);
