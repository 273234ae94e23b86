#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/LogTables.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/platform/SqliteTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

QStringList IndexNamesOf(TSqlConnection& Db, const QString& Table)
{
  QStringList names;
  TSqlStatement statement = Db.Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL "
      "ORDER BY name");
  statement.Bind(1, Table);
  while (statement.Step()) {
    names << statement.ColumnText(0);
  }
  return names;
}

class LogTablesTest : public TLogStoreTest {};

TEST_F(LogTablesTest, DefaultDatabaseTwoLogsOpenCloseReopen)
{
  bool active = true;
  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString(), &active));
  EXPECT_FALSE(active);  // a new database holds no log yet
  EXPECT_TRUE(QFileInfo::exists(LogPath("Zelqo.qzd2")));
  EXPECT_TRUE(FModule->LogConnection.TableExists("Bands"));
  EXPECT_TRUE(FModule->LogConnection.TableExists("Modes"));

  FModule->CreateTable("Log1");
  FModule->CreateTable("Field Day");
  EXPECT_THAT(IndexNamesOf(FModule->LogConnection, "Log1"),
              testing::ElementsAre("Log1_CallDateTime_ind", "Log1_Country_ind", "Log1_County_ind", "Log1_DateTime_ind",
                                   "Log1_State_ind"));
  EXPECT_EQ(IndexNamesOf(FModule->LogConnection, "Field Day").size(), 5);
  // The fields and the column of the fields kept as ADIF text.
  EXPECT_EQ(FModule->LogConnection.ColumnNames("Log1").size(), FieldTagCount + 1);

  ASSERT_TRUE(FModule->SetLogName("log1"));  // letter case of the database wins
  EXPECT_EQ(FModule->LogName(), "Log1");
  AddQSO(*FModule, {"DL1ABC", 46000, 0.5, "CW", "DL", ""});
  AddQSO(*FModule, {"K1XYZ", 46001, 0.25, "SSB", "K", ""});
  FModule->LogDataSetOpenAndSort(false);
  EXPECT_EQ(FModule->RecordCount(), 2);
  ASSERT_TRUE(FModule->SetLogName("Field Day"));
  AddQSO(*FModule, {"G4AAA", 46002, 0.1, "FT8", "G", ""});
  ASSERT_TRUE(FModule->SetLogName("Log1"));
  EXPECT_EQ(FSettings->ReadString("MainSetup", "DataBaseName", ""), "Zelqo.qzd2");
  EXPECT_EQ(FSettings->ReadString("MainSetup", "ActiveTableName", ""), "Log1");

  // Closed and reopened: the settings lead back to the same log, the cursor
  // on its last QSO in date order.
  FModule.reset();
  FModule = NewModule();
  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString(), &active));
  EXPECT_TRUE(active);
  EXPECT_EQ(FModule->LogName(), "Log1");
  EXPECT_EQ(FModule->RecordCount(), 2);
  EXPECT_EQ(FModule->RecNo(), 1);
  EXPECT_EQ(FModule->LogDataSet.FindField("Call")->AsString(), "K1XYZ");
  // The command line's log wins over the settings.
  FModule.reset();
  FModule = NewModule();
  ASSERT_TRUE(OpenDefaultLog(*FModule, LogPath("Zelqo.qzd2"), "Field Day", &active));
  EXPECT_EQ(FModule->LogName(), "Field Day");
  EXPECT_EQ(FModule->RecordCount(), 1);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(LogTablesTest, LogNamesAreCheckedWhereverTheyEnter)
{
  struct TCase {
    const char* Name;
    bool Valid;
  };
  const TCase cases[] = {
      {"Log1", true},    {"Field Day 2024", true}, {"RA3/DL", false},
      {"a=b", false},    {"x\"; DROP", false},     {"Log;1", false},
      {"", false},       {" Log", false},          {"Bands", false},
      {"modes", false},  {"sqlite_master", false}, {"Журнал", true},
      {"Log[1]", false}, {"back\\slash", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsValidLogName(QString::fromUtf8(c.Name)), c.Valid) << c.Name;
  }

  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
  FModule->CreateTable("Log1");
  EXPECT_THROW(FModule->CreateTable("Log1\"; DROP TABLE \"Log1"), TSqlError);
  EXPECT_THROW(FModule->CreateTable("Bands"), TSqlError);
  EXPECT_THROW(FModule->CreateTable("LOG1"), TSqlError);  // exists
  EXPECT_TRUE(FModule->LogConnection.TableExists("Log1"));
  // A name from the settings or the command line that is no valid log is
  // ignored like a log that does not exist.
  EXPECT_FALSE(FModule->SetLogName("Log1; DELETE FROM Log1"));
  EXPECT_FALSE(FModule->SetLogName("Bands"));
  EXPECT_FALSE(FModule->SetLogName("Missing"));
  EXPECT_EQ(FModule->LogName(), "");
}

