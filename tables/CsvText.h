#pragma once
// Delimited text in the RFC 4180 form, shared by the engine's text exports
// and imports: a value holding the delimiter, a double quote or a line break
// is put in double quotes with inner quotes doubled, and the reader honours
// exactly that, so what is written reads back unchanged. Stateless; any thread.

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

// Value, quoted when Always or when it needs it.
QString CsvQuote(const QString& Value, QChar Delimiter, bool Always);
// The quoted values joined by Delimiter and ended by CR LF.
QString CsvLine(const QStringList& Values, QChar Delimiter, bool Always);
// Splits a whole text into records of values. A quoted value may hold the
// delimiter, doubled quotes and line breaks; CR LF, LF and CR end a record
// outside quotes. An empty line is a record with one empty value; the line
// break after the last record does not start another.
std::vector<QStringList> ParseCsvText(const QString& Text, QChar Delimiter);
