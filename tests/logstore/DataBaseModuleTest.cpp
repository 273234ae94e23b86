// The shipped reference databases, the user database made from them, the
// service user lists and the look-ups of TDataBaseModule.

#include "logstore/DataBaseModule.h"

#include "tests/logstore/ShippedDatabases.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using testing::HasSubstr;

namespace {

qint64 Count(TSqlConnection& Db, const QString& Sql)
{
  return Db.QueryValue(Sql).toLongLong();
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

}  // namespace

// --- The shipped files ------------------------------------------------------------

TEST(ShippedDataBase, HoldsTheStatesAndCountiesAndTheUserTables)
{
  TSqlConnection db;
  ASSERT_TRUE(db.Open(ShippedData() + "DataBase.mdb", somExisting));
  for (const QString& table : UserDataBaseTables() + QStringList{"IOTA", "RIC", "PrimaryArea", "SecondaryArea"}) {
    EXPECT_TRUE(db.TableExists(table)) << table.toStdString();
  }
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM PrimaryArea WHERE Country = 'K'"), 51);  // 50 states + DC
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM PrimaryArea WHERE Country = 'VE'"), 13);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM PrimaryArea WHERE Country = 'VK'"), 8);
  EXPECT_EQ(db.QueryValue("SELECT Description FROM PrimaryArea WHERE Country = 'K' AND Code = 'dc'").toString(),
            "District of Columbia (FIPS 11)");
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SecondaryArea WHERE DXCC = 'K'"), 3143);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SecondaryArea WHERE PrimaryAdminCode = 'DE'"), 3);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SecondaryArea WHERE PrimaryAdminCode = 'MA'"), 14);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM SecondaryArea WHERE PrimaryAdminCode = 'CA'"), 58);
  EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM SecondaryArea WHERE PrimaryAdminCode = 'MA' AND SecondaryAdminCode = "
                  "'Middlesex' AND Separator = ','"),
            1);
  // Every county belongs to a shipped state, and no county is listed twice.
  EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM SecondaryArea s WHERE NOT EXISTS (SELECT 1 FROM PrimaryArea p "
                  "WHERE p.Country = s.DXCC AND p.Code = s.PrimaryAdminCode)"),
            0);
  EXPECT_EQ(Count(db,
                  "SELECT COUNT(*) FROM (SELECT 1 FROM SecondaryArea GROUP BY DXCC, PrimaryAdminCode, "
                  "SecondaryAdminCode HAVING COUNT(*) > 1)"),
            0);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOTA"), 0);  // no free source: ships empty
  EXPECT_EQ(db.QueryValue("SELECT Mode FROM SubModes WHERE SubMode = 'FT4'").toString(), "MFSK");

  TSqlConnection master;
  ASSERT_TRUE(master.Open(ShippedData() + "MasterDat.mdb", somExisting));
  EXPECT_EQ(master.ColumnNames("MasterDat"), (QStringList{"KeyField", "Call"}));
}

// --- The module ---------------------------------------------------------------------

class TDataBaseModuleTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(CopyShippedDatabases(DataPath()));
    TestMessages().Clear();
  }
  void TearDown() override { FModule.reset(); }

  QString DataPath() const { return FDir.path() + "/DATA/"; }
  TDataBaseModule& Create()
  {
    FModule = std::make_unique<TDataBaseModule>(FDir.path());
    SetDataBaseModule(FModule.get());
    return *FModule;
  }
  // Runs Sql on a database file of the test's DATA folder.
  void Run(const QString& File, const QString& Sql)
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(DataPath() + File, somExisting));
    db.Execute(Sql);
  }

  QTemporaryDir FDir;
  std::unique_ptr<TDataBaseModule> FModule;
};