TEST_F(LogTablesTest, TheInsertCommandListsEveryFieldWithoutBlanks)
{
  const QString sql = InsertLogSQL("Log1");
  EXPECT_TRUE(sql.startsWith("INSERT INTO \"Log1\"(Call,DateQSO,")) << sql.toStdString();
  EXPECT_THAT(sql.toStdString(), HasSubstr(") VALUES(:Call,:DateQSO,"));
  EXPECT_TRUE(sql.endsWith(",:User20)"));
  EXPECT_TRUE(CreateLogTableSQL("Test").startsWith(
      "CREATE TABLE \"Test\"(\"KeyField\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Call\" TEXT COLLATE NOCASE, "
      "\"DateQSO\" REAL, \"TimeQSO\" REAL, \"Freq\" REAL,"));
  EXPECT_TRUE(CreateLogTableSQL("Test").endsWith("\"User20\" INTEGER NOT NULL DEFAULT 0, \"ADIFExtra\" TEXT);"));
}

// A call filter in the default order reads the keys at both ends of its view
// from the call index alone, not a table row per QSO; so do one call's QSOs,
// which need no sort at all.
TEST_F(LogTablesTest, CallFiltersInDateOrderReadOnlyTheCallIndex)
{
  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
  FModule->CreateTable("Log1");
  struct TCase {
    const char* Condition;
    const char* Order;
    const char* Plan;
  };
  const TCase cases[] = {
      {"(Call LIKE :Call)", "\"DateQSO\" ASC, \"TimeQSO\" ASC, KeyField ASC",
       "SEARCH Log1 USING COVERING INDEX Log1_CallDateTime_ind (Call>? AND Call<?)\nUSE TEMP B-TREE FOR ORDER BY"},
      {"(Call LIKE :Call)", "\"DateQSO\" DESC, \"TimeQSO\" DESC, KeyField DESC",
       "SEARCH Log1 USING COVERING INDEX Log1_CallDateTime_ind (Call>? AND Call<?)\nUSE TEMP B-TREE FOR ORDER BY"},
      {"Call = :Call", "\"DateQSO\" ASC, \"TimeQSO\" ASC, KeyField ASC",
       "SEARCH Log1 USING COVERING INDEX Log1_CallDateTime_ind (Call=?)"},
  };
  for (const TCase& c : cases) {
    TSqlStatement plan =
        FModule->LogConnection.Prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT KeyField FROM \"Log1\" WHERE ") +
                                       c.Condition + " ORDER BY " + c.Order + " LIMIT 1024");
    plan.Bind(":Call", QStringLiteral("DL1%"));
    QStringList steps;
    while (plan.Step()) {
      steps << plan.ColumnText(3);
    }
    EXPECT_EQ(steps.join('\n').toStdString(), c.Plan) << c.Condition << " ORDER BY " << c.Order;
  }
}

TEST_F(LogTablesTest, InsertCutsLongTextAndNeverStoresANullBoolean)
{
  ASSERT_TRUE(OpenLog1());
  ResetInsertParameters();
  SetValue(*FModule, "Call", QString(80, 'A'));
  SetValue(*FModule, "QSLR", QVariant());
  SetValue(*FModule, "Continent", "EUROPE");
  const qint64 key = FModule->ExecuteInsertLogCommand();
  TSqlStatement row = FModule->LogConnection.Prepare("SELECT Call, QSLR, Continent FROM Log1 WHERE KeyField = ?1");
  row.Bind(1, key);
  ASSERT_TRUE(row.Step());
  EXPECT_EQ(row.ColumnText(0).size(), 50);
  EXPECT_EQ(row.ColumnInt64(1), 0);
  EXPECT_EQ(row.ColumnText(2), "EU");
}

