#pragma once
// The contest identifiers the contest-ID dialog offers: DATA/ContestADIF.dat
// of the program folder, one ADIF Contest_ID per line. Main thread; the file
// is small.

#include <QString>
#include <QStringList>

// <ProgramFolder>DATA/ContestADIF.dat
QString ContestIDsFileName(const QString& ProgramFolder);
// Each line of FileName, trimmed (a blank line gives an empty entry); false
// when the file does not exist or cannot be read.
bool ReadContestIDs(const QString& FileName, QStringList& IDs);
