#pragma once
// The program restart: the restarter Reload of the program folder is started
// with the main program's command line as its arguments, one argument each
// (the program first, then its switches), so names with blanks arrive
// whole. Reload waits for this program to end and starts it again; the
// caller closes the main window when the restarter started. Main thread.

#include <QString>
#include <QStringList>

// The restarter's file in ProgramFolder.
QString RestarterFileName(const QString& ProgramFolder);
// Starts the restarter with Arguments (the program path first); true when
// it started (a failure has been shown).
bool StartRestarter(const QString& ProgramFolder, const QStringList& Arguments);
