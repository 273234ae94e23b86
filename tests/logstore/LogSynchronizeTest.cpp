// Log synchronisation between two real log database files: what a matching
// QSO takes over, which QSOs are added and how they are listed, a failing
// update, a break, and what is refused.

#include "logstore/LogSynchronize.h"
#include "logstore/LogTables.h"
#include "tests/logstore/LogStoreFixture.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using testing::ElementsAre;
using testing::StartsWith;

using TValues = std::map<QString, QVariant>;

// 1 May 2024 as a day serial; times as fractions of a day.
constexpr double May1 = 45413;
double At(int Hour, int Minute, int Second)
{
  return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

class LogSynchronizeTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("A");
    ASSERT_TRUE(FModule->SetLogName("A"));
    ASSERT_TRUE(FOther.Open(FDir.path() + "/other.qzd2", somCreate));
    CreateLogTable(FOther, "B");
    TestMessages().Clear();
  }

  static void Insert(TSqlConnection& Connection, const QString& Log, const TValues& Values)
  {
    QStringList columns, params;
    for (const auto& [name, value] : Values) {
      columns << QuoteSqlName(name);
      params << "?" + QString::number(columns.size());
    }
    TSqlStatement insert = Connection.Prepare("INSERT INTO " + QuoteSqlName(Log) + "(" + columns.join(',') +
                                              ") VALUES(" + params.join(',') + ")");
    int i = 1;
    for (const auto& [name, value] : Values) {
      insert.Bind(i++, value);
    }
    insert.Execute();
  }
  // A QSO with the four key fields; Extra adds or replaces fields.
  static TValues QSO(const QString& Call, double Time, TValues Extra = {})
  {
    TValues values = {{"Call", Call},      {"DateQSO", May1}, {"TimeQSO", Time},
                      {"BandADIF", "20M"}, {"Mode", "CW"},    {"Freq", 14.025}};
    for (const auto& [name, value] : Extra) {
      values[name] = value;
    }
    return values;
  }
  QVariant Value(const QString& Log, const QString& Call, const QString& Field)
  {
    TSqlStatement select = FModule->LogConnection.Prepare("SELECT " + QuoteSqlName(Field) + " FROM " +
                                                          QuoteSqlName(Log) + " WHERE Call = ?1 ORDER BY KeyField");
    select.Bind(1, Call);
    return select.Step() ? select.ColumnValue(0) : QVariant();
  }
  int Count(const QString& Log)
  {
    return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM " + QuoteSqlName(Log)).toInt();
  }
  TSynchronizeResult Synchronize(const TSynchronizeEvents& Events = {})
  {
    TSynchronizeEvents events = Events;
    if (!events.QSOAdded) {
      events.QSOAdded = [this](const QString& Line) { FLines << Line; };
    }
    return SynchronizeLog(*FModule, FOther, "B", events);
  }

  TSqlConnection FOther;
  QStringList FLines;
};

TEST_F(LogSynchronizeTest, MatchingQSOTakesSetFlagsAndNonEmptyTextsOnly)
{
  Insert(FModule->LogConnection, "A", QSO("DL1AA", At(12, 34, 10), {{"QSLS", 1}, {"Name", "Old"}, {"QTH", "Berlin"}}));
  // The same QSO 45 s later in the other log: seconds do not count.
  Insert(FOther, "B", QSO("DL1AA", At(12, 34, 55), {{"LoTWR", 1}, {"Name", "Hans"}, {"QTH", ""}, {"QSLS", 0}}));

  const TSynchronizeResult result = Synchronize();

  EXPECT_EQ(result.Updated, 1);
  EXPECT_EQ(result.Added, 0);
  EXPECT_EQ(Count("A"), 1);
  EXPECT_EQ(Value("A", "DL1AA", "LoTWR").toInt(), 1);
  EXPECT_EQ(Value("A", "DL1AA", "QSLS").toInt(), 1) << "a flag is never cleared";
  EXPECT_EQ(Value("A", "DL1AA", "Name").toString(), "Hans");
  EXPECT_EQ(Value("A", "DL1AA", "QTH").toString(), "Berlin") << "an empty text leaves the value";
}

TEST_F(LogSynchronizeTest, QSOWithNothingSetMatchesThroughItsFrequency)
{
  Insert(FModule->LogConnection, "A", QSO("DL2BB", At(8, 0, 0)));
  Insert(FOther, "B", QSO("DL2BB", At(8, 0, 30), {{"Freq", 14.031}}));

  const TSynchronizeResult result = Synchronize();

  EXPECT_EQ(result.Updated, 1);
  EXPECT_DOUBLE_EQ(Value("A", "DL2BB", "Freq").toDouble(), 14.031);
}