TEST_F(TDataBaseModuleTest, AMissingUserDataBaseIsCreatedFromTheReference)
{
  TDataBaseModule& module = Create();
  ASSERT_EQ(module.Tag, 0);
  EXPECT_EQ(TestMessages().Count(), 0u);
  TSqlConnection user;
  ASSERT_TRUE(user.Open(DataPath() + "UserDataBase.mdb", somExisting));
  EXPECT_EQ(user.TableNames(), UserDataBaseTables());
  EXPECT_EQ(Count(user, "SELECT COUNT(*) FROM SubModes"),
            Count(module.DataBaseConnection, "SELECT COUNT(*) FROM SubModes"));
  EXPECT_EQ(Count(user, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'SubModes'"), 1);
  // The copy keeps the counter key.
  user.Execute("INSERT INTO Locators (Call, Locator) VALUES ('DL1ABC', 'JO62')");
  EXPECT_EQ(Count(user, "SELECT KeyField FROM Locators"), 1);
}

TEST_F(TDataBaseModuleTest, OnlyMissingTablesAreCopiedAndTheOperatorsDataStays)
{
  Create();
  FModule.reset();
  Run("UserDataBase.mdb",
      "DROP TABLE SubModes; DELETE FROM ClubMembers; "
      "INSERT INTO ClubMembers (Call, Club) VALUES ('DL1ABC', 'DARC')");
  Create();
  TSqlConnection& user = FModule->UserDataBaseConnection;
  EXPECT_GT(Count(user, "SELECT COUNT(*) FROM SubModes"), 0);
  EXPECT_EQ(Count(user, "SELECT COUNT(*) FROM ClubMembers"), 1);
  EXPECT_EQ(FModule->GetClubs("DL1ABC"), "DARC");
}

TEST_F(TDataBaseModuleTest, AnUnreadableUserDataBaseIsRecreatedOnce)
{
  WriteFile(DataPath() + "UserDataBase.mdb", QByteArray(4096, 'x'));
  TDataBaseModule& module = Create();
  EXPECT_EQ(module.Tag, 0);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("UserDataBase recreated!"));
  EXPECT_TRUE(module.UserDataBaseConnection.TableExists("SubModes"));
}

TEST_F(TDataBaseModuleTest, MissingReferenceOrPartialCallDataBaseFailsTheModule)
{
  QFile::remove(DataPath() + "DataBase.mdb");
  EXPECT_EQ(Create().Tag, -1);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("DataBase Error!\r\nReinstall log!"));
  EXPECT_EQ(TestMessages().Messages().back().Caption, "Error!");

  ASSERT_TRUE(QFile::copy(ShippedData() + "DataBase.mdb", DataPath() + "DataBase.mdb"));
  QFile::remove(DataPath() + "MasterDat.mdb");
  TDataBaseModule& module = Create();
  EXPECT_EQ(module.Tag, -1);
  EXPECT_TRUE(module.UserList.isEmpty());
}

TEST_F(TDataBaseModuleTest, UserListsFollowTheLineRules)
{
  WriteFile(DataPath() + "LoTWUsers.txt", "ALL3\r\nLOTW1\r\n\r\n\r\nAB1CDEFGHIJKLM\nAB1CDEFGHIJKLMN\rCRONLY\r");
  WriteFile(DataPath() + "eQSLUsers.txt", "ALL3\nEQSL1\n\n lead\n");
  WriteFile(DataPath() + "HamlogUsers.txt", "ALL3\rHAMLOG1");
  TDataBaseModule& module = Create();
  struct TCase {
    const char* Call;
    bool LoTW, eQSL, Hamlog;
  };
  const TCase cases[] = {
      {"ALL3", true, true, true},
      {"LOTW1", true, false, false},
      {"EQSL1", false, true, false},
      {"HAMLOG1", false, false, true},           // last line without a break
      {"AB1CDEFGHIJKLM", true, false, false},    // 14 characters
      {"AB1CDEFGHIJKLMN", false, false, false},  // 15 characters: ignored
      {"CRONLY", true, false, false},
      {" lead", false, true, false},   // taken as it stands
      {"lotw1", false, false, false},  // no case change
      {"", false, false, false},
  };
  for (const TCase& c : cases) {
    bool lotw = true, eqsl = true, hamlog = true;
    module.IsUserOf(c.Call, lotw, eqsl, hamlog);
    EXPECT_EQ((std::tuple{lotw, eqsl, hamlog}), (std::tuple{c.LoTW, c.eQSL, c.Hamlog})) << c.Call;
  }
  EXPECT_EQ(module.UserList.size(), 7);

  QFile::remove(DataPath() + "LoTWUsers.txt");
  std::lock_guard<std::recursive_mutex> guard(module.Lock());
  module.InitUsersList();
  bool lotw, eqsl, hamlog;
  module.IsUserOf("ALL3", lotw, eqsl, hamlog);
  EXPECT_EQ((std::tuple{lotw, eqsl, hamlog}), (std::tuple{false, true, true}));
}

