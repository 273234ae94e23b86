#pragma once
// Award definitions in the award database: the AwardsList row and the
// criteria table of each award, saved whole or not at all; the award file
// (one line of fields, then one line of values per reference) and the value
// lists that fill one level. Used by the award editor on the main thread on
// its own connection to the award database.

#include "contest/AwardCrosstab.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <QHash>

#include <optional>

// One reference of an award: its values on the levels in use.
using TAwardCriteria = QStringList;

// A name that may name an award (and its criteria table): letters, digits,
// "_" and blanks, not blank alone, not AwardsList, not SQLite's own names.
bool IsValidAwardName(const QString& Name);

// The awards of the database, sorted.
QStringList AwardNames(TSqlConnection& Awards);

// Replaces the award of Definition's name with Definition and Rows, as one
// transaction: on any error the old award stays and TSqlError is thrown.
// Only a criteria table of an award listed in AwardsList is ever dropped.
void SaveAward(TSqlConnection& Awards, const TAwardDefinition& Definition, const QVector<TAwardCriteria>& Rows);
// Removes an award listed in AwardsList with its criteria table.
void DeleteAwardData(TSqlConnection& Awards, const QString& AwardName);
// The award's references, each with the values of its levels in use.
QVector<TAwardCriteria> LoadAwardRows(TSqlConnection& Awards, const TAwardDefinition& Definition);

// The parts of an award file line: one to three, split at ";"; none for an
// empty line.
QStringList SplitCriteriaLine(const QString& Line);
// The values of a reference, or none when a level in use is empty: a
// one-character county of the former USSR prefixes gets a leading "0".
std::optional<TAwardCriteria> GetCriteria(const QStringList& Parts, int Levels);

// The award file of an award: the fields line and one line per reference.
QStringList AwardFileLines(const TAwardDefinition& Definition, const QVector<TAwardCriteria>& Rows);
// Reads an award file's lines (trimmed, empty ones dropped) into Definition
// and Rows; false with Error for a bad fields line. Rows that fail are
// skipped and listed in Skipped.
bool ReadAwardFile(const QStringList& Lines, TAwardDefinition& Definition, QVector<TAwardCriteria>& Rows,
                   QString& Error, QStringList& Skipped);

// One line of a value list for Level (1-3): the values of FirstCriteria,
// SecondCriteria and Value, split at ",".
TAwardCriteria ValueListLine(const QString& Line, int Level);

// The log columns each level of an award may be bound to.
extern const QStringList FirstLevelFields;
extern const QStringList SecondLevelFields;
extern const QStringList ThirdLevelFields;

// The candidate values of level 1 for Field (sorted country main prefixes
// and P150C codes, the zones, the IOTA references of Reference, every square
// or field), and the title of its column. Other fields have none.
QStringList FirstLevelCandidates(const QString& Field, TSqlConnection* Reference);
QString FirstLevelTitle(const QString& Field);
// The states of the chosen countries as (country, state), and the counties of
// the chosen states as (country, state, county), from the reference database.
QVector<TAwardCriteria> StateCandidates(TSqlConnection& Reference, const QStringList& Countries);
QVector<TAwardCriteria> CountyCandidates(TSqlConnection& Reference, const QVector<TAwardCriteria>& States);

// One level of the award editor: the candidate rows (this level's value after
// the values of the levels above) and which of them are chosen.
class TAwardLevelTable {
public:
  QStringList Titles;

  void Clear();
  int Count() const { return int(FRows.size()); }
  const TAwardCriteria& Row(int Index) const { return FRows[Index]; }
  bool Used(int Index) const { return FUse[Index]; }
  void SetUsed(int Index, bool Value) { FUse[Index] = Value; }
  void Append(const TAwardCriteria& Row, bool Used = false);
  // Chooses Row, appending it when it is not a candidate yet.
  void MarkOrAppend(const TAwardCriteria& Row);
  // Sorts the rows by their values.
  void Sort();
  void SetUseForAll(bool Value);
  // True when the level is empty (free mode) or has a chosen row.
  bool HasUsedCriteria() const;
  QVector<TAwardCriteria> UsedRows() const;
  // The last value of every chosen row.
  QStringList UsedValues() const;

private:
  QVector<TAwardCriteria> FRows;
  QVector<bool> FUse;
  QHash<QString, int> FIndex;
};

// Reads a text file's lines (8-bit code page or by its byte-order mark);
// false with Error when it cannot be read.
bool ReadTextLines(const QString& FileName, QStringList& Lines, QString& Error);
// Writes Lines ended by CR LF, replacing FileName only when complete.
bool WriteTextLines(const QString& FileName, const QStringList& Lines, QString& Error);
