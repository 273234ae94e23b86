#pragma once
// Delimited-text export and import of engine tables for the list windows'
// text commands. It belongs to the file layer but sits here, beside the
// engine it reads and writes, because the utilities layer is below the table
// engine. Values are quoted as RFC 4180 asks and numbers use "." in files,
// so what is exported imports back unchanged. Main thread (the table's).

#include <QChar>
#include <QString>

class TVolgaDataset;

// One line per record (after a header of field names when WithHeader),
// values joined by Delimiter, lines by CR LF. Dates and times by the given
// patterns, else as day serials; Booleans "-1"/"0"; nulls empty. The file is
// written whole, in the 8-bit code page, only when every record was read;
// false when it could not be written (the error box was shown).
bool ExportTableToText(TVolgaDataset& Table, const QString& FileName, QChar Delimiter, bool WithHeader,
                       const QString& DatePattern, const QString& TimePattern);

// Appends one record per line. With HasHeader the first line names the field
// of each column, else columns go to the fields in order. Dates and times by
// the patterns when given; a number in a date, time or Boolean column is a
// day serial or a truth value. False when the file cannot be read (the error
// box was shown); a value a field refuses raises after the record is dropped.
bool ImportTableFromText(TVolgaDataset& Table, const QString& FileName, QChar Delimiter, bool HasHeader,
                         const QString& DatePattern, const QString& TimePattern);
