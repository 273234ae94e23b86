// The award results export on a small fixture table: the CSV's header, rows
// and totals (a value holding the separator quoted), the .xlsx read back with
// the same values, and a break that leaves the old file in place.

#include "contest/AwardExport.h"

#include "platform/XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two references over two bands and two modes; cells are "sent/received" sums.
TAwardExport FixtureExport()
{
  TCrosstab byBands{{"Country"}, {"40M", "20M"}, {{"DL"}, {"K;W"}}, {{"1/1", "0/0"}, {"", "1/0"}}};
  TCrosstab byModes{{"Country"}, {"CW", "SSB"}, {{"DL"}, {"K;W"}}, {{"1/1", ""}, {"", "1/0"}}};
  return BuildAwardExport(byBands, byModes, false, TQSLChoice{});
}

QByteArray ReadAll(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AwardExportTest, CsvHasHeaderRowsAndTotals)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("award.csv"));
  QString error;
  ASSERT_TRUE(WriteAwardCsv(file, FixtureExport(), nullptr, error)) << error.toStdString();
  EXPECT_EQ(ReadAll(file), QByteArray("Country;40M;20M;Country;CW;SSB;\r\n"
                                      "DL;Cfm;Wkd;DL;Cfm;;\r\n"
                                      "\"K;W\";;Snt;\"K;W\";;Snt;\r\n"
                                      "1/2;1/1;0/2;1/1;0/1;\r\n"));
}

TEST(AwardExportTest, BreakLeavesTheOldFile)
{
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("award.csv"));
  const QString xlsx = dir.filePath(QStringLiteral("award.xlsx"));
  for (const QString& file : {csv, xlsx}) {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  const TAwardExportProgress breakOff = [](int, int) { return false; };
  QString error;
  EXPECT_FALSE(WriteAwardCsv(csv, FixtureExport(), breakOff, error));
  EXPECT_FALSE(WriteAwardXlsx(xlsx, FixtureExport(), TAwardExportColors{}, breakOff, error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(ReadAll(csv), QByteArray("old"));
  EXPECT_EQ(ReadAll(xlsx), QByteArray("old"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary left behind
}

TEST(AwardExportTest, XlsxReadsBackWithTheCsvValues)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("award.xlsx"));
  QString error;
  ASSERT_TRUE(WriteAwardXlsx(file, FixtureExport(), TAwardExportColors{}, nullptr, error)) << error.toStdString();
  TXlsxSheet sheet;
  ASSERT_TRUE(ReadFirstXlsxSheet(file, sheet, error)) << error.toStdString();
  ASSERT_EQ(sheet.LastRow(), 4);
  const QStringList expected[] = {{"Country", "40M", "20M", "Country", "CW", "SSB"},
                                  {"DL", "Cfm", "Wkd", "DL", "Cfm", ""},
                                  {"K;W", "", "Snt", "K;W", "", "Snt"},
                                  // totals under their band and mode columns
                                  {"1/2", "1/1", "0/2", "", "1/1", "0/1"}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 6; ++column) {
      EXPECT_EQ(sheet.Cell(row + 1, column + 1).AsText(), expected[row][column]) << row << "," << column;
    }
  }
}

}  // namespace