// A bulk load into an empty log builds the indexes of keys in no order (call
// and country) once at the end and keeps the others; one that is not
// committed leaves the log and its indexes as they were.
TEST_F(LogTablesTest, BulkInsertBuildsIndexesAtCommitAndRollsBackWhole)
{
  ASSERT_TRUE(OpenLog1());
  {
    TLogBulkInsert bulk(*FModule);
    EXPECT_FALSE(FModule->LogFunctionEnabled());
    QStringList kept = IndexNamesOf(FModule->LogConnection, "Log1");
    kept.sort();
    EXPECT_EQ(kept, QStringList({"Log1_County_ind", "Log1_DateTime_ind", "Log1_State_ind"}));
    for (int i = 0; i < 100; ++i) {
      AddQSO(*FModule, {QStringLiteral("DL%1X").arg(i), 46000.0 + i, 0, "CW", "DL", ""});
    }
  }
  EXPECT_TRUE(FModule->LogFunctionEnabled());
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT count(*) FROM Log1").toInt(), 0);
  EXPECT_EQ(IndexNamesOf(FModule->LogConnection, "Log1").size(), 5);
  {
    TLogBulkInsert bulk(*FModule);
    for (int i = 0; i < 100; ++i) {
      AddQSO(*FModule, {QStringLiteral("DL%1X").arg(i), 46000.0 + i, 0, "CW", "DL", ""});
    }
    bulk.Commit();
  }
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT count(*) FROM Log1").toInt(), 100);
  EXPECT_EQ(IndexNamesOf(FModule->LogConnection, "Log1").size(), 5);
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
  EXPECT_EQ(FModule->LogConnection.QueryValue("PRAGMA cache_size").toInt(), -2000);
}

// Row I of a load whose fields come into use one by one: a text NULL in the
// first rows, a yes/no field first set in a later batch, a number in some
// rows only, a text now NULL and now given.
void SetLoadRow(TLogDataModule& Module, int I)
{
  const auto set = [&Module](const char* Field, const QVariant& Value) {
    Module.InsertValues[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  };
  ResetInsertParameters();
  set("Call", QStringLiteral("DL%1X").arg(I));
  set("DateQSO", 46000.0 + I);
  set("Via", I < 55 ? QVariant() : QVariant(QStringLiteral("DL0V")));
  set("QSLR", I >= 237 && I % 2 == 1);
  set("WAZ", I % 3 == 0 ? QVariant(14) : QVariant());
  set("Name", I % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Hans")));
}

// Every column of every row of Table as SQL literals (NULL, '' and 0 told
// apart), in key order.
QStringList StoredRows(TSqlConnection& Db, const QString& Table)
{
  QStringList columns;
  for (const QString& column : Db.ColumnNames(Table)) {
    columns << QStringLiteral("quote(") + QuoteSqlName(column) + QLatin1Char(')');
  }
  TSqlStatement rows =
      Db.Prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" FROM ") +
                 QuoteSqlName(Table) + QStringLiteral(" ORDER BY KeyField"));
  QStringList stored;
  while (rows.Step()) {
    stored << rows.ColumnText(0);
  }
  return stored;
}

