#include "logstore/ExportTextFile.h"

#include "Utils/MessageBox.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"

#include <cmath>

TExportTextFile::TExportTextFile(const QString& FileName) : FFile(FileName) {}

bool TExportTextFile::Open()
{
  if (FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return true;
  }
  ReportCannotCreateFile(FFile.fileName());
  return false;
}

void TExportTextFile::WriteLine(const QString& Line)
{
  FFile.write(EncodeText8(Line) + "\r\n");
}

bool TExportTextFile::CommitOrReport()
{
  if (Commit()) {
    return true;
  }
  MSG(QStringLiteral("Error write to file: ") + FFile.fileName(), QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}

void ReportCannotCreateFile(const QString& FileName)
{
  MSG(QStringLiteral("Can not create file:\r\n") + FileName, QStringLiteral("Error create file!"), mbOK | mbIconError);
}

QString RowText(const TSqlStatement& Row, const char* Field)
{
  const int index = GetFieldTagIndex(QLatin1String(Field));
  return index < 0 || Row.IsNull(index) ? QString() : Row.ColumnText(index);
}

double RowDouble(const TSqlStatement& Row, const char* Field)
{
  const int index = GetFieldTagIndex(QLatin1String(Field));
  return index < 0 ? 0 : Row.ColumnDouble(index);
}

QDateTime QSOMoment(const TSqlStatement& Row)
{
  const double date = std::floor(RowDouble(Row, "DateQSO"));
  const double time = RowDouble(Row, "TimeQSO");
  // Whole minutes, so that a stored 14:31:59.9999 is 14:32.
  const qint64 minutes = std::llround((time - std::floor(time)) * 1440);
  QDateTime moment(SerialToDate(date), QTime(0, 0), Qt::UTC);
  return moment.addSecs(minutes * 60);
}

QString PadRight(const QString& Text, int Width)
{
  return Text.leftJustified(Width, u' ');
}
