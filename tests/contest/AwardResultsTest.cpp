// What the award window does with a computed table: DXCC mode groups merge
// their modes' cells, rows are left out by continent (never for an unknown
// one) or when confirmed anywhere, confirmed cells are emptied, the totals
// count rows, and the hints over criteria cells.

#include "contest/AwardResults.h"

#include "refdata/CountryLoader.h"

#include <gtest/gtest.h>

namespace {

TEST(AwardResults, MergeCfmWkdPartPerMethodOrAsOne)
{
  const struct {
    const char* Merged;
    const char* New;
    bool Received;
    bool Detail;
    const char* Result;
  } cases[] = {
      {"", "0_-1_0_0_0_0", false, true, "0_-1_0_0_0_0"},
      {"-2_0_0_0_0_0", "0_0_-1_0_0_0", false, true, "-2_0_-1_0_0_0"},
      {"", "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-3", true, true, "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_-3"},
      {"", "0", false, false, ""},
      {"0", "-4", true, false, "1"},
      {"1", "0", true, false, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MergeCfmWkdPart(QLatin1String(c.Merged), QLatin1String(c.New), c.Received, c.Detail),
              QLatin1String(c.Result))
        << c.Merged << " + " << c.New;
  }
}

TEST(AwardResults, GroupsMergeTheirModesAndOtherGroupsAreDropped)
{
  TCrosstab table;
  table.KeyColumns = {"Country"};
  table.Columns = {"CW", "SSB", "FM", "RTTY"};
  table.Keys = {{"DL"}, {"UA"}};
  table.Cells = {{"0/0", "-1/0", "", "0/-1"}, {"", "-1/0", "0/-1", ""}};
  const auto groupOf = [](const QString& Mode) {
    return Mode == QLatin1String("CW")     ? QStringLiteral("CW")
           : Mode == QLatin1String("RTTY") ? QStringLiteral("RTTY")
                                           : QStringLiteral("PHONE");
  };
  const TCrosstab grouped = GroupModeColumns(table, {"CW", "PHONE"}, groupOf, false);
  EXPECT_EQ(grouped.Columns, (QStringList{"CW", "PHONE"}));
  const TQSLChoice paper;
  EXPECT_EQ(GetCfmWkd(grouped.Cells[0][0], false, paper).CfmWkdType, cwWkd);
  EXPECT_EQ(GetCfmWkd(grouped.Cells[0][1], false, paper).CfmWkdType, cwSnt);  // RTTY's confirmation not counted
  EXPECT_EQ(GetCfmWkd(grouped.Cells[1][1], false, paper).CfmWkdType, cwCfm);  // sent in SSB, confirmed in FM
}

TEST(AwardResults, ShownRowsAndTotals)
{
  TCrosstab table;
  table.KeyColumns = {"Country"};
  table.Columns = {"40M", "20M"};
  table.Keys = {{"DL"}, {"JA"}, {"XX"}, {"K"}};
  table.Cells = {{"0/-1", "-1/0"}, {"0/0", ""}, {"", "0/0"}, {"", ""}};
  const QHash<QString, QString> continents = {{"DL", "EU"}, {"JA", "AS"}, {"K", "NA"}};
  TAwardShowChoice choice;
  choice.ContinentOf = [&continents](const QString& Key) { return continents.value(Key); };

  const TAwardTotals all = AwardTotals(ShownAwardRows(table, choice), false, choice.Methods);
  EXPECT_EQ(all.Worked, (QVector<int>{2, 2}));
  EXPECT_EQ(all.Confirmed, (QVector<int>{1, 0}));
  EXPECT_EQ(all.WorkedReferences, 3);
  EXPECT_EQ(all.ConfirmedReferences, 1);

  choice.Continents = {"EU"};
  EXPECT_EQ(ShownAwardRows(table, choice).Keys, (QVector<QStringList>{{"DL"}, {"XX"}}));  // XX: unknown, kept
  choice.Continents.clear();
  choice.OnlyNotCfm = true;
  const TCrosstab blanked = ShownAwardRows(table, choice);
  EXPECT_EQ(blanked.Cells[0], (QStringList{"", "-1/0"}));
  EXPECT_EQ(AwardTotals(blanked, false, choice.Methods).Confirmed, (QVector<int>{0, 0}));
  choice.OnlyNotCfm = false;
  choice.OnlyNotCfmAtAll = true;
  EXPECT_EQ(ShownAwardRows(table, choice).Keys.size(), 3);  // DL is confirmed somewhere
}

// The QSO list runs the statement without parameters: values are literals
// with their quotes doubled, zones are numbers, locators are cut.
TEST(AwardResults, CellStatementWritesLiterals)
{
  TAwardFilter filter;
  filter.Bands = {"20M"};
  filter.Modes = {"CW"};
  const struct {
    TAwardDefinition Award;
    QVector<QStringList> Keys;
    const char* Part;
  } cases[] = {
      {{"RDA", "Country", "State", "County", true, true},
       {{"K", "IA", "O'Brien"}},
       "\"County\" COLLATE NOCASE IN ('O''Brien')"},
      {{"Zones", "WAZ", "", "", true, true}, {{"01"}, {"14"}}, "\"WAZ\" IN (1,14)"},
      {{"Fields", "BigWWLoc", "", "", true, true}, {{"JO"}}, "substr(WWLoc,1,2) COLLATE NOCASE IN ('JO')"},
      // An award made from the country file's spelling lists the log's.
      {{"Country", "Country", "", "", true, true}, {{"FO/c"}}, "\"Country\" COLLATE NOCASE IN ('FO/c')"},
  };
  for (const auto& c : cases) {
    const QString statement = AwardCellStatement(c.Award, c.Keys, filter, true, {"40M"});
    EXPECT_TRUE(statement.contains(QLatin1String(c.Part))) << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("BandADIF IN ('40M') AND Mode IN ('CW')")));
  }
}

TEST(AwardResults, CriteriaHints)
{
  ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
  const auto description = [](const QString& IOTA) {
    return IOTA == QLatin1String("EU-005") ? QStringLiteral("Great Britain") : QString();
  };
  const struct {
    const char* Field;
    const char* Value;
    const char* Hint;  // the hint's first line
  } cases[] = {
      {"Country", "DL", "DL: Fed. Rep. of Germany"},
      {"Country", "FO/c", "FO/C: Clipperton Island"},  // the country file's own spelling
      {"Country", "ZZZ", "Country not found!"},        // no such entity
      {"IOTA", "EU-005", "EU-005"},
      {"WAZ", "14", ""},  // no hint for other fields
  };
  for (const auto& c : cases) {
    const QString hint = AwardCriteriaHint(QLatin1String(c.Field), QLatin1String(c.Value), description);
    EXPECT_EQ(hint.split(QStringLiteral("\r\n")).first(), QLatin1String(c.Hint)) << c.Field << " " << c.Value;
  }
  EXPECT_EQ(AwardCriteriaHint(QStringLiteral("IOTA"), QStringLiteral("EU-005"), description),
            QStringLiteral("EU-005\r\nGreat Britain"));
}

}  // namespace
