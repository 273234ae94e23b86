// The station profiles file, the own batches of "Correct log data" on a real
// log, and the synchronisation of the reference and user databases.

#include "Utils/IniFile.h"
#include "logstore/LogCorrections.h"
#include "logstore/StationProfiles.h"
#include "logstore/UserDatabaseSync.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

// ---- Station profiles

TEST(StationProfilesTest, OKWritesSeventeenKeysAndAnEmptyNameNothing)
{
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.ini";
  TQZIniFile ini(path);
  TStationProfile profile;
  profile.Callsign = "DL1ABC/P";
  profile.Locator = "JO62QM";
  profile.User3 = "x";
  profile.UseGPS = true;

  EXPECT_FALSE(WriteStationProfile(ini, QString(), profile));
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(WriteStationProfile(ini, "Portable", profile));

  TQZIniFile reread(path);
  QStringList keys;
  reread.ReadSection("Portable", keys);
  EXPECT_EQ(keys.size(), 17);
  EXPECT_THAT(keys, testing::Contains("Callsign=DL1ABC/P"));
  const TStationProfile back = ReadStationProfile(reread, "Portable");
  EXPECT_EQ(back.Locator, "JO62QM");
  EXPECT_TRUE(back.UseGPS);
  EXPECT_FALSE(back.SelfView);
  // A name without a section reads empty.
  EXPECT_TRUE(ReadStationProfile(reread, "New").Callsign.isEmpty());
}

TEST(StationProfilesTest, NamesListProfilesMadeByHand)
{
  QTemporaryDir dir;
  QFile file(dir.path() + "/profile.ini");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Home]\r\nCallsign=DL1ABC\r\n[Contest]\r\nOperator=DL2XYZ\r\n");
  file.close();
  TQZIniFile ini(file.fileName());
  EXPECT_THAT(StationProfileNames(ini), testing::UnorderedElementsAre("Home", "Contest"));
  EXPECT_EQ(ReadStationProfile(ini, "Contest").Operator, "DL2XYZ");
}

// ---- Log corrections

class LogCorrectionsTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("A");
    ASSERT_TRUE(FModule->SetLogName("A"));
  }
  qint64 Add(const QString& Call, const QVariantMap& Fields)
  {
    const qint64 key = AddQSO(*FModule, {Call, 45000, 0.5, "CW", "", ""});
    for (auto it = Fields.begin(); it != Fields.end(); ++it) {
      TSqlStatement update =
          FModule->LogConnection.Prepare("UPDATE A SET " + QuoteSqlName(it.key()) + " = ?1 WHERE KeyField = ?2");
      update.Bind(1, it.value());
      update.Bind(2, key);
      update.Execute();
    }
    return key;
  }
  QString Text(qint64 Key, const QString& Field)
  {
    TSqlStatement select =
        FModule->LogConnection.Prepare("SELECT IFNULL(" + QuoteSqlName(Field) + ", '') FROM A WHERE KeyField = ?1");
    select.Bind(1, Key);
    return select.Step() ? select.ColumnText(0) : QString();
  }
};

TEST_F(LogCorrectionsTest, LocatorFromCallAnsweredNoTakesOnlyQSOsWithoutLocator)
{
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture("cty.dat"), 0}}).isEmpty());
  const qint64 without = Add("DL1ABC", {});
  const qint64 with = Add("DL2XYZ", {{"WWLoc", "JO62QM"}});
  // A country set by hand decides over the call.
  const qint64 byHand = Add("DL3AAA", {{CountryByHandField, 1}, {"Country", "K"}});
  const qint64 unknown = Add("Q0QQ", {});

  const TCorrectionResult result = RunLogCorrection(*FModule, cliLocatorFromCall, false, {}, {});

  EXPECT_EQ(result.Rows, 3);
  EXPECT_EQ(Text(with, "WWLoc"), "JO62QM");
  EXPECT_EQ(Text(without, "WWLoc").size(), 6);
  EXPECT_TRUE(Text(without, "WWLoc").startsWith("JO"));
  EXPECT_NE(Text(byHand, "WWLoc"), Text(without, "WWLoc"));
  EXPECT_EQ(Text(byHand, "WWLoc").size(), 6);
  EXPECT_EQ(Text(unknown, "WWLoc"), "");
}

