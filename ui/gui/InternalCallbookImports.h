#pragma once
// The internal callbook window's grid menu items that need the windows and
// the callbook code above reference data: "Setup columns" (the grid
// settings dialog, its layout kept in the view settings), "Add all calls
// from Log to internal Callbook" (a log the operator chooses) and "Load from
// *.mdb file" (a table of another database, its columns mapped in the
// import set-up window). Each source row is added to the callbook or
// updates the entry of its call; the wait window shows the counts and can
// stop the run. TProgramInternalCallbook serves them, with the callbook's
// file, to the window. Main thread only.

#include "refdata/gui/InternalCallbookForm.h"

#include <QString>

#include <array>
#include <functional>

class TSqlConnection;

struct TCallBookImportCounts {
  int New = 0;
  int Edited = 0;
};

// Where the seven callbook values (Call, Name, QTH, Via, State, County,
// WWLoc) come from: the database file, its table and one column per value
// (empty: the source has none). With CountyFromState a row's state value is
// split into state and county for its call today, in place of the county
// column.
struct TCallBookSource {
  QString BaseFile;
  QString Table;
  std::array<QString, 7> Columns;
  bool CountyFromState = false;
};

// Called after each row; true stops the run.
using TCallBookImportStep = std::function<bool(const TCallBookImportCounts& Counts)>;

// Adds or updates the callbook's entries from every row of the source, in
// one transaction. False with Error when the source cannot be read or lacks
// the table or a mapped column; the rows before an error stay in the
// callbook.
bool ImportIntoCallBook(TSqlConnection& CallBook, const TCallBookSource& Source, TCallBookImportCounts& Counts,
                        const TCallBookImportStep& Step, QString& Error);

// The source of "Add all calls from Log": the log's own columns.
TCallBookSource LogCallBookSource(const QString& LogFile, const QString& LogTable);

// The callbook window's peer: DATA/CallBook.mdb of the data folder, made
// when missing, its grid's layout in the main form's view settings, and the
// three items.
class TProgramInternalCallbook : public TInternalCallbookPeer {
public:
  QString File() const override;
  bool Create(const QString& FileName) override;
  void RestoreColumns(QTableView& Grid) override;
  void SetupColumns(QTableView& Grid) override;
  void AddCallsFromLog(QWidget* Parent, TSqlConnection& Callbook) override;
  void LoadFromDatabaseFile(QWidget* Parent, TSqlConnection& Callbook) override;
};
