#include "tests/support/TestData.h"

#include <QFile>

#include <gtest/gtest.h>

QString TestDataFile(const QString& Name)
{
  return QStringLiteral(ZELQO_SOURCE_DIR "/tests/data/") + Name;
}

std::vector<QStringList> ReadTestTable(const QString& Name)
{
  QFile file(TestDataFile(Name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
  std::vector<QStringList> rows;
  bool header = true;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    if (line.endsWith(u'\n')) {
      line.chop(1);
    }
    if (line.startsWith(u'#') || line.trimmed().isEmpty()) {
      continue;
    }
    if (header) {
      header = false;
      continue;
    }
    rows.push_back(line.split(u'\t'));
  }
  return rows;
}
