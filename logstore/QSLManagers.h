#pragma once
// The QSL-manager table of the user database (QSLManagers): the look-up of
// a DX call's manager at a QSO date, the merge step that every import goes
// through (one row per DX call and manager, widened to cover each period),
// the weekly published list, tables of another database, text files by a
// line mask, and the table written out as text. Main thread only; the
// windows stay out (questions go through callbacks).

#include "platform/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

// Adds the Info column when the table lacks it.
void EnsureQSLManagerInfoColumn(TSqlConnection& UserDataBase);
// The rows of one DX call in order of ToDate (":DXCall").
TSqlStatement CreateQSLManagerDataSet(TSqlConnection& UserDataBase);
// The KeyField of the manager row for DXCall at Date (whole day number), or
// -1 with an empty Manager.
qint64 FindQSLManagerForCall(TSqlStatement& DataSet, const QString& DXCall, QString& Manager, double Date);
// The latest ToDate of the table, 0 when empty.
double LastQSLManagerDate(TSqlConnection& UserDataBase);

struct TManagerImportCounts {
  int Added = 0;
  int Updated = 0;
};

// The merge step of every import, with its statements prepared once.
class TQSLManagerMerge {
public:
  explicit TQSLManagerMerge(TSqlConnection& UserDataBase);
  // Nothing for an empty DXCall or Manager. A new pair is inserted; an
  // existing one (its latest row) is widened to the later ToDate and the
  // earlier FromDate, Info set when given.
  void AddOrMergeManager(const QString& DXCall, const QString& Manager, TManagerImportCounts& Counts, double ToDate,
                         double FromDate, const QString& Info);

private:
  TSqlStatement FFind;
  TSqlStatement FInsert;
  TSqlStatement FUpdate;
};

// A progress step of an import; true when the operator broke off.
using TManagerImportStep = std::function<bool(const TManagerImportCounts& Counts)>;

// ---- The weekly list ----------------------------------------------------------

// A date line's text (trimmed; 8 characters get a "0" in front) as a day
// number: DD-MMM-YY, year 96..99 in 1900s, else 2000s. False when it does not
// read as a date.
bool ParseWeeklyListDate(const QString& Text, double& Date);
// The period after a "WEEKEND" line: Friday to Sunday of the week of From.
void WeekendPeriod(double& FromDate, double& ToDate);
// The pairs of a list line (up to three DX call and manager pairs in fixed
// columns); pairs with an empty part are left out.
QList<QPair<QString, QString>> WeeklyListPairs(const QString& Line);
// Asks for a date line shorter than 8 characters to be corrected (LastDate:
// the period so far); false when the operator cancelled.
using TCorrectDate = std::function<bool(QString& Text, double LastDate)>;
// Imports the list file in one transaction. False with Error on a file that
// cannot be read or a date that does not convert; the rows merged before it
// stay.
bool ImportWeeklyList(TSqlConnection& UserDataBase, const QString& FileName, TManagerImportCounts& Counts,
                      const TCorrectDate& CorrectDate, const TManagerImportStep& Step, QString& Error);

// ---- Text files by a line mask ---------------------------------------------

// A line mask of "<Name>" fields between literal text ("<DXCall>;<Manager>;").
class TManagerTextMask {
public:
  // Builds the placeholder mask ("%s;%s;") and the field names in order.
  void SetMask(const QString& Mask);
  QString FormatTXT() const { return FFormatTXT; }
  QStringList FieldNames() const { return FFieldNames; }
  // Scans Line; false when it does not match the mask.
  bool Scan(const QString& Line);
  // The value last read for a field name; empty for a name not in the mask.
  QString GetValueFromFieldTxt(const QString& FieldTxt) const;
  // Reads one line: DX call, manager, info and the period (dates by their
  // patterns; today when the mask has no such field; a start after the end
  // becomes the end).
  void GetDataFromStr(const QString& S, QString& DXCall, double& ToDate, double& FromDate, QString& Info,
                      QString& Manager, const QString& FromFormat, const QString& ToFormat);

private:
  QString FFormatTXT;
  QStringList FFieldNames;
  QStringList FValues;
};

// Imports a text file line by line through Mask.
bool ImportManagersFromText(TSqlConnection& UserDataBase, const QString& FileName, TManagerTextMask& Mask,
                            const QString& FromFormat, const QString& ToFormat, TManagerImportCounts& Counts,
                            const TManagerImportStep& Step, QString& Error);

// ---- A table of another database -------------------------------------------

// The chosen columns of the source table; Info may be empty.
struct TManagerTableColumns {
  QString DXCall, Manager, FromDate, FromFormat, ToDate, ToFormat, Info;
};
// The table names of a database file, or an empty list when it does not
// open.
QStringList DatabaseTableNames(const QString& BaseFile);
// The column names of Table in BaseFile; empty when the table is not there.
QStringList DatabaseColumnNames(const QString& BaseFile, const QString& Table);
// Imports every row of Table of BaseFile. The table and column names must
// be names of that database (they are checked and quoted). False with Error
// on any failure; the rows merged before it stay.
bool ImportManagersFromTable(TSqlConnection& UserDataBase, const QString& BaseFile, const QString& Table,
                             const TManagerTableColumns& Columns, TManagerImportCounts& Counts,
                             const TManagerImportStep& Step, QString& Error);

// ---- Writing out ---------------------------------------------------------------

// DXCall,Manager,From,To[,Info] with the dates in DateFormat.
QString ManagerTextLine(const QString& DXCall, const QString& Manager, double FromDate, double ToDate,
                        const QString& Info, const QString& DateFormat);
// Every row by DXCall and FromDate; Count gets the rows written.
bool SaveManagersToText(TSqlConnection& UserDataBase, const QString& FileName, const QString& DateFormat, int& Count,
                        const std::function<bool(int Count)>& Step);
void ClearManagers(TSqlConnection& UserDataBase);
