#pragma once
// The system folder where programs of another platform and the log exchange
// small INI files (TrueTTY, CwType and CwGet read and write theirs there).
// This system has no such folder: the default answers with the reason, so
// a link that needs it says so and exchanges nothing. Tests and an operator
// who runs those programs elsewhere can name a folder. Main thread.

#include <QString>

#include <functional>

// The folder, or empty with Error set when there is none.
QString WindowsFolder(QString& Error);

using TWindowsFolderSource = std::function<QString(QString& Error)>;
// Starts with the system's source, which has no folder.
TWindowsFolderSource& WindowsFolderSource();