TEST_F(TDataBaseModuleTest, LookUpsAnswerFromTheirTables)
{
  Run("DataBase.mdb",
      "INSERT INTO IOTA (IOTA, Description) VALUES ('EU-005', 'Great Britain');"
      "INSERT INTO RIC (CALL, IM, GOR, EMAIL) VALUES ('UA3AAA', 'Ivan', 'Moscow', 'ua3aaa@example.org')");
  Create();
  TDataBaseModule& module = *FModule;
  TSqlConnection& user = module.UserDataBaseConnection;
  user.Execute(
      "INSERT INTO RDA (Call, RDA) VALUES ('UA3AAA', 'MA-01');"
      "INSERT INTO Locators (Call, Locator) VALUES ('O''BRIEN', 'IO63');"
      "INSERT INTO ClubMembers (Call, Club) VALUES ('UA3AAA', 'RCCB'), ('UA3AAA', 'RCC'), "
      "('UA3AAA', 'RCC'), ('UA3AAA', 'CQ-M')");

  EXPECT_EQ(module.GetIOTADescription("EU-005"), "Great Britain");
  EXPECT_EQ(module.GetIOTADescription("EU-999"), "");
  EXPECT_EQ(module.GetIOTADescription(""), "");
  EXPECT_EQ(module.GetRDA("UA3AAA"), "MA-01");
  EXPECT_EQ(module.GetModeFromSubmode("USB"), "SSB");
  EXPECT_EQ(module.GetModeFromSubmode(""), "");
  // Each club once, whole names compared: "RCC" is kept although "RCCB" holds it.
  EXPECT_EQ(module.GetClubs("UA3AAA"), "RCCB,RCC,CQ-M");
  EXPECT_EQ(module.GetClubs("N0CALL"), "");
  EXPECT_EQ(GetLocatorFromUserDataBase("O'BRIEN"), "IO63");
  EXPECT_EQ(GetLocatorFromUserDataBase("N0CALL"), "");

  QString im = "Pyotr", gor, email;
  EXPECT_TRUE(GetRICDataForCall("UA3AAA", im, gor, email));
  EXPECT_EQ((QStringList{im, gor, email}), (QStringList{"Pyotr", "Moscow", "ua3aaa@example.org"}));
  QString none;
  EXPECT_FALSE(GetRICDataForCall("", none, none, none));
  EXPECT_FALSE(GetRICDataForCall("N0CALL", none, none, none));
}

TEST_F(TDataBaseModuleTest, ModeListsComeFromTheUserSubModes)
{
  Create();
  FModule->UserDataBaseConnection.Execute(
      "DELETE FROM SubModes; INSERT INTO SubModes (Mode, SubMode) VALUES "
      "('SSB', 'USB'), ('PSK', 'PSK31'), ('SSB', 'LSB'), ('PSK', 'PSK31')");
  QStringList list{"old"};
  FModule->GetAllModesNameList(list, false);
  EXPECT_EQ(list, (QStringList{"old", "SSB", "PSK"}));
  FModule->GetAllSubModesNameList(list, true);
  EXPECT_EQ(list, (QStringList{"USB", "PSK31", "LSB", "PSK31"}));
  FModule->GetSubModesFromMode("SSB", list, true);
  EXPECT_EQ(list, (QStringList{"USB", "LSB"}));
  FModule->GetSubModesFromMode("", list, true);
  EXPECT_TRUE(list.isEmpty());
}
