// The award results export on a small fixture table: the CSV's header, rows
// and totals (a value holding the separator quoted), the .xlsx read back with
// the same values by our reader and by python3-openpyxl (with the state
// fills), and a break that leaves the old file in place.

#include "contest/AwardExport.h"

#include "platform/XlsxReader.h"

#include <QFile>
#include <QProcess>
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

// openpyxl, an independent reader: every cell's value and fill colour, one
// line per row, cells joined by "|" as value "@" fill.
TEST(AwardExportTest, OpenpyxlReadsTheCsvValuesAndTheStateFills)
{
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("award.xlsx"));
  const QString csv = dir.filePath(QStringLiteral("award.csv"));
  QString error;
  const TAwardExportColors colors{0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(WriteAwardXlsx(xlsx, FixtureExport(), colors, nullptr, error)) << error.toStdString();
  ASSERT_TRUE(WriteAwardCsv(csv, FixtureExport(), nullptr, error)) << error.toStdString();
  QProcess python;
  // Debian's own interpreter: python3-openpyxl installs there.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, openpyxl\n"
                               "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "for row in sheet.iter_rows():\n"
                               "  print('|'.join(f\"{c.value or ''}@{c.fill.fgColor.rgb "
                               "if c.fill.fill_type else ''}\" for c in row))\n"),
                xlsx});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList rows = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
  const QStringList csvLines = QString::fromUtf8(ReadAll(csv)).trimmed().split(QStringLiteral("\r\n"));
  ASSERT_EQ(rows.size(), csvLines.size());
  const QStringList fills[] = {{"", "FFFF0000", "FF0000FF", "", "FFFF0000", ""},  // DL: Cfm, Wkd; Cfm, none
                               {"", "", "FF00FF00", "", "", "FF00FF00"}};         // K;W: Snt; Snt
  for (int row = 0; row < rows.size(); ++row) {
    // The workbook puts the totals under their columns, the CSV does not
    // pad them: the values are compared without the empty cells.
    const QStringList cells = rows[row].split(QLatin1Char('|'));
    QStringList values;
    for (const QString& cell : cells) {
      values << cell.section(QLatin1Char('@'), 0, 0);
    }
    EXPECT_EQ(values.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts),
              QString(csvLines[row]).remove(QLatin1Char('"')).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        << row;
    if (row == 1 || row == 2) {
      for (int column = 0; column < 6 && column < cells.size(); ++column) {
        EXPECT_EQ(cells[column].section(QLatin1Char('@'), 1), fills[row - 1][column]) << row << "," << column;
      }
    }
  }
}

}  // namespace
