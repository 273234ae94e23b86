// Award definitions: the name check, saving whole or not at all, the award
// file round trip and the value lists of the editor's levels.

#include "contest/AwardDefinitions.h"

#include "platform/SqliteDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AwardDefinitionsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    ASSERT_TRUE(FAwards.Open(FDir.filePath(QStringLiteral("AwardsBase.mdb")), somCreate));
    FAwards.Execute(
        QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                       "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER)"));
  }

  TAwardDefinition Districts() const { return {"RDA", "Country", "State", "County", false, true}; }

  QTemporaryDir FDir;
  TSqlConnection FAwards;
};

TEST(AwardNames, OnlyPlainNamesThatAreNotTheListItself)
{
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"DXCC", true},        {"My award_2", true},     {"", false},
      {"   ", false},        {"AwardsList", false},  // would replace the definitions
      {"awardslist", false}, {"sqlite_master", false}, {"A;DROP TABLE x", false},
      {"W\"A", false},       {"Award-1", false},  // the editor turns "-" into "_"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidAwardName(QLatin1String(c.Name)), c.Valid) << c.Name;
  }
}

TEST_F(AwardDefinitionsTest, SaveLoadAndRewrite)
{
  SaveAward(FAwards, Districts(), {{"UA", "MO", "05"}, {"UA", "MO", "06"}});
  SaveAward(FAwards, {"Calls", "Call", "", "", true, true}, {});  // free mode: a table without rows
  EXPECT_EQ(AwardNames(FAwards), (QStringList{"Calls", "RDA"}));
  FAwards.Execute(QStringLiteral("ATTACH DATABASE '") + FAwards.FileName() + QStringLiteral("' AS Awards"));
  const TAwardDefinition read = ReadAwardDefinition(FAwards, QStringLiteral("RDA"));
  FAwards.Execute(QStringLiteral("DETACH DATABASE Awards"));
  EXPECT_EQ(read.ThridField, QStringLiteral("County"));
  EXPECT_FALSE(read.FirstFieldVisible);
  EXPECT_EQ(LoadAwardRows(FAwards, read).size(), 2);
  EXPECT_TRUE(LoadAwardRows(FAwards, {"Calls", "Call", "", "", true, true}).isEmpty());

  SaveAward(FAwards, Districts(), {{"UA", "SP", "01"}});
  EXPECT_EQ(LoadAwardRows(FAwards, Districts()), (QVector<TAwardCriteria>{{"UA", "SP", "01"}}));
  EXPECT_EQ(AwardNames(FAwards).size(), 2);
}

TEST_F(AwardDefinitionsTest, FailedSaveKeepsTheOldAwardAndBadNamesTouchNothing)
{
  SaveAward(FAwards, Districts(), {{"UA", "MO", "05"}});
  // The list row of the new award fails after the old award was deleted.
  FAwards.Execute(
      QStringLiteral("CREATE TRIGGER Boom AFTER INSERT ON AwardsList WHEN NEW.FirstField = 'Boom' "
                     "BEGIN SELECT RAISE(ABORT, 'boom'); END"));
  EXPECT_THROW(SaveAward(FAwards, {"RDA", "Boom", "", "", true, true}, {{"x"}}), TSqlError);
  EXPECT_EQ(LoadAwardRows(FAwards, Districts()), (QVector<TAwardCriteria>{{"UA", "MO", "05"}}));

  EXPECT_THROW(SaveAward(FAwards, {"AwardsList", "Call", "", "", true, true}, {}), TSqlError);
  EXPECT_THROW(SaveAward(FAwards, {"x\"; DROP TABLE AwardsList; --", "Call", "", "", true, true}, {}), TSqlError);
  // A table that is no listed award is never dropped by a save of its name.
  FAwards.Execute(QStringLiteral("CREATE TABLE Other (x)"));
  EXPECT_THROW(SaveAward(FAwards, {"Other", "Call", "", "", true, true}, {}), TSqlError);
  EXPECT_TRUE(FAwards.TableExists(QStringLiteral("Other")));
  EXPECT_EQ(AwardNames(FAwards), QStringList{QStringLiteral("RDA")});
}

TEST(AwardFile, ExportAndImportRoundTrip)
{
  const TAwardDefinition districts = {"RDA", "Country", "State", "County", false, true};
  const QStringList lines = AwardFileLines(districts, {{"UA", "MO", "05"}, {"DL", "BY", "A"}});
  EXPECT_EQ(lines, (QStringList{"Country;State;County", "UA;MO;05", "DL;BY;A"}));

  TAwardDefinition read;
  QVector<TAwardCriteria> rows;
  QString error;
  QStringList skipped;
  ASSERT_TRUE(ReadAwardFile({" Country;State;County ", "", "UA;MO;5", "UA;;7", "DL;BY;A"}, read, rows, error, skipped));
  EXPECT_EQ(read.ThridField, QStringLiteral("County"));
  EXPECT_FALSE(read.FirstFieldVisible);  // three levels: the first is hidden
  EXPECT_EQ(rows, (QVector<TAwardCriteria>{{"UA", "MO", "05"}, {"DL", "BY", "A"}}));
  EXPECT_EQ(skipped.size(), 1);  // the row without a state

  EXPECT_FALSE(ReadAwardFile({"", "  "}, read, rows, error, skipped));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Error in fields:")));
}

TEST(AwardValueList, LinesSplitAtCommasPerLevel)
{
  const struct {
    const char* Line;
    int Level;
    TAwardCriteria Row;
  } cases[] = {
      {" UA ", 1, {"UA"}},
      {"UA, MO", 2, {"UA", "MO"}},
      {"MO", 2, {"", "MO"}},
      {",MO", 2, {"", ",MO"}},  // a leading comma is part of the value
      {"UA,MO", 3, {"UA", "", "MO"}},
      {"UA,MO,05", 3, {"UA", "MO", "05"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueListLine(QLatin1String(c.Line), c.Level), c.Row) << c.Line;
  }
}

}  // namespace
