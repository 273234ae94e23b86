#pragma once
// The export of QSOs of the active log: the choice of the export dialog
// (selected QSOs, a date range, operators, the log's filter) as one query
// with bound values, the walk over its rows with the wait window's steps and
// break, and the ADIF file written from such a query or from the log view.
// Main thread only (the log connection's thread).

#include "logstore/ADIFWriter.h"
#include "logstore/LogFilterSort.h"
#include "platform/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;

// Writes the row the query stands on.
using TExportPoc = std::function<void(const TSqlStatement& Row)>;

// What the export dialog chose.
struct TExportChoice {
  bool SelectedOnly = false;
  bool UseTimeStamp = false;
  double FromDate = 0;  // whole day numbers
  double ToDate = 0;
  bool AllOperators = true;
  QStringList Operators;
  bool UseLogFilter = false;
};

// The choice as the condition of an export query: its parts joined by
// " AND " (the log's main filter first when used), every value a parameter.
TFilterData ExportCondition(const TLogDataModule& Module, const TExportChoice& Choice);

// An export query over the active log: the log's select, a condition with
// its parameters, the current sort. Sql is "SELECT " + the log's fields and
// ADIFExtra + From; RowCount and the select of other columns go by From.
struct TExportQuery {
  QString Sql;
  TLogFilter Filter;
  // What follows the select list in Sql: the log table, the condition, the
  // sort.
  QString From;
  // The statement with every value bound, and the number of rows it gives.
  TSqlStatement Prepare(TLogDataModule& Module) const;
  int RowCount(TLogDataModule& Module) const;
  // The same rows with the select list Columns instead of the log's fields.
  TSqlStatement Prepare(TLogDataModule& Module, const QString& Columns) const;
};
TExportQuery ExportQuery(TLogDataModule& Module, const TExportChoice& Choice);
// The log view with a condition of the program's own (may be empty).
TExportQuery LogViewQuery(TLogDataModule& Module, const QString& Condition);

// Walks the rows of Query: BeforeFirst once, then RowWriter per row with a
// step of the wait window (Module's questions), which the operator may
// break off. Finish, when given, puts the written rows in place (flushes the
// file) before anything is reported; false from it is a failed export. With
// ShowMessages, and while the program runs, the totals are shown at the end.
bool ExportRows(TLogDataModule& Module, const QString& FileName, TSqlStatement& Query, int Total,
                const TExportPoc& RowWriter, bool ShowMessages, const TExportPoc& BeforeFirst = TExportPoc(),
                const std::function<bool()>& Finish = {});

// Writes the rows of Query as an ADIF file for ExportType. An eQSL upload
// starts with the login line and is readable by its owner only. False when
// the file could not be created, the eQSL login is missing or the operator
// broke off.
bool ExportLogToADIF(TLogDataModule& Module, const QString& FileName, const TExportQuery& Query, bool ShowMessages,
                     TADIFExportType ExportType);
// The log view with Condition (may be empty) as ADIF: the print queue and
// the ADIF backup at shutdown.
bool ExportLogViewToADIF(TLogDataModule& Module, const QString& FileName, const QString& Condition, bool ShowMessages,
                         TADIFExportType ExportType);
