// The worked-multiplier tables: whether a value is new and recording it, per
// kind of counting (once, per band, per mode, per band and mode).

#include "contest/ContestCfg.h"

#include <gtest/gtest.h>

namespace {

struct TStep {
  const char* Value;
  int Kind;  // = its MultType
  const char* Band;
  const char* Mode;
  bool New;  // IsNewMult before, and AddWkdMult's answer
  const char* Why;
};

// The steps run in order against the same tables, so a row's answer depends on the rows above it;
// moving one can change others. Each kind has its own table, which is why DL is new again when a
// kind first appears.
const TStep Steps[] = {
    {"DL", 0, "20M", "CW", true, "once per contest: first time"},
    {"DL", 0, "40M", "SSB", false, "once per contest: anywhere again"},
    {"DL", 1, "20M", "CW", true, "per band: first time"},
    {"DL", 1, "20M", "SSB", false, "per band: same band, other mode"},
    {"DL", 1, "40M", "CW", true, "per band: second band is new again"},
    {"DL", 1, "20M", "CW", false, "per band: first band again"},
    {"DL", 2, "20M", "CW", true, "per mode: first time"},
    {"DL", 2, "40M", "CW", false, "per mode: other band, same mode"},
    {"DL", 2, "20M", "SSB", true, "per mode: other mode"},
    {"DL", 3, "20M", "CW", true, "band and mode: first time"},
    {"DL", 3, "20M", "SSB", true, "band and mode: other mode"},
    {"DL", 3, "40M", "CW", true, "band and mode: other band"},
    {"DL", 3, "40M", "CW", false, "band and mode: same again"},
    {"AA", 1, "20M", "CW", true, "a value sorted before the others"},
    {"-", 0, "20M", "CW", false, "a dash is never a multiplier"},
    {"  ", 1, "20M", "CW", false, "blanks are never a multiplier"},
    {"G", 1, "6M", "CW", false, "a band outside the contest"},
    {"G", 1, "20M", "FM", false, "a mode outside the contest"},
    {"G", 1, "20m", "CW", false, "band names compare exactly"},
    {"G", 7, "20M", "CW", false, "a kind the contest does not have"},
};

class WorkedMultTest : public testing::Test {
protected:
  void SetUp() override
  {
    TContestCfg& cfg = ContestCfg();
    // The configuration is one shared object, so it is emptied both before and after a test to
    // keep other tests' multipliers out.
    cfg.Clear();
    cfg.Mode = {{"CW", 0}, {"SSB", 1}};
    cfg.Band = {{"20M", 1, 0}, {"40M", 2, 1}};
    // Index and type are kept equal, so Kind in a step selects both the table and the way of
    // counting. Only 0 to 3 exist, which makes 7 an unknown kind.
    for (std::uint16_t type = 0; type < 4; ++type) {
      cfg.Mults.push_back(TMults{QStringLiteral("Kind%1").arg(type), {}, type});
      cfg.WkdMults.push_back(std::make_unique<TQZTable>());
      // Mode has to be filled before this call, as the table is built from it.
      CreateWkdMultTable(*cfg.WkdMults.back(), cfg.Mults.back(), cfg.Mode);
    }
  }
  void TearDown() override { ContestCfg().Clear(); }
};

TEST_F(WorkedMultTest, EachKindCountsAsItsTypeSays)
{
  for (const TStep& step : Steps) {
    SCOPED_TRACE(step.Why);
    // Asking must not record anything, or the add on the next line would already answer false for
    // a new value.
    EXPECT_EQ(IsNewMult(step.Value, step.Kind, step.Band, step.Mode), step.New);
    EXPECT_EQ(AddWkdMult(step.Value, step.Kind, step.Band, step.Mode), step.New);
    // Holds for refused values too: they were not stored, yet they are still not new.
    EXPECT_FALSE(IsNewMult(step.Value, step.Kind, step.Band, step.Mode));
  }
  // Neither a dash nor blanks were stored; the rows stay sorted.
  TQZTable& perBand = *ContestCfg().WkdMults[1];
  QStringList values;
  for (perBand.First(); !perBand.Eof(); perBand.Next()) {
    values << perBand.FieldByName("Mult")->AsString();
  }
  // AA was added after DL but comes first, and G is absent because its band, mode or kind was
  // refused.
  EXPECT_EQ(values, QStringList({"AA", "DL"}));
  // DL on 40M added no second row to the table that counts once per contest.
  EXPECT_EQ(ContestCfg().WkdMults[0]->RecordCount(), 1);
}

TEST_F(WorkedMultTest, CheckBandAndModeAnswerTheNameOrNothing)
{
  EXPECT_EQ(ContestCfg().CheckBand("40M"), QStringLiteral("40M"));
  EXPECT_EQ(ContestCfg().CheckBand("80M"), QString());
  EXPECT_EQ(ContestCfg().CheckMode("SSB"), QStringLiteral("SSB"));
  EXPECT_EQ(ContestCfg().CheckMode("ssb"), QString());
  EXPECT_EQ(ModeNumberOf("SSB"), 1);
  // An unknown mode gives -1, since 0 is a valid number and belongs to CW here.
  EXPECT_EQ(ModeNumberOf("RTTY"), -1);
}

}  // namespace
