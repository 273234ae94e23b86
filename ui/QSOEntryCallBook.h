#pragma once
// The internal callbook as the QSO entry writes it: DATA/CallBook.mdb of the
// data folder, table Calls (Key, Call, Name, QTH, Via, State, County, WWLoc),
// made when missing. Alt+Enter, the button "Add call data to internal
// Callbook" and a save with "Save call data to internal Callbook when save"
// store the entry's call here; the look-up thread reads it back. Main thread;
// values are always bound, never put into SQL text.

#include <QString>

class TSqlConnection;

// One call's data; empty texts are "not known".
struct TCallBookEntry {
  QString Call;
  QString Name;
  QString QTH;
  QString Via;
  QString State;
  QString County;
  QString WWLoc;
};

// DATA/CallBook.mdb of the data folder.
QString CallBookFileName(const QString& DataFolder);

// Makes the database file and its table Calls when either is missing. False
// (after a message) when the file cannot be made.
bool CreateCallBookDatabase(const QString& FileName);

// A new call gets a row with all values; a known call gets the values that
// are not empty, the others stay. Each value is cut to its column's size.
// An empty call changes nothing. TSqlError passes to the caller.
enum TCallBookChange { cbcNone, cbcNew, cbcEdit };
TCallBookChange AddOrUpdateCallbookEntry(TSqlConnection& CallBook, const TCallBookEntry& Entry);

// Stores Entry in the data folder's callbook, making it when missing, as
// one transaction. False (after a message) when it could not be written.
bool StoreCallDataInCallBook(const QString& DataFolder, const TCallBookEntry& Entry);
