#include "tests/support/PdfText.h"

#include <QProcess>

QString PdfText(const QString& FileName)
{
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), FileName, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
    return QString();
  }
  return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
