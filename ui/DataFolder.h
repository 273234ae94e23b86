#pragma once
// The data folder of the main program: where it lies (the D switch, the
// program folder, or the per-user folder when the program folder is not
// writable), the folder layout start-up creates in it, and the moves that
// bring settings files of older layouts into place. Called by the main
// form's start-up on the main thread. Only the files named here are moved,
// so a data folder pointed at any folder loses nothing else.

#include "Utils/FileUtils.h"

#include <QString>

// ChooseDataFolder and PerUserDataFolder are in Utils/FileUtils.h: the
// companion programs choose their data folder the same way.

// Creates the data folder layout and, on a first run (no INI/zelqo.ini),
// moves the main settings files of the oldest layout into INI/ and copies
// the shipped settings and data files of the program folder; the map
// pictures of Maps/ are copied whenever missing. False when a folder cannot
// be created.
bool PrepareDataFolder(const QString& DataFolder, const QString& ProgramFolder);

// Moves the radio, view, program-list and spot-server settings files of
// older layouts to their folders under INI/.
void MoveOlderLayoutFiles(const QString& DataFolder);
