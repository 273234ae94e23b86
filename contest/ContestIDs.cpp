#include "contest/ContestIDs.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>

QString ContestIDsFileName(const QString& ProgramFolder)
{
  return QDir(ProgramFolder).filePath(QStringLiteral("DATA/ContestADIF.dat"));
}

bool ReadContestIDs(const QString& FileName, QStringList& IDs)
{
  IDs.clear();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  QString text = DecodeTextFile(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(QLatin1Char('\n'))) {
    text.chop(1);
  }
  if (text.isEmpty()) {
    return true;
  }
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    IDs << line.trimmed();
  }
  return true;
}
