// The log management of the log selection windows on a real log database:
// the list of logs, the names a new log may take, and opening, renaming,
// deleting and copying logs.

#include "logstore/LogSelection.h"
#include "logstore/LogTables.h"
#include "tests/logstore/LogStoreFixture.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class LogSelectionTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("A");
    FModule->CreateTable("B");
    ASSERT_TRUE(FModule->SetLogName("A"));
    TestMessages().Clear();
  }
  TSqlConnection& Connection() { return FModule->LogConnection; }

  void AddRow(const QString& Log, const QString& Call, const QString& Photo = QString())
  {
    TSqlStatement insert = Connection().Prepare(
        "INSERT INTO " + QuoteSqlName(Log) + "(Call, DateQSO, TimeQSO, Mode, Photo) VALUES(?1, 45000, 0.5, 'CW', ?2)");
    insert.Bind(1, Call);
    insert.Bind(2, Photo);
    insert.Execute();
  }
  QStringList Calls(const QString& Log) { return Column(Log, "Call").split(u',', Qt::SkipEmptyParts); }
  // The values of one column in key order, joined by commas.
  QString Column(const QString& Log, const QString& Name)
  {
    return Connection()
        .QueryValue("SELECT group_concat(IFNULL(" + QuoteSqlName(Name) + ", ''), ',') FROM (SELECT * FROM " +
                    QuoteSqlName(Log) + " ORDER BY KeyField)")
        .toString();
  }
  QStringList IndexesOf(const QString& Log)
  {
    QStringList names;
    TSqlStatement select =
        Connection().Prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 ORDER BY name");
    select.Bind(1, Log);
    while (select.Step()) {
      names << select.ColumnText(0);
    }
    return names;
  }
};

TEST_F(LogSelectionTest, ListHoldsTheLogsButNotBandsModesOrStatisticsTables)
{
  Connection().Execute("CREATE TABLE \"A_DXCCStat\" (KeyField INTEGER PRIMARY KEY, Data TEXT)");
  const QStringList all = Connection().TableNames();
  ASSERT_TRUE(all.contains("Bands") && all.contains("Modes") && all.contains("A_DXCCStat"));
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A", "B"));
}

TEST(LogSelectionNames, NewLogNamesTakeOnlyLettersDigitsAndUnderscore)
{
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {{"Log_1", true},  {"9", true},      {"_", true},        {"", false},
               {"Log 1", false}, {"Log-1", false}, {"Log.1", false},   {"Bands", false},
               {"MODES", false}, {"Bands2", true}, {"sqlite_x", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidNewLogName(QString::fromUtf8(c.Name)), c.Valid) << c.Name;
  }
  EXPECT_FALSE(IsValidNewLogName(QStringLiteral("Лог")));
  EXPECT_FALSE(IsLogNameLetter(u' '));
  EXPECT_FALSE(IsLogNameLetter(u'-'));
  EXPECT_TRUE(IsLogNameLetter(u'_'));
  EXPECT_TRUE(IsLogNameLetter(u'7'));
}

TEST_F(LogSelectionTest, OpenTakesTheEditThenTheSelectionAndCreatesNewLogs)
{
  QString name;
  EXPECT_EQ(PrepareLogToOpen(*FModule, "", "", name), lsrEmptyName);
  EXPECT_EQ(PrepareLogToOpen(*FModule, "bands", "A", name), lsrInvalidName);
  EXPECT_EQ(PrepareLogToOpen(*FModule, "", "Modes", name), lsrInvalidName);

  // An existing log in other letter case opens under its stored name.
  EXPECT_EQ(PrepareLogToOpen(*FModule, "b", "A", name), lsrDone);
  EXPECT_EQ(name, "B");
  EXPECT_EQ(PrepareLogToOpen(*FModule, "", "A", name), lsrDone);
  EXPECT_EQ(name, "A");

  // A pasted name the key filter would have refused creates nothing.
  EXPECT_EQ(PrepareLogToOpen(*FModule, "New Log", "", name), lsrInvalidName);
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A", "B"));

  EXPECT_EQ(PrepareLogToOpen(*FModule, "Contest_2024", "A", name), lsrDone);
  EXPECT_EQ(name, "Contest_2024");
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A", "B", "Contest_2024"));
  EXPECT_TRUE(FModule->SetLogName(name));
}

TEST_F(LogSelectionTest, TheActiveLogIsNeitherRenamedNorDeletedNorCopiedOntoItself)
{
  AddRow("A", "DL1ABC");
  EXPECT_EQ(RenameLog(*FModule, "A", "C"), lsrActiveLog);
  EXPECT_EQ(RenameLog(*FModule, "a", "C"), lsrActiveLog);
  EXPECT_EQ(DeleteLog(*FModule, "A"), lsrActiveLog);
  EXPECT_EQ(CopyAllQSOToActiveLog(*FModule, "A", nullptr).Result, lsrActiveLog);
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A", "B"));
  EXPECT_THAT(Calls("A"), ElementsAre("DL1ABC"));
}