// A bulk load stores each QSO as the single insert does, column by column,
// though its statements name only the columns its rows have needed so far;
// in a log whose defaults differ from the field model a NULL and a "no"
// stay what they are.
TEST_F(LogTablesTest, BulkLoadStoresEachQSOAsTheSingleInsertDoes)
{
  constexpr int QSOs = 453;
  ASSERT_TRUE(OpenLog1());
  TSqlConnection& db = FModule->LogConnection;
  {
    TLogBulkInsert bulk(*FModule);
    for (int i = 0; i < QSOs; ++i) {
      SetLoadRow(*FModule, i);
      EXPECT_EQ(bulk.Insert(), i + 1);
    }
    bulk.Commit();
  }
  FModule->CreateTable("Single");
  ASSERT_TRUE(FModule->SetLogName("Single"));
  for (int i = 0; i < QSOs; ++i) {
    SetLoadRow(*FModule, i);
    FModule->ExecuteInsertLogCommand();
  }
  const QStringList single = StoredRows(db, "Single");
  ASSERT_EQ(single.size(), QSOs);
  EXPECT_EQ(StoredRows(db, "Log1"), single);

  QString older = CreateLogTableSQL("Older");
  older.replace(QStringLiteral("\"Via\" TEXT COLLATE NOCASE"),
                QStringLiteral("\"Via\" TEXT COLLATE NOCASE DEFAULT 'x'"));
  older.replace(QStringLiteral("\"QSLR\" INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("\"QSLR\" INTEGER NOT NULL DEFAULT 1"));
  ASSERT_TRUE(older.contains("DEFAULT 'x'") && older.contains("DEFAULT 1"));
  db.Execute(older);
  {
    TLogBulkInsert bulk(db, "Older", FModule->InsertValues);
    for (int i = 0; i < QSOs; ++i) {
      SetLoadRow(*FModule, i);
      bulk.Insert();
    }
    bulk.Commit();
  }
  EXPECT_EQ(StoredRows(db, "Older"), single);
}

// Two old logs (one with a Freq column of the wrong kind), one that is current
// except for a column added later and one with the call index of an earlier
// layout; an old band table.
void MakeOldDatabase(const QString& FileName)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(FileName, somCreate));
  CreateLogTable(db, "Earlier");
  db.Execute(
      "DROP INDEX Earlier_CallDateTime_ind;"
      "CREATE INDEX Earlier_Call_ind ON Earlier (Call);"
      "INSERT INTO Earlier (Call, DateQSO) VALUES ('DL1AAA', 40000)");
  db.Execute(
      "CREATE TABLE OldLog (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT, DateQSO REAL, TimeQSO REAL, "
      "Freq TEXT);"
      "INSERT INTO OldLog (Call, DateQSO, Freq) VALUES ('UA3AAA', 40000, '14.2');"
      "CREATE TABLE Second (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT, Mode TEXT);"
      "INSERT INTO Second (Call, Mode) VALUES ('OH2BBB', 'CW');"
      "CREATE TABLE Current (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT, HamlogR INTEGER);"
      "CREATE TABLE Bands (Id INTEGER PRIMARY KEY AUTOINCREMENT, BandName REAL, BandADIF TEXT, LowFreq REAL, "
      "HighFreq REAL, Mode TEXT, Color INTEGER, Visible INTEGER NOT NULL DEFAULT 0, Profile TEXT);"
      "INSERT INTO Bands (BandName, BandADIF, LowFreq, HighFreq, Mode, Visible) VALUES "
      "(7, '40M', 7.0, 7.2, 'SSB', 1), (14, '20M', 14.0, 14.35, 'SSB', 1), (10, '30M', 10.1, 10.15, 'PSK', 1), "
      "(14, '20M', 14.0, 14.07, 'CW', 1);"
      "CREATE TABLE Modes (Id INTEGER PRIMARY KEY AUTOINCREMENT, Mode TEXT, ModeDXCC TEXT, Report TEXT, "
      "Visible INTEGER NOT NULL DEFAULT 0);"
      "INSERT INTO Modes (Mode, ModeDXCC, Report, Visible) VALUES ('CW', 'CW', '599', 1)");
}

