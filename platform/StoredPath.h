#pragma once
// Paths read from settings and stored files may come from the old platform:
// "\" separators and a drive letter. These helpers turn them into native
// paths, and keep names that users type (views, profiles, logs, contests)
// inside their folder. Stateless; any thread.

#include <QString>

// A stored path as a native path. "\" becomes "/". A relative path is taken
// relative to BaseFolder (the program or data folder, as the caller's data
// says). A path with a drive letter ("C:\Zelqo\Log\a.qzd2") names a place on
// another system: its folders after the drive are kept, below BaseFolder's
// root ("/Zelqo/Log/a.qzd2"). An empty path stays empty.
QString NativeStoredPath(const QString& StoredPath, const QString& BaseFolder);

// True when Name can be one file or folder name inside a folder: not empty,
// not "." or "..", no "/" or "\", no character below 32 and no ":".
bool IsFileSafeName(const QString& Name);

// Name made file-safe: every unsafe character becomes "_"; an empty name,
// "." and ".." become "_".
QString MakeFileSafeName(const QString& Name);

// Folder + "/" + Name when Name is file-safe; empty otherwise, so a typed
// name can never leave its folder.
QString SafeChildPath(const QString& Folder, const QString& Name);

// Folder with exactly one trailing "/".
QString IncludeTrailingSlash(const QString& Folder);
