// The QSL-manager table: the look-up at a QSO date, the merge of every
// import, the weekly list (dates, WEEKEND, twice the same list), text files
// by a line mask, a table of another database (its names checked), and the
// table written out as text.

#include "logstore/QSLManagers.h"
#include "platform/DateTime.h"
#include "tests/platform/RuntimeFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

double Day(int Year, int Month, int DayOfMonth)
{
  return DateToSerial(QDate(Year, Month, DayOfMonth));
}

class QSLManagersTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    ASSERT_TRUE(FUser.Open(File("UserDataBase.mdb"), somCreate));
    // The table as older user databases hold it: without Info.
    FUser.Execute(
        "CREATE TABLE QSLManagers (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, DXCall TEXT COLLATE NOCASE, "
        "Manager TEXT COLLATE NOCASE, FromDate REAL, ToDate REAL)");
    EnsureQSLManagerInfoColumn(FUser);
  }
  QString File(const QString& Name) const { return FDir.path() + "/" + Name; }
  QString WriteFile(const QString& Name, const QByteArray& Text)
  {
    QFile file(File(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return file.fileName();
  }
  void Add(const char* Call, const char* Manager, double From, double To, const char* Info = "")
  {
    TQSLManagerMerge merge(FUser);
    TManagerImportCounts counts;
    merge.AddOrMergeManager(Call, Manager, counts, To, From, Info);
  }
  QString Lookup(const char* Call, double Date)
  {
    TSqlStatement dataSet = CreateQSLManagerDataSet(FUser);
    QString manager = "unchanged";
    const qint64 key = FindQSLManagerForCall(dataSet, Call, manager, Date);
    EXPECT_EQ(key < 0, manager.isEmpty());
    return manager;
  }
  QStringList Rows()
  {
    QStringList rows;
    TSqlStatement all =
        FUser.Prepare("SELECT DXCall, Manager, FromDate, ToDate, Info FROM QSLManagers ORDER BY KeyField");
    while (all.Step()) {
      rows << all.ColumnText(0) + " " + all.ColumnText(1) + " " +
                  SerialToDate(all.ColumnDouble(2)).toString(Qt::ISODate) + " " +
                  SerialToDate(all.ColumnDouble(3)).toString(Qt::ISODate) + " " + all.ColumnText(4);
    }
    return rows;
  }

  QTemporaryDir FDir;
  TSqlConnection FUser;
};

// One row is found whatever the date; of two periods (2019 and 2021) a date
// in 2020 gives the 2021 row, one in 2019 the 2019 row; an unknown call none.
TEST_F(QSLManagersTest, LookUpByQSODate)
{
  Add("3B9XX", "G3AAA", Day(2010, 1, 1), Day(2010, 12, 31));
  Add("5R8YY", "W1OLD", Day(2019, 1, 1), Day(2019, 12, 31));
  Add("5R8YY", "W2NEW", Day(2021, 1, 1), Day(2021, 12, 31));
  EXPECT_EQ(Lookup("3B9XX", Day(2023, 6, 1)), "G3AAA");
  EXPECT_EQ(Lookup("3b9xx", Day(1990, 6, 1)), "G3AAA");
  EXPECT_EQ(Lookup("5R8YY", Day(2020, 6, 1)), "W2NEW");
  EXPECT_EQ(Lookup("5R8YY", Day(2019, 6, 1)), "W1OLD");
  EXPECT_EQ(Lookup("5R8YY", Day(2021, 3, 1)), "W2NEW");
  EXPECT_EQ(Lookup("NOCALL", Day(2021, 3, 1)), "");
  EXPECT_EQ(LastQSLManagerDate(FUser), Day(2021, 12, 31));
}

// A pair stands for one period: a wider one widens it, a narrower one
// changes nothing, a given info is kept.
TEST_F(QSLManagersTest, MergeWidensThePeriodOfAPair)
{
  TQSLManagerMerge merge(FUser);
  TManagerImportCounts counts;
  merge.AddOrMergeManager("VP8ZZ", "K1MGR", counts, Day(2021, 5, 1), Day(2021, 4, 1), "via bureau");
  merge.AddOrMergeManager("VP8ZZ", "K1MGR", counts, Day(2021, 4, 20), Day(2021, 4, 10), "");
  merge.AddOrMergeManager("VP8ZZ", "K1MGR", counts, Day(2021, 6, 1), Day(2021, 3, 1), "");
  merge.AddOrMergeManager("VP8ZZ", "", counts, Day(2021, 6, 1), Day(2021, 3, 1), "");
  EXPECT_EQ(counts.Added, 1);
  EXPECT_EQ(counts.Updated, 1);
  EXPECT_THAT(Rows(), ElementsAre("VP8ZZ K1MGR 2021-03-01 2021-06-01 via bureau"));
}

TEST_F(QSLManagersTest, WeeklyListDates)
{
  struct TCase {
    const char* Text;
    QDate Date;  // invalid: does not read
  };
  const TCase cases[] = {
      {"5-JAN-21", {2021, 1, 5}},     // 8 characters get a "0" in front
      {"05-JAN-97", {1997, 1, 5}},    // 96 and above are the 1900s
      {"31-dec-95", {2095, 12, 31}},  // below 96 the 2000s; month in any case
      {"05-XYZ-21", {}},
      {"32-JAN-21", {}},
      {"5-JAN", {}},
  };
  for (const TCase& c : cases) {
    double date = 0;
    EXPECT_EQ(ParseWeeklyListDate(c.Text, date), c.Date.isValid()) << c.Text;
    if (c.Date.isValid()) {
      EXPECT_EQ(SerialToDate(date), c.Date) << c.Text;
    }
  }
  // Wednesday 2021-01-06: the weekend is Friday the 8th to Sunday the 10th.
  double from = Day(2021, 1, 6);
  double to = from;
  WeekendPeriod(from, to);
  EXPECT_EQ(SerialToDate(from), QDate(2021, 1, 8));
  EXPECT_EQ(SerialToDate(to), QDate(2021, 1, 10));
}

// A list with a date line, pairs in the three fixed columns, WEEKEND and a
// short date corrected by the operator; the same list again adds and
// updates nothing.
TEST_F(QSLManagersTest, WeeklyListImportedTwiceAddsNothing)
{
  const QString list = WriteFile("qslmanager.txt",
                                 " 6-JAN-21\r\n"
                                 "3B9XX       G3AAA       5R8YY        W2NEW        VP8ZZ       K1MGR\r\n"
                                 "WEEKEND\r\n"
                                 "A61AB       EA7FTR\r\n"
                                 " 1-FEB\r\n"
                                 "ZS8Z        K1ZZ\r\n");
  QString asked;
  const TCorrectDate correct = [&asked](QString& Text, double) {
    asked = Text;
    Text = "01-FEB-21";
    return true;
  };
  TManagerImportCounts first;
  QString error;
  ASSERT_TRUE(ImportWeeklyList(FUser, list, first, correct, {}, error)) << error.toStdString();
  EXPECT_EQ(asked, "1-FEB");
  EXPECT_EQ(first.Added, 5);
  EXPECT_THAT(Rows(), ElementsAre("3B9XX G3AAA 2021-01-06 2021-01-06 ", "5R8YY W2NEW 2021-01-06 2021-01-06 ",
                                  "VP8ZZ K1MGR 2021-01-06 2021-01-06 ", "A61AB EA7FTR 2021-01-08 2021-01-10 ",
                                  "ZS8Z K1ZZ 2021-02-01 2021-02-01 "));
  TManagerImportCounts second;
  ASSERT_TRUE(ImportWeeklyList(FUser, list, second, correct, {}, error));
  EXPECT_EQ(second.Added, 0);
  EXPECT_EQ(second.Updated, 0);

  // A cancelled correction ends the import with a message; what came before
  // stays.
  const QString bad = WriteFile("bad.txt", " 6-JAN-21\r\nJY1AA       JY1BB\r\n 7-JAN\r\nJY2AA       JY2BB\r\n");
  TManagerImportCounts third;
  EXPECT_FALSE(ImportWeeklyList(
      FUser, bad, third, [](QString&, double) { return false; }, {}, error));
  EXPECT_THAT(error.toStdString(), testing::HasSubstr("7-JAN"));
  EXPECT_EQ(third.Added, 1);
  EXPECT_EQ(Rows().size(), 6);
}

TEST_F(QSLManagersTest, TextMask)
{
  TManagerTextMask mask;
  mask.SetMask("<DXCall>;<Manager>;");
  EXPECT_EQ(mask.FormatTXT(), "%s;%s;");
  QString call, manager, info;
  double from = 0;
  double to = 0;
  mask.GetDataFromStr("P29VR;DJ9ZB;", call, to, from, info, manager, "DD-MM-YYYY", "DD-MM-YYYY");
  EXPECT_EQ(call, "P29VR");
  EXPECT_EQ(manager, "DJ9ZB");
  EXPECT_EQ(from, DateToSerial(QDate::currentDate()));
  EXPECT_EQ(to, from);

  // Dates by their patterns; a field that is not one of the five is read
  // and never used; an end before the start makes a single day.
  mask.SetMask("<DXCall>;<Manager>;<Extra>;<FromDate>;<ToDate>;<Info>");
  mask.GetDataFromStr("T88XX;JA1MGR;whatever;01-02-2021;15-01-2021;direct only", call, to, from, info, manager,
                      "DD-MM-YYYY", "DD-MM-YYYY");
  EXPECT_EQ(mask.GetValueFromFieldTxt("Extra"), "whatever");
  EXPECT_EQ(mask.GetValueFromFieldTxt("Nothing"), "");
  EXPECT_EQ(info, "direct only");
  EXPECT_EQ(SerialToDate(to), QDate(2021, 1, 15));
  EXPECT_EQ(from, to);
  mask.GetDataFromStr("T88XX;JA1MGR;x;01-02-2021;03-2021;", call, to, from, info, manager, "DD-MM-YYYY", "MM-YYYY");
  EXPECT_EQ(SerialToDate(from), QDate(2021, 2, 1));
  EXPECT_EQ(SerialToDate(to), QDate(2021, 3, 31));

  TManagerImportCounts counts;
  QString error;
  const QString file = WriteFile("managers.txt", "T88XX;JA1MGR;x;01-02-2021;03-03-2021;\r\nT88YY;JA2MGR;x;;;\r\n");
  ASSERT_TRUE(ImportManagersFromText(FUser, file, mask, "DD-MM-YYYY", "DD-MM-YYYY", counts, {}, error));
  EXPECT_EQ(counts.Added, 2);
}

// A table of another database: its columns chosen by name, dates stored or
// as text by pattern; names that are not that database's are refused and
// never reach SQL.
TEST_F(QSLManagersTest, ImportFromTableOfAnotherDatabase)
{
  {
    TSqlConnection other;
    ASSERT_TRUE(other.Open(File("other.mdb"), somCreate));
    other.Execute(
        "CREATE TABLE \"Mgr List\" (Call TEXT, Via TEXT, Since REAL, Till TEXT, Note TEXT);"
        "INSERT INTO \"Mgr List\" VALUES ('9M6XX', 'M0MGR', 44197, '31-12-2021', 'OQRS');"
        "INSERT INTO \"Mgr List\" VALUES ('9M6YY', 'M1MGR', 44197, '2021', '');"
        "CREATE TABLE Years AS SELECT * FROM \"Mgr List\" WHERE Till = '2021'");
  }
  EXPECT_THAT(DatabaseTableNames(File("other.mdb")), ElementsAre("Mgr List", "Years"));
  EXPECT_THAT(DatabaseColumnNames(File("other.mdb"), "mgr list"), ElementsAre("Call", "Via", "Since", "Till", "Note"));
  TManagerTableColumns columns{"Call", "Via", "Since", "DD-MM-YYYY", "Till", "DD-MM-YYYY", "Note"};
  TManagerImportCounts counts;
  QString error;
  // The second row's "2021" does not read as DD-MM-YYYY: the walk ends
  // there, the first row stays.
  EXPECT_FALSE(ImportManagersFromTable(FUser, File("other.mdb"), "Mgr List", columns, counts, {}, error));
  EXPECT_EQ(counts.Added, 1);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_THAT(Rows(), ElementsAre("9M6XX M0MGR 2021-01-01 2021-12-31 OQRS"));

  columns.ToFormat = "YYYY";
  counts = {};
  error.clear();
  ASSERT_TRUE(ImportManagersFromTable(FUser, File("other.mdb"), "Years", columns, counts, {}, error));
  EXPECT_EQ(counts.Added, 1);
  EXPECT_EQ(Rows().last(), "9M6YY M1MGR 2021-01-01 2021-12-31 ");

  for (const char* table : {"Mgr List\"; DROP TABLE QSLManagers; --", "sqlite_master", "QSLManagers"}) {
    EXPECT_FALSE(ImportManagersFromTable(FUser, File("other.mdb"), table, columns, counts, {}, error)) << table;
  }
  columns.Info = "Note\" FROM x; --";
  EXPECT_FALSE(ImportManagersFromTable(FUser, File("other.mdb"), "Mgr List", columns, counts, {}, error));
  EXPECT_EQ(Rows().size(), 2);
}

TEST_F(QSLManagersTest, SaveToTextAndClear)
{
  Add("ZL9AA", "ZL1MGR", Day(2021, 1, 1), Day(2021, 2, 1), "direct");
  Add("AB9AA", "K1MGR", Day(2020, 1, 1), Day(2020, 2, 1));
  int count = 0;
  ASSERT_TRUE(SaveManagersToText(FUser, File("out.txt"), "dd.MM.yyyy", count, {}));
  EXPECT_EQ(count, 2);
  QFile file(File("out.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "AB9AA,K1MGR,01.01.2020,01.02.2020\r\nZL9AA,ZL1MGR,01.01.2021,01.02.2021,direct\r\n");
  ClearManagers(FUser);
  EXPECT_TRUE(Rows().isEmpty());
}

}  // namespace
