#pragma once
// The running program's version numbers and build date, read once at start on
// the main thread and read-only afterwards, and the administrator check the
// main form uses to choose a data folder. Any thread may read the version.

#include <QDate>
#include <QString>

struct TProgramVersion {
  quint16 Major = 0;
  quint16 Minor = 0;
  quint16 Build = 0;
  QDate LinkDate;     // the build date of the program file
  QString BuildDate;  // LinkDate as "YYYY-MM-DD"
};

// Takes the numbers built into the program and the program file's build
// date. Runs once at start.
void ReadProgramVersion();
const TProgramVersion& ProgramVersion();

// "3.1 build 240 (05-Mar-2024)": "%d.%d build %d " and the build date as
// "DD-MMM-YYYY" with English month names, in brackets.
QString GetProgramVersionText();
QString FormatProgramVersionText(const TProgramVersion& Version);

// True when the process runs with the rights the group stands for: 544 (the
// administrators) needs the root user; 545 (the users) holds for everyone.
bool IsUserInGroup(quint32 Rid);
bool IsUserAdmin();
