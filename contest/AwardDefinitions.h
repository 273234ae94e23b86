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
