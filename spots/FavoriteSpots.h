#pragma once
// The favourite spots of the spot machine: a table of the system's table
// engine (Call, Freq in Hz, Mode, Band, Visible) kept in DATA/FavoriteSpots.qz
// of the data folder, shown by the cluster window. A damaged file is moved
// aside (".bad") with a message and the table starts empty, so the
// operator's list is never silently thrown away. Main thread.

#include <QString>

class TVolgaTable;

QString FavoriteSpotsFile(const QString& DataFolder);
// Gives Table the favourites' fields and opens it empty.
void OpenEmptyFavoriteSpots(TVolgaTable& Table);
// Loads the file when it exists, else opens the table empty.
void LoadFavoriteSpots(TVolgaTable& Table, const QString& DataFolder);
// Writes the table to the file; false (with a message) when that failed.
bool SaveFavoriteSpots(TVolgaTable& Table, const QString& DataFolder);
