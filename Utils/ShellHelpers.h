#pragma once
// Running a console program and collecting its output, and the program's
// shortcuts on the desktop and in the applications menu (.desktop files).
// Programs are started with an argument list, never through a shell, so no
// argument is ever read as a command. Main thread for RunConsoleCapture (it
// keeps the event loop running while it waits).

#include <QString>
#include <QStringList>

#include <functional>

// Starts ExeName with Arguments, standard output and standard error merged,
// and hands its output to Output in pieces of at most 2400 bytes, each cut at
// a character boundary, until the program has ended and everything is read.
// False (after a message) when the program could not be started.
bool RunConsoleCapture(const QString& ExeName, const QStringList& Arguments,
                       const std::function<void(const QString& Text)>& Output);

// A desktop entry named after the running program that starts it without
// arguments, on the desktop or in the user's applications menu. False (after
// a message) when it could not be written.
bool CreateDesktopShortcut();
bool CreateProgramsMenuShortcut();
// The shared routine: writes Folder/<program>.desktop starting Target with
// Arguments; its comment is Description.
bool CreateShortcut(const QString& Folder, const QStringList& Arguments, const QString& Description,
                    const QString& Target);
// The text of such an entry.
QString DesktopEntryText(const QString& Name, const QString& Target, const QStringList& Arguments,
                         const QString& Description);