TEST_F(LogCorrectionsTest, HTMLReferencesAreDecodedInTextAndMemoFields)
{
  const qint64 key =
      Add("F5AB", {{"Name", "Andr&#233; &amp; Co"}, {"Address", "1 rue &quot;X&quot;"}, {"QTH", "5 &lt; 6 &unknown;"}});
  RunLogCorrection(*FModule, cliDeleteHTML, false, {}, {});
  EXPECT_EQ(Text(key, "Name"), QString::fromUtf8("André & Co"));
  EXPECT_EQ(Text(key, "Address"), "1 rue \"X\"");
  EXPECT_EQ(Text(key, "QTH"), "5 < 6 &unknown;");
}

TEST_F(LogCorrectionsTest, ModeAndSubModeChangeOnlyOnTheExactPair)
{
  const qint64 plain = Add("K1A", {{"Mode", "MFSK"}, {"SubMode", ""}});
  const qint64 ft4 = Add("K1B", {{"Mode", "MFSK"}, {"SubMode", "FT4"}});
  const qint64 lower = Add("K1C", {{"Mode", "mfsk"}, {"SubMode", ""}});
  RunLogCorrection(*FModule, cliModeSubMode, false, {"MFSK", "", "FT8", ""}, {});
  EXPECT_EQ(Text(plain, "Mode"), "FT8");
  EXPECT_EQ(Text(ft4, "Mode") + "/" + Text(ft4, "SubMode"), "MFSK/FT4");
  EXPECT_EQ(Text(lower, "Mode"), "mfsk");
}

TEST_F(LogCorrectionsTest, OnlySelectedAndABreakKeepWhatWasDone)
{
  const qint64 a = Add("K1A", {{"Name", "&amp;1"}, {"SelectField", 1}});
  const qint64 b = Add("K1B", {{"Name", "&amp;2"}, {"SelectField", 1}});
  const qint64 c = Add("K1C", {{"Name", "&amp;3"}});

  const TCorrectionResult result =
      RunLogCorrection(*FModule, cliDeleteHTML, true, {}, [](int Done, int) { return Done == 1; });

  EXPECT_TRUE(result.Broken);
  EXPECT_EQ(result.Rows, 2);
  EXPECT_EQ(Text(a, "Name"), "&1");
  EXPECT_EQ(Text(b, "Name"), "&amp;2");
  EXPECT_EQ(Text(c, "Name"), "&amp;3");
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
}

// ---- User and reference databases

class UserDatabaseSyncTest : public testing::Test {
protected:
  void SetUp() override
  {
    for (TSqlConnection* connection : {&FSource, &FTarget}) {
      ASSERT_TRUE(
          connection->Open(FDir.path() + (connection == &FSource ? "/DataBase.mdb" : "/UserDataBase.mdb"), somCreate));
      connection->Execute(
          "CREATE TABLE ClubMembers (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT, Club TEXT, ClubNumber "
          "TEXT);"
          "CREATE TABLE QSLManagers (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, DXCall TEXT, Manager TEXT, "
          "FromDate REAL, ToDate REAL, Info TEXT);"
          "CREATE TABLE Locators (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT COLLATE NOCASE, Locator "
          "TEXT);"
          "CREATE TABLE RDA (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT COLLATE NOCASE, RDA TEXT);");
    }
  }
  static QString Rows(TSqlConnection& Connection, const QString& Sql)
  {
    return Connection.QueryValue("SELECT group_concat(r, ';') FROM (" + Sql + ")").toString();
  }

  QTemporaryDir FDir;
  TSqlConnection FSource, FTarget;
};

