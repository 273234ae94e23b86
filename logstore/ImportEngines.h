#pragma once
// The import engines behind the import window: the import types and their
// settings, the readers of Cabrillo QSO lines, column-template text files and
// .xlsx sheets into a record, and the run of one import from
// its start (counters, error file, duplicate and new-items queries) through
// the record handler to its end (one commit, the result). The run works on a
// thread of its own over its own connection to the log; windows stay out: it
// reports to the main thread through the TImportProgress it is given.
// Started on the main thread.

#include "logstore/CabrilloFormat.h"
#include "logstore/ImportMerge.h"
#include "logstore/NewItemsCheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

class TQZIniFile;

// "ADIF", "Cabrillo", "Excel", "Text", "SynchLoTW", ... (file names).
QString ImportTypeName(TImportType Type);
// The settings section of a type: "ConvertFrom", "ConvertFromLoTW", ...
QString ImportSetupSection(TImportType Type);
// The import error file of a type in DataFolder; empty for Cabrillo, Excel
// and text. The ADIF import's file gathers the bad records of every import,
// each import's under a heading line; a synchronisation's lists those of
// its last download.
QString ImportErrorFileName(const QString& DataFolder, TImportType Type);
// The duplicates file of a file import (types 0-3) started at Started: an
// ADIF file beside the error file that holds every record the import kept
// out as a duplicate, whole, so it can be read again; empty for a
// synchronisation.
QString ImportDupesFileName(const QString& DataFolder, TImportType Type, const QDateTime& Started);

// The options of the import window as the settings keep them.
struct TImportSetup {
  TNewItemsBoxes CheckNew{};
  bool DoubleCheck = false;
  bool SetStationCallsign = false;
  bool SetOperator = false;
  QString StationCallsign;
  QString Operator;
  bool InsertProfile = false;
  bool IgnoreDXCC = true;
  bool AddInfoForDupeQSO = true;
  bool AddNonExistentQSO = false;
};
// Reads the type's keys; OwnCall and OwnOperator are the defaults of the
// two edits. A synchronisation never checks dupes nor inserts profile data.
TImportSetup LoadImportSetup(const TQZIniFile* Settings, TImportType Type, const QString& OwnCall,
                             const QString& OwnOperator);
void SaveImportSetup(TQZIniFile& Settings, TImportType Type, const TImportSetup& Setup);

// ---- Readers of one line or row into the line record

// The record the readers below fill: the calling thread's own, which an
// import hands on to the merge.
TADIFRecord& LineRecord();

// What a line of a Cabrillo file is to the import.
enum TCabrilloLineKind { clOther, clQSO, clBadQSO };
// A Cabrillo "QSO:" line: frequency (kHz or a band designator), mode, date,
// time, own call, then the sent exchange, the call and the received exchange
// as Layout (the log's contest) reads them. clOther for any other line,
// clBadQSO for a QSO line that does not read; both leave the slots empty.
TCabrilloLineKind ParseCabrilloLine(const QByteArray& Line, const TCabrilloLayout& Layout = {});

// The columns of a text template: for each of the letters the first and
// last character position (from 1; 0 when not in the template).
struct TTextTemplate {
  struct TColumn {
    int First = 0;
    int Last = 0;
  };
  std::array<TColumn, 128> Columns{};
  const TColumn& Of(char Letter) const { return Columns[static_cast<unsigned char>(Letter) & 0x7F]; }
};
TTextTemplate ParseTextTemplate(const QString& Line);

// A day, month or year of a text line that is not a number.
class ETextImportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// Fills the slots from one data line; ETextImportError for a bad date part.
void ParseTextLine(const TTextTemplate& Template, const QString& Line);

// A frequency in MHz as the slot holds it: rounded to 4 decimals, ".".
QByteArray FreqSlotText(double MHz);

// One mapping of the Excel column map: a log field and its 1-based column.
struct TConvertFromExcelFields {
  QString FieldName;
  int Column = 0;
};
using TExcelColumnMap = std::vector<TConvertFromExcelFields>;
// The map file: field name ";" column a line; lines without a column or
// with an empty name are skipped.
TExcelColumnMap ReadExcelColumnMap(const QString& FileName);
bool WriteExcelColumnMap(const QString& FileName, const TExcelColumnMap& Map);

// ---- One import

struct TImportRunOptions {
  TImportType Type = importADIF;
  TImportSetup Setup;
  QString SetContestName;
  // Day numbers of the accepted range; 0 when there is none.
  qint32 SetDateFrom = 0;
  qint32 SetDateTo = 0;
};

struct TImportRunResult {
  TImportCounters Counters;
  // False when the file could not be read (its message has been shown).
  bool FileRead = true;
  // A line or a row stopped the import (its message has been shown).
  bool Stopped = false;
  // The file ends inside its last record, which was not imported.
  bool LastRecordCut = false;
  // Duplicates were looked for ("Check dupes").
  bool DupeCheck = false;
  // The files this import wrote its bad records and its duplicates to;
  // empty when it wrote none.
  QString ErrorFile;
  QString DupesFile;
  // The new-items findings (empty when no box was checked).
  std::vector<TNewAreaRow> NewItems;
};
// The import went wrong somewhere: a file not read, a line that stopped
// it, bad records.
bool ImportHadErrors(const TImportRunResult& Result);

// Runs the engine of Options.Type on FileName into the active log of Module
// as one transaction, committed at its end (also after an abort and after a
// bad line of a text file, which is reported with its number). The engine
// runs on a thread of its own with its own connection to the log's database
// while this thread keeps its events going (Progress, the window, QSOs that
// other programs send, which wait for the import's end through
// LogWriteQueue); the call returns when the import has ended. Messages for
// files that cannot be read are shown here; the summary is left to the
// caller (ImportResultText). An error that stops the import (the log refused
// its commit) is thrown here, with nothing of it stored.
TImportRunResult RunImport(TLogDataModule& Module, const QString& FileName, const TImportRunOptions& Options,
                           const TImportProgress& Progress, const TExcelColumnMap& ExcelMap = {});

// "Dupe check off" while duplicates are not looked for, else empty: shown
// beside the dupe count.
QString DupeCheckText(bool DupeCheck);
// The summary of an import: "Total records : n" CR LF ... "Add records   : n",
// then whether the last record was cut off and the files written.
QString ImportResultText(const TImportRunResult& Result);