TEST_F(LogSynchronizeTest, QSOsOnlyInTheOtherLogAreAddedAndListedOnce)
{
  Insert(FModule->LogConnection, "A", QSO("DL1AA", At(12, 34, 10)));
  // A minute later is another QSO; it comes with a picture and seconds.
  Insert(FOther, "B", QSO("DL1AA", At(12, 35, 5), {{"Photo", "/tmp/card.jpg"}, {"Mode", "SSB"}}));
  Insert(FOther, "B", QSO("K1ABC", At(23, 59, 59), {{"Mode", "FT8"}, {"Freq", 14.074}}));
  // Statistics rows of every version are no QSOs.
  for (const char* call : {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList", "CountryStatistic", "DupeQSO"}) {
    Insert(FOther, "B", {{"Call", call}, {"Address", "stored statistic"}});
  }

  const TSynchronizeResult result = Synchronize();

  EXPECT_EQ(result.Added, 2);
  EXPECT_EQ(Count("A"), 3);
  EXPECT_THAT(FLines, ElementsAre("01-May-2024 1235  DL1AA        "
                                  "    14.025 Mhz  SSB  ",
                                  "01-May-2024 2359  K1ABC        "
                                  "    14.074 Mhz  FT8  "));
  EXPECT_TRUE(Value("A", "K1ABC", "Photo").isNull() || Value("A", "K1ABC", "Photo").toString().isEmpty());
  EXPECT_DOUBLE_EQ(Value("A", "K1ABC", "TimeQSO").toDouble(), At(23, 59, 0)) << "the time is cut to the minute";
  EXPECT_THAT(NewQSOTotalLines(2), ElementsAre(QString(54, '-'), "Total QSO Add: 2"));

  // A second run finds every QSO: nothing is added twice.
  FLines.clear();
  const TSynchronizeResult again = Synchronize();
  EXPECT_EQ(again.Added, 0);
  EXPECT_EQ(again.Updated, 2);
  EXPECT_EQ(Count("A"), 3);
}

TEST_F(LogSynchronizeTest, FailingUpdateIsReportedAndInsertsNothing)
{
  Insert(FModule->LogConnection, "A", QSO("DL1AA", At(10, 0, 0)));
  FModule->LogConnection.Execute(
      "CREATE TRIGGER RefuseUpdate BEFORE UPDATE ON \"A\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Insert(FOther, "B", QSO("DL1AA", At(10, 0, 0), {{"QSLR", 1}}));
  Insert(FOther, "B", QSO("DL3CC", At(11, 0, 0), {{"QSLR", 1}}));
  QStringList errors;

  const TSynchronizeResult result = Synchronize({nullptr, [&](const QString& Message) { errors << Message; }, nullptr});

  // DL1AA's update fails and it is not inserted again; DL3CC matches no
  // QSO (no update runs on a row) and is added.
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Added, 1);
  EXPECT_EQ(Count("A"), 2);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_THAT(errors[0].toStdString(), StartsWith("Error CommandText := \r\nUPDATE A\r\n SET QSLR=:QSLR\r\n"));
}

TEST_F(LogSynchronizeTest, BreakKeepsTheRowsDoneAndCommitsThem)
{
  Insert(FOther, "B", QSO("DL1AA", At(10, 0, 0)));
  Insert(FOther, "B", QSO("DL2BB", At(10, 1, 0)));
  Insert(FOther, "B", QSO("DL3CC", At(10, 2, 0)));

  const TSynchronizeResult result = Synchronize({nullptr, nullptr, [](int Added, int) { return Added == 2; }});

  EXPECT_TRUE(result.Broken);
  EXPECT_EQ(result.Added, 2);
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
  TSqlConnection reader;
  ASSERT_TRUE(reader.Open(FModule->LogConnection.FileName(), somExisting));
  EXPECT_EQ(reader.QueryValue("SELECT COUNT(*) FROM \"A\"").toInt(), 2);
}

TEST_F(LogSynchronizeTest, BothWaysBetweenTwoFilesGiveTheSameQSOs)
{
  Insert(FModule->LogConnection, "A", QSO("DL1AA", At(9, 0, 0), {{"eQSLR", 1}}));
  Insert(FOther, "B", QSO("DL2BB", At(9, 5, 0), {{"Name", "Uwe"}}));
  ASSERT_EQ(Synchronize().Added, 1);

  // The other way: the first file's log merged into the second file's.
  FModule->LogConnection.Close();
  FModule = NewModule();
  ASSERT_TRUE(OpenDefaultLog(*FModule, FOther.FileName(), "B"));
  TSqlConnection first;
  ASSERT_TRUE(first.Open(FDir.path() + "/Log/" + DefaultLogDatabaseName, somExisting));
  const TSynchronizeResult back = SynchronizeLog(*FModule, first, "A", {});

  EXPECT_EQ(back.Added, 1);
  EXPECT_EQ(back.Updated, 1);
  EXPECT_EQ(Value("B", "DL1AA", "eQSLR").toInt(), 1);
  EXPECT_EQ(Value("B", "DL2BB", "Name").toString(), "Uwe");
}

TEST_F(LogSynchronizeTest, LogNamesFromTheOtherFileAreCheckedAndTheActiveLogRefused)
{
  for (const char* name : {"B\"; DROP TABLE A; --", "sqlite_master", ""}) {
    const TSynchronizeResult result = SynchronizeLog(*FModule, FOther, name, {});
    EXPECT_FALSE(result.Error.isEmpty()) << name;
  }
  TSqlConnection self;
  ASSERT_TRUE(self.Open(FModule->LogConnection.FileName(), somExisting));
  EXPECT_FALSE(SynchronizeLog(*FModule, self, "a", {}).Error.isEmpty());
  EXPECT_TRUE(FModule->LogConnection.TableExists("A"));
}

}  // namespace