TEST_F(LogSelectionTest, RenameMovesRowsAndIndexesToTheNewName)
{
  AddRow("B", "K1ABC");
  EXPECT_EQ(RenameLog(*FModule, "B", ""), lsrEmptyName);
  EXPECT_EQ(RenameLog(*FModule, "B", "C D"), lsrInvalidName);
  EXPECT_EQ(RenameLog(*FModule, "B", "Modes"), lsrInvalidName);
  EXPECT_THROW(RenameLog(*FModule, "B", "A"), TSqlError);
  EXPECT_THROW(RenameLog(*FModule, "Missing", "X"), TSqlError);

  ASSERT_EQ(RenameLog(*FModule, "B", "C"), lsrDone);
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A", "C"));
  EXPECT_THAT(Calls("C"), ElementsAre("K1ABC"));
  QStringList expected = LogIndexNames("C");
  expected.sort();
  EXPECT_EQ(IndexesOf("C"), expected);

  // The old name is free again with all of its indexes.
  FModule->CreateTable("B");
  EXPECT_EQ(IndexesOf("B").size(), LogIndexNames("B").size());
}

TEST_F(LogSelectionTest, DeleteDropsTheLogAndItsIndexes)
{
  AddRow("B", "K1ABC");
  EXPECT_EQ(DeleteLog(*FModule, "Bands"), lsrInvalidName);
  ASSERT_EQ(DeleteLog(*FModule, "B"), lsrDone);
  EXPECT_THAT(SelectableLogNames(Connection()), ElementsAre("A"));
  EXPECT_TRUE(IndexesOf("B").isEmpty());
  EXPECT_THROW(DeleteLog(*FModule, "B"), TSqlError);
}

TEST_F(LogSelectionTest, CopyAddsTheQSOsWithNewKeysWithoutPicturesOrStatisticsRows)
{
  AddRow("A", "OWN1");
  AddRow("A", "OWN2");
  QStringList expected{"OWN1", "OWN2"};
  for (int i = 0; i < 10; ++i) {
    if (i == 4) {
      // The statistics rows of older versions and the stored statistics of
      // the source log are no QSOs.
      for (const char* call : {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList", "CountryStatistic", "DupeQSO"}) {
        AddRow("B", call, "stat.jpg");
      }
    }
    const QString call = QStringLiteral("DL%1ABC").arg(i);
    AddRow("B", call, "card.jpg");
    expected << call;
  }
  int lastProgress = 0;
  const TCopyLogResult result = CopyAllQSOToActiveLog(*FModule, "B", [&](int Added) {
    EXPECT_EQ(Added, lastProgress + 1);
    lastProgress = Added;
    return false;
  });
  EXPECT_EQ(result.Result, lsrDone);
  EXPECT_EQ(result.Added, 10);
  EXPECT_FALSE(result.Broken);
  EXPECT_TRUE(result.Error.isEmpty());
  EXPECT_EQ(Calls("A"), expected);
  // Keys continue from the active log's own counter.
  EXPECT_EQ(Column("A", "KeyField"), "1,2,3,4,5,6,7,8,9,10,11,12");
  EXPECT_EQ(Column("A", "Photo"), ",,,,,,,,,,,");
  EXPECT_EQ(Column("A", "Mode"), "CW,CW,CW,CW,CW,CW,CW,CW,CW,CW,CW,CW");
  // The source log is left as it was.
  EXPECT_EQ(Calls("B").size(), 15);
  EXPECT_FALSE(Connection().InTransaction());
}

TEST_F(LogSelectionTest, BreakKeepsTheRowsCopiedSoFar)
{
  for (int i = 0; i < 6; ++i) {
    AddRow("B", QStringLiteral("K%1AA").arg(i));
  }
  const TCopyLogResult result = CopyAllQSOToActiveLog(*FModule, "B", [](int Added) { return Added == 4; });
  EXPECT_TRUE(result.Broken);
  EXPECT_EQ(result.Added, 4);
  EXPECT_THAT(Calls("A"), ElementsAre("K0AA", "K1AA", "K2AA", "K3AA"));
}

TEST_F(LogSelectionTest, AFailedInsertEndsTheCopyAndKeepsTheRowsBeforeIt)
{
  for (const char* call : {"K1AA", "K2AA", "BAD", "K3AA"}) {
    AddRow("B", call);
  }
  Connection().Execute(
      "CREATE TRIGGER RefuseBad BEFORE INSERT ON A WHEN NEW.Call = 'BAD' "
      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
  const TCopyLogResult result = CopyAllQSOToActiveLog(*FModule, "B", nullptr);
  EXPECT_EQ(result.Added, 2);
  EXPECT_THAT(result.Error.toStdString(), testing::HasSubstr("refused by test"));
  EXPECT_THAT(Calls("A"), ElementsAre("K1AA", "K2AA"));
  EXPECT_FALSE(Connection().InTransaction());
}

}  // namespace