TEST_F(LogTablesTest, OldLogTablesGetTheNewerColumnsAfterOneOldCopy)
{
  QDir().mkpath(FDir.path() + "/Log");
  MakeOldDatabase(LogPath("Old.qzd2"));
  FModule->LogBase.Open("Old.qzd2");
  ASSERT_TRUE(FModule->LogBase.Active());

  TSqlConnection& db = FModule->LogConnection;
  for (const QString& table : {QStringLiteral("OldLog"), QStringLiteral("Second")}) {
    EXPECT_EQ(db.ColumnNames(table).size(), FieldTagCount + 1) << table.toStdString();
    EXPECT_EQ(IndexNamesOf(db, table).size(), 5);
  }
  // Has HamlogR: only the column of the fields kept as ADIF text is added.
  EXPECT_EQ(db.ColumnNames("Current"), QStringList({"KeyField", "Call", "HamlogR", "ADIFExtra"}));
  QStringList current = LogIndexNames("Earlier");
  current.sort();
  EXPECT_EQ(IndexNamesOf(db, "Earlier"), current);
  EXPECT_EQ(
      db.QueryValue("SELECT count(*) FROM Earlier INDEXED BY Earlier_CallDateTime_ind WHERE Call = 'DL1AAA'").toInt(),
      1);
  EXPECT_EQ(db.QueryValue("SELECT Call || DateQSO || Freq FROM OldLog").toString(), "UA3AAA40000.014.2");
  EXPECT_EQ(db.QueryValue("SELECT QSLR FROM OldLog").toInt(), 0);
  const QStringList oldCopies = QDir(FDir.path() + "/Log").entryList({"Old.qzd2_*.old"});
  ASSERT_EQ(oldCopies.size(), 1);
  EXPECT_TRUE(
      QRegularExpression("^Old\\.qzd2_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.old$").match(oldCopies.front()).hasMatch())
      << oldCopies.front().toStdString();
  EXPECT_EQ(CountRows(LogPath(oldCopies.front()), "OldLog"), 1);
  EXPECT_EQ(TestMessages().AllText().count("Error change type/size for field Freq (4)"), 1);

  // The band table's radio modes, from each row's mode and lower edge.
  TSqlStatement bands = db.Prepare("SELECT TrxMode FROM Bands ORDER BY Id");
  QStringList modes;
  while (bands.Step()) {
    modes << bands.ColumnText(0);
  }
  EXPECT_EQ(modes, QStringList({"LSB", "USB", "DIG_U", "CW"}));

  // Opened again: nothing left to upgrade, no second copy, no message.
  TestMessages().Clear();
  FModule.reset();
  FModule = NewModule();
  FModule->LogBase.Open("Old.qzd2");
  EXPECT_TRUE(FModule->LogBase.Active());
  EXPECT_EQ(QDir(FDir.path() + "/Log").entryList({"*.old"}).size(), 1);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

}  // namespace

namespace {

// Answers whether the contest window is open as the test sets it.
class TContestAnswers : public TNoLogStoreAnswers {
public:
  bool ContestWindowOpen() override { return Open; }
  bool Open = false;
};

class ActiveLogTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Log1");
    FModule->CreateTable("Log2");
    FModule->SetQuestions(&FAnswers);
    Record(&TLogDataModule::SpotsResetNeeded, "ResetSpots");
    QObject::connect(FModule.get(), &TLogDataModule::LeavingLog,
                     [this] { FCalls << "SaveStatistic " + FModule->LogName(); });
    QObject::connect(FModule.get(), &TLogDataModule::ProfileNeeded,
                     [this](const QString& Profile) { FCalls << "LoadMyData " + Profile; });
    Record(&TLogDataModule::NewLogActive, "NewLogActive");
    Record(&TLogDataModule::PrevQSOLogsChanged, "ReloadPrevQSOLogs");
    Record(&TLogDataModule::GridSearchRerunNeeded, "RerunGridSearch");
    Record(&TLogDataModule::ActiveLogSettingsWritten, "ReloadSpotServer");
    Record(&TLogDataModule::StatisticsLoadNeeded, "Statistics");
    Record(&TLogDataModule::SpotsReconnectNeeded, "ReconnectSpots");
  }
  void TearDown() override
  {
    FModule->SetQuestions(nullptr);
    TLogStoreTest::TearDown();
  }
  void Record(void (TLogDataModule::*Signal)(), const char* Name)
  {
    QObject::connect(FModule.get(), Signal, [this, Name] { FCalls << QLatin1String(Name); });
  }
  QStringList FCalls;
  TContestAnswers FAnswers;
};

