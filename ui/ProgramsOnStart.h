#pragma once
// The programs started together with the log: the list file "Programs.lst"
// (a table file with the string fields `ProgramName`, `ProgramPath` and
// `ProgramParametrs`) in the current view's folder when "ExternalProgs" /
// "LinkToViews" is set, else in the INI folder. Each program starts in its
// own folder with its parameters split into an argument list (never through
// a shell), and with "CloseOnExit" only the processes started here are asked
// to close: a copy of the same program that the operator started stays.
// Main thread.

#include "Utils/StartedPrograms.h"

#include <QString>
#include <QStringList>

#include <vector>

class TQZIniFile;
class TVolgaTable;

const QString ExternalProgsSection = QStringLiteral("ExternalProgs");
const QString ProgramsListName = QStringLiteral("Programs.lst");

struct TListedProgram {
  QString Name;
  QString Path;
  QString Parameters;
};

// The list file of the chosen place; Folders end in "/".
QString ProgramsListFile(bool LinkToViews, const QString& ViewFolder, const QString& IniFolder);
// Opens the list file into Table, or an empty table with the three fields
// when the file is missing; false (and an empty table) when it cannot be read.
bool OpenProgramsTable(TVolgaTable& Table, const QString& FileName);
// The rows of the list file; none when it is missing or cannot be read.
std::vector<TListedProgram> ReadProgramsList(const QString& FileName);
// The parameters as the program gets them: split at blanks, double quotes
// keep blanks together.
QStringList SplitProgramParameters(const QString& Parameters);

class TProgramsOnStart {
public:
  // Starts every program of the list file.
  void StartProgramsOnStart(const QString& ListFile);
  // With CloseOnExit asks each program started here that still runs to close.
  void CloseProgramsOnExit(bool CloseOnExit);

private:
  std::vector<TProcessInfo> FStarted;
};
