#include "tables/CsvText.h"
#include "tables/DelimitedText.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& Name)
{
  QFile File(Name);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

TEST(CsvText, QuotingAndSplitting)
{
  EXPECT_EQ(CsvQuote("plain", ';', false), "plain");
  EXPECT_EQ(CsvQuote("a;b", ';', false), "\"a;b\"");
  EXPECT_EQ(CsvQuote("say \"hi\"", ',', false), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvQuote("two\nlines", ',', false), "\"two\nlines\"");
  EXPECT_EQ(CsvQuote("", ',', true), "\"\"");
  const std::vector<QStringList> Records = ParseCsvText("a;\"b;c\";\r\n\"x\"\"y\"\n\n\"1\r\n2\";3\r\n", ';');
  const std::vector<QStringList> Expected = {{"a", "b;c", ""}, {"x\"y"}, {""}, {"1\r\n2", "3"}};
  EXPECT_EQ(Records, Expected);
  EXPECT_TRUE(ParseCsvText("", ',').empty());
}

class DelimitedText : public ::testing::Test {
protected:
  void SetUp() override
  {
    Table = MakeLogTable();
    Table->Append();
    Table->FieldByName("Call")->SetAsString("DL1ABC");
    Table->FieldByName("Name")->SetAsString("Smith, \"J\";\r\n next line ");
    Table->FieldByName("N")->SetAsInteger(-7);
    Table->FieldByName("F")->SetAsFloat(0.1 + 0.2);
    Table->FieldByName("D")->SetValue(QDate(2024, 2, 29));
    Table->FieldByName("B")->SetAsBoolean(true);
    Table->Post();
    Table->Append();
    Table->FieldByName("Call")->SetAsString(" ");
    Table->FieldByName("Name")->SetAsString("  blanks  ");
    Table->FieldByName("F")->SetAsFloat(-1e-7);
    Table->Post();
  }
  // Call, Name, N, F, D and B of every record.
  static QStringList Rows(TVolgaDataset& T)
  {
    QStringList Result;
    for (T.First(); !T.Eof(); T.Next()) {
      QStringList Cells;
      for (const char* Name : {"Call", "Name", "N", "F", "D", "B"}) {
        const TDataField* Field = T.FieldByName(Name);
        Cells << (Field->DataType() == vftDouble ? QString::number(Field->AsFloat(), 'g', 17) : Field->AsString());
      }
      Result << Cells.join('|');
    }
    return Result;
  }
  TCLocaleGuard Locale;
  QTemporaryDir Dir;
  std::unique_ptr<TVolgaTable> Table;
};

TEST_F(DelimitedText, RoundTripWithEveryDelimiter)
{
  for (const QChar Delimiter : {QChar(';'), QChar(','), QChar('\t'), QChar(' ')}) {
    for (const bool Header : {true, false}) {
      for (const QString& Pattern : {QString(), QStringLiteral("DD.MM.YYYY")}) {
        const QString Name = Dir.filePath("out.csv");
        ASSERT_TRUE(ExportTableToText(*Table, Name, Delimiter, Header, Pattern, QString()));
        auto Back = MakeLogTable();
        ASSERT_TRUE(ImportTableFromText(*Back, Name, Delimiter, Header, Pattern, QString()));
        EXPECT_EQ(Rows(*Back), Rows(*Table))
            << "delimiter " << int(Delimiter.unicode()) << " header " << Header << " pattern " << Pattern.toStdString();
      }
    }
  }
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(DelimitedText, FileFormIsQuotedOnlyWhereNeeded)
{
  const QString Name = Dir.filePath("out.csv");
  ASSERT_TRUE(ExportTableToText(*Table, Name, ';', true, "YYYY-MM-DD", ""));
  EXPECT_EQ(ReadAll(Name),
            "Call;Name;N;F;D;B;Id\r\n"
            "DL1ABC;\"Smith, \"\"J\"\";\r\n next line \";-7;0.30000000000000004;2024-02-29;-1;1\r\n"
            " ;  blanks  ;0;-1e-07;;0;2\r\n");
  Table->EmptyTable();
  ASSERT_TRUE(ExportTableToText(*Table, Name, ',', true, "", ""));
  EXPECT_EQ(ReadAll(Name), "Call,Name,N,F,D,B,Id\r\n");
}

TEST_F(DelimitedText, NoFileAfterAnError)
{
  const QString Name = Dir.filePath("out.csv");
  Table->Close();
  EXPECT_FALSE(ErrorOf([&] { ExportTableToText(*Table, Name, ';', true, "", ""); }).isEmpty());
  EXPECT_FALSE(QFile::exists(Name));
}

}  // namespace
