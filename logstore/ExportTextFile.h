#pragma once
// What the text exports (Cabrillo, EDI, text columns, QSL request) share: a
// file written whole or not at all (a temporary file beside the target that
// replaces it on Commit), its lines in the 8-bit code page with CR LF, and
// the log row's fields by name. Main thread only.

#include "platform/SqliteDatabase.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>

class TExportTextFile {
public:
  explicit TExportTextFile(const QString& FileName);

  QString FileName() const { return FFile.fileName(); }
  // False after "Can not create file:" with the caption "Error create file!".
  bool Open();
  void Write(const QByteArray& Bytes) { FFile.write(Bytes); }
  // Line and CR LF, 8-bit.
  void WriteLine(const QString& Line);
  // Puts the written file in place; false when it could not be written.
  bool Commit() { return FFile.commit(); }
  // Commit, with "Error write to file: " when it fails.
  bool CommitOrReport();

private:
  QSaveFile FFile;
};

// The shown message of a file that could not be created.
void ReportCannotCreateFile(const QString& FileName);

// A log row's fields by name (the columns of the log select are the log
// fields in field order).
QString RowText(const TSqlStatement& Row, const char* Field);
double RowDouble(const TSqlStatement& Row, const char* Field);
// DateQSO plus the fraction of TimeQSO, rounded to the minute.
QDateTime QSOMoment(const TSqlStatement& Row);
// Text padded on the right with blanks to at least Width characters.
QString PadRight(const QString& Text, int Width);
