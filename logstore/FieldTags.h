#pragma once
// The log field model: the one program-wide table of the 100 log fields
// (`TFieldTag`), each a column of every log table with its type and size, its
// insert parameter, its field in the main log dataset and its ADIF names,
// and flags. Log tables, the grid, ADIF, import, upload and the plug-in field
// callbacks all go through it. Filled once when the log data module is
// created, ADIF names re-read from INI/ADIF.ini after the settings dialog
// saves; read-only otherwise, so readers on any thread may share it.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>

class TLogField;

// Dataset field types of log columns.
enum TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftDate, ftTime, ftMemo };

inline constexpr int FieldTagCount = 100;

// One log field.
struct TFieldTag {
  // Column name, dataset field name and insert parameter name (":" + name).
  QString FieldName;
  TFieldType DataType = ftUnknown;
  // Characters of an ftString column, else 0.
  qint32 Size = 0;
  // The value bound to this field's parameter of the active log's insert
  // command (SetFieldTagParams); not owned, null until a log is active.
  QVariant* Param = nullptr;
  // This column's field in the main log dataset; not owned.
  TLogField* DataBaseField = nullptr;
  // ADIF tag read into / written from this column, upper case.
  QByteArray FromADIFName;
  QByteArray ToADIFName;
  bool ExportToADIFFile = false;
  bool SendToServers = false;
  // Names and flags can be overridden from INI/ADIF.ini.
  bool ADIFVisible = false;
};

// One log row by field index: the values a log query row, the insert
// command or a dataset's current record hold. Null is an invalid QVariant;
// texts are QString, integers int, Booleans bool, floats, dates and times
// double (dates and times as day serials).
using TLogRecord = std::array<QVariant, FieldTagCount>;

// The one column of every log table beyond the 100 fields: the ADIF text of
// a QSO's fields that the log's columns cannot hold as the file wrote them,
// so an import loses no byte. It holds each such field as it stood in the
// file ("<NAME:length[:type]>value", nothing between them, in the order
// read): the fields no column reads (APP_ and contest fields, user-defined
// fields, the services' QSL dates, COMMENT, which also fills an empty NOTES)
// and the fields whose column keeps less than the text: TIME_ON and TIME_OFF
// with seconds, QSL status letters other than Y, DISTANCE with decimals, a
// DXCC number the country tables do not give back, MY_CNTY (written back
// only while the own country is known), a text longer than its column. NULL
// when there are none. The columns keep their own values too; the export
// writes these fields verbatim after the record's own and leaves out each
// column whose ADIF name is among them, unless the column was edited since.
// Older logs gain the column by ADD COLUMN when opened.
inline constexpr const char* ADIFExtraColumn = "ADIFExtra";

// The table, indexes 0..99. Index 0 is the counter key, which every loop
// over the fields of a QSO skips.
extern std::array<TFieldTag, FieldTagCount> FieldTags;

// "SELECT " + the 100 field names joined by "," + " FROM %LOGNAME%"; the
// active log puts its table name in place of %LOGNAME%.
extern QString FieldTagsSelectTemplate;

// Fills the table, applies the ADIF overrides of DataFolder's INI/ADIF.ini
// and builds the select template.
void InitFieldTags(const QString& DataFolder);
// Re-reads the overrides of INI/ADIF.ini (a missing file reads as empty).
void LoadFieldTagADIFNames(const QString& DataFolder);

int GetFieldTagCount();
// Index must lie in 0..99.
QString GetFieldTagName(int Index);
// Exact, case-sensitive; -1 when no field has that name.
int GetFieldTagIndex(const QString& Name);

// The Boolean log field that marks a QSO whose country data were set by hand
// or by an import, not derived from its call.
inline constexpr const char* CountryByHandField = "Spec";
TFieldType GetFieldTagDataType(const QString& Name);
qint32 GetFieldTagSize(const QString& Name);
// KeyField, BandType and Color: the grid never shows them.
bool IsHiddenLogField(const QString& Name);

// Points each field's Param at its slot of Values, the values of the active
// log's insert command (by field index).
void SetFieldTagParams(TLogRecord& Values);
// For 1..99: empty text for ftString, false for ftBoolean, null otherwise.
void ResetInsertParameters();
// The same defaults into Values, without the fields' Param (any thread).
void ResetInsertValues(TLogRecord& Values);

// The field index an old QSO-entry line code stands for, 0 for other codes.
int LegacyEntryCodeToFieldIndex(int Code);

// The column's SQLite type in CREATE TABLE and ADD COLUMN: the counter key
// "INTEGER PRIMARY KEY AUTOINCREMENT", text "TEXT" (call-sign columns with
// "COLLATE NOCASE"), Booleans "INTEGER NOT NULL DEFAULT 0", integers
// "INTEGER", floats, dates and times "REAL" (day serials). The caller quotes
// the name and cuts over-long text to Size.
QString GetFieldTagSQLType(int Index);
