#pragma once
// The spot files in the data folder's Temp/ folder, through which the spot
// server hands spots and cluster text to the main program, and their locking
// protocol: every write and every read-and-delete of any of the five files
// happens while holding the spot-file mutex, a named mutex both programs open
// by the spot server's channel name. Writers append whole records; a reader
// takes the whole file and deletes it, so no record is read twice or lost.
// Any thread; the mutex is re-entrant for the thread that holds it.

#include "spots/Spot.h"

#include "platform/NamedMutex.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Temp/SpotsDataList.qz: the spots that passed the spot server's filters,
// and local spots.
QString SpotsDataListFile(const QString& DataFolder);
// Temp/MyCallSpotsDataList.qz: the spots of the station's own call.
QString MyCallSpotsDataListFile(const QString& DataFolder);
// Temp/Telnet<n>Str.tmp: the text of telnet connection n with the spot
// server's status lines.
QString TelnetTextFile(const QString& DataFolder, int Connection);
// All five, the two record files first.
QStringList SpotFiles(const QString& DataFolder);

// The spot server's program file in the program folder.
QString SpotServerExecutable(const QString& ProgramFolder);
// The spot-file mutex of the spot server at SpotServerPath: its channel name
// followed by ".Mutex", as a global mutex. Null with the cause in Error when
// it cannot be made.
std::unique_ptr<TNamedMutex> OpenSpotFileMutex(const QString& SpotServerPath, QString* Error = nullptr);

// One hold of the spot-file mutex for a scope.
class TSpotFileLock {
public:
  // Waits up to TimeoutMs (WaitInfinite: no limit).
  TSpotFileLock(TNamedMutex& Mutex, qint64 TimeoutMs);
  ~TSpotFileLock();
  TSpotFileLock(const TSpotFileLock&) = delete;
  TSpotFileLock& operator=(const TSpotFileLock&) = delete;
  bool Held() const { return FHeld; }

private:
  TNamedMutex& FMutex;
  bool FHeld;
};

// The caller holds the spot-file mutex for the three below.

// Appends Bytes at the end of the file, creating it when missing. A failure
// is shown through MSG and returns false.
bool AppendToSpotFileLocked(const QString& FileName, const QByteArray& Bytes);
// Every whole record of the file in file order, then deletes the file; bytes
// of a trailing partial record vanish with it. A missing file gives none.
std::vector<TSpot> ReadAndDeleteSpotFile(const QString& FileName);
// Deletes those of the five files that exist.
void DeleteSpotFiles(const QString& DataFolder);
