#pragma once
// The database tables the settings dialog edits in grids: the band plan and
// mode tables of the log, the sub-modes, mode conversions and RDA list of the
// user database and the IOTA list of the reference database.
// `TSqlTableEditModel` holds a copy of one table, read whole, and writes every
// changed cell, added row and deleted row to the table at once, whichever
// button later closes the dialog. Main thread only.

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TSqlConnection;

class TSqlTableEditModel : public QAbstractTableModel {
public:
  // Columns: the table's columns shown, in order; OrderBy: the sort of the
  // read ("BandName, LowFreq"), empty for the table's own order.
  TSqlTableEditModel(TSqlConnection& Database, const QString& Table, const QStringList& Columns, const QString& OrderBy,
                     QObject* Parent = nullptr);

  // Columns holding 0/1 shown as check boxes ("Visible").
  void SetBooleanColumns(const QStringList& Columns);
  // A column holding a colour value, shown as the colour ("Color").
  void SetColorColumn(const QString& Column);

  // Reads the table again; false, with the message shown, when it cannot.
  bool Load();
  // Called after every write that reached the table.
  std::function<void()> Posted;

  QString Table() const { return FTable; }
  QStringList Columns() const { return FColumns; }
  int ColumnIndex(const QString& Column) const { return FColumns.indexOf(Column); }
  QVariant Value(int Row, const QString& Column) const;
  // Writes one cell; false, with the message shown and the copy unchanged,
  // when the table refuses it.
  bool SetValue(int Row, const QString& Column, const QVariant& Value);
  // Appends a row holding Values by column name (the rest empty); its row
  // number, -1 when the table refused it.
  int AppendRow(const QVariantMap& Values = {});
  bool DeleteRow(int Row);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

  // Runs Work as one transaction with the grid's updates held back until it
  // ends: a failure rolls every write of Work back and reads the table again.
  bool InOneTransaction(const std::function<void()>& Work);

private:
  void Execute(const QString& Sql, const QVariantList& Values);
  bool Write(const std::function<void()>& Work);

  TSqlConnection& FDatabase;
  QString FTable;
  QStringList FColumns;
  QString FOrderBy;
  QSet<int> FBooleanColumns;
  int FColorColumn = -1;
  std::vector<qint64> FRowIds;
  std::vector<QVariantList> FRows;
  int FTransactionDepth = 0;
};

// Merges the downloaded RDA list (one "call=reference" a line) into the RDA
// table: each line is split at its first "=", both halves trimmed; a row whose
// call is exactly that call (letter case counts) gets the reference, any
// other call is added. A line without "=" stands for an empty call with the
// whole line as reference; blank lines are passed over. One transaction.
bool MergeRDAList(TSqlTableEditModel& Model, const QString& Text);
