#pragma once
// The log-database file type on the desktop: a MIME type for "*.<ext>" in
// the user's shared MIME database and an application entry that opens such
// a file with this program (the file as its argument). The MIME database
// is rebuilt with update-mime-database, started with an argument list,
// never through a shell. Main thread.

#include <QString>

// The MIME type name of the extension ("application/x-zelqo-qzd2").
QString FileTypeMimeName(const QString& Extension);
// Writes both files under DataHome (the XDG data home) and rebuilds the
// database; false when a file could not be written or the database not
// rebuilt.
bool RegisterFileType(const QString& Extension, const QString& ProgramPath, const QString& DataHome);