TEST_F(ActiveLogTest, SwitchingLogsStoresTheOldStatisticsAndAppliesTheNewLog)
{
  FSettings->WriteString("ProfileForLog", "Zelqo_Log2", "Portable");
  ASSERT_TRUE(FModule->SetLogName("Log1"));
  FCalls.clear();
  ASSERT_TRUE(FModule->SetLogName("Log2"));
  EXPECT_EQ(FCalls, QStringList({"ResetSpots", "SaveStatistic Log1", "LoadMyData Portable", "NewLogActive",
                                 "RerunGridSearch", "ReloadSpotServer", "Statistics", "ReconnectSpots"}));
  EXPECT_EQ(FSettings->ReadString("MainSetup", "ActiveTableName", ""), "Log2");

  // While a contest runs in its own database the everyday choice stays.
  FAnswers.Open = true;
  ASSERT_TRUE(FModule->SetLogName("Log1"));
  EXPECT_EQ(FSettings->ReadString("MainSetup", "ActiveTableName", ""), "Log2");

  // Outside start-up and running only the previous-QSO list is reloaded.
  FCalls.clear();
  SetAppState(AppState, asStarting);
  FModule->SetLogName("Log2");
  SetAppState(AppState, asCreated);
  EXPECT_FALSE(FCalls.contains("NewLogActive"));
  EXPECT_TRUE(FCalls.contains("ReloadPrevQSOLogs"));
  EXPECT_FALSE(FCalls.contains("ReconnectSpots"));
}

TEST_F(ActiveLogTest, OldStatisticsRowsGoWhenTheLogBecomesActive)
{
  ASSERT_TRUE(FModule->SetLogName("Log1"));
  for (const char* call : {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList", "CountryStatistic", "DL1ABC"}) {
    AddQSO(*FModule, {call, 45000, 0, "CW", "DL", ""});
  }
  ASSERT_TRUE(FModule->SetLogName("Log1"));
  TSqlStatement calls = FModule->LogConnection.Prepare("SELECT Call FROM Log1 ORDER BY KeyField");
  QStringList left;
  while (calls.Step()) {
    left << calls.ColumnText(0);
  }
  EXPECT_EQ(left, QStringList({"CountryStatistic", "DL1ABC"}));
}

TEST_F(ActiveLogTest, ModeMappingsComeFromTheUserDatabaseWhenItHasThem)
{
  TLogBandModeDatabase none(FModule->LogConnection, nullptr);
  EXPECT_TRUE(none.ReadLogModesToADIFModes().empty());
  none.ReplaceSubModes({{"USB", "SSB"}});  // nowhere to write: no error

  TSqlConnection user;
  ASSERT_TRUE(user.Open(FDir.path() + "/user.mdb", somCreate));
  user.Execute(
      "CREATE TABLE ExtProgModesToLogModes (Id INTEGER PRIMARY KEY, ExtProgMode TEXT, LogMode TEXT, "
      "LogSubMode TEXT);"
      "INSERT INTO ExtProgModesToLogModes (ExtProgMode, LogMode, LogSubMode) VALUES ('PSK31', 'PSK', "
      "'PSK31'), ('FT8', 'FT8', '');"
      "CREATE TABLE SubModes (SubMode TEXT, Mode TEXT)");
  TLogBandModeDatabase database(FModule->LogConnection, &user);
  const std::vector<TExtProgModeToLogmode> ext = database.ReadExtProgModesToLogModes();
  ASSERT_EQ(ext.size(), 2u);
  EXPECT_EQ(ext[0].ExtProgMode, "FT8");  // in the query's order
  EXPECT_EQ(ext[1].LogSubMode, "PSK31");
  EXPECT_TRUE(database.ReadADIFModesToLogModes().empty());
  database.ReplaceSubModes({{"USB", "SSB"}, {"LSB", "SSB"}});
  EXPECT_EQ(user.QueryValue("SELECT group_concat(SubMode) FROM SubModes").toString(), "USB,LSB");
  EXPECT_TRUE(database.HasLogTable("Bands"));
  EXPECT_FALSE(database.ReadVisibleBands().empty());
  EXPECT_FALSE(database.ReadVisibleModes().empty());
}

}  // namespace