TEST_F(UserDatabaseSyncTest, ClubMembersWithAnotherNumberAreAddedAndTheClubIsBound)
{
  FSource.Execute(
      "INSERT INTO ClubMembers (Call, Club, ClubNumber) VALUES ('DL1A', 'CWops', '1'),"
      "('DL1A', 'CWops', '2'), ('DL2B', 'FOC', '7'), ('DL3C', 'x'' OR ''1''=''1', '9')");
  FTarget.Execute("INSERT INTO ClubMembers (Call, Club, ClubNumber) VALUES ('DL1A', 'CWops', '1')");
  EXPECT_THAT(ClubNames(FSource), ElementsAre("CWops", "FOC", "x' OR '1'='1"));

  EXPECT_EQ(SynchronizeClubMembers(FSource, FTarget, "CWops", {}).New, 1);
  EXPECT_EQ(Rows(FTarget, "SELECT Call || '/' || ClubNumber AS r FROM ClubMembers ORDER BY KeyField"), "DL1A/1;DL1A/2");
  // A club name with quotes is a value, not SQL.
  EXPECT_EQ(SynchronizeClubMembers(FSource, FTarget, "x' OR '1'='1", {}).New, 1);
  EXPECT_EQ(SynchronizeClubMembers(FSource, FTarget, QString(), {}).New, 1);
  EXPECT_EQ(SynchronizeClubMembers(FSource, FTarget, QString(), {}).New, 0);
}

TEST_F(UserDatabaseSyncTest, QSLManagersAreExtendedNotDuplicated)
{
  FSource.Execute(
      "INSERT INTO QSLManagers (DXCall, Manager, FromDate, ToDate) VALUES "
      "('3B8X', 'DL1A', 40000, 45000), ('VP8Z', 'K1B', 40000, 41000), ('A5A', 'N1C', 1, 2)");
  FTarget.Execute(
      "INSERT INTO QSLManagers (DXCall, Manager, FromDate, ToDate) VALUES "
      "('3B8X', 'DL1A', 40000, 44000), ('VP8Z', 'K1B', 40000, 42000)");

  const TUserSyncResult result = SynchronizeQSLManagers(FSource, FTarget, {});

  EXPECT_EQ(result.New, 1);
  EXPECT_EQ(result.Edited, 1);
  EXPECT_EQ(Rows(FTarget, "SELECT DXCall || '-' || CAST(ToDate AS INTEGER) AS r FROM QSLManagers ORDER BY KeyField"),
            "3B8X-45000;VP8Z-42000;A5A-2");
}

TEST_F(UserDatabaseSyncTest, LocatorsAndRDAGoEitherWayKeepingTheTargetsValues)
{
  FSource.Execute(
      "INSERT INTO Locators (Call, Locator) VALUES ('DL1A', 'JO62'), ('K1B', 'FN42');"
      "INSERT INTO RDA (Call, RDA) VALUES ('UA3A', 'MA-01')");
  FTarget.Execute(
      "INSERT INTO Locators (Call, Locator) VALUES ('dl1a', 'JO61'), ('G4X', 'IO91');"
      "INSERT INTO RDA (Call, RDA) VALUES ('UA9B', 'SV-02')");

  EXPECT_EQ(SynchronizeCallValues(FSource, FTarget, "Locators", "Locator", {}).New, 1);
  EXPECT_EQ(Rows(FTarget, "SELECT Call || '=' || Locator AS r FROM Locators ORDER BY KeyField"),
            "dl1a=JO61;G4X=IO91;K1B=FN42");
  // The other direction: the operator's values into the reference database.
  EXPECT_EQ(SynchronizeCallValues(FTarget, FSource, "Locators", "Locator", {}).New, 1);
  EXPECT_EQ(SynchronizeCallValues(FSource, FTarget, "RDA", "RDA", {}).New, 1);
  EXPECT_EQ(SynchronizeCallValues(FTarget, FSource, "RDA", "RDA", {}).New, 1);
  EXPECT_EQ(Rows(FSource, "SELECT Call AS r FROM RDA ORDER BY KeyField"), "UA3A;UA9B");
}

TEST_F(UserDatabaseSyncTest, AMissingTableIsReportedAndChangesNothing)
{
  FTarget.Execute("DROP TABLE RDA");
  FSource.Execute("INSERT INTO RDA (Call, RDA) VALUES ('UA3A', 'MA-01')");
  const TUserSyncResult result = SynchronizeCallValues(FSource, FTarget, "RDA", "RDA", {});
  EXPECT_FALSE(result.Error.isEmpty());
  EXPECT_EQ(result.New, 0);
}

}  // namespace
