// QSOs of other programs' logs imported and counted through the award
// crosstab and the DXCC hint, each against the cell it must fill: sideband
// QSOs logged as USB or LSB, an entity with a lower-case prefix in the
// country file, a record with a DXCC code but no zones, a portable prefix
// without a digit, African Italy, and frequencies on a band's upper edge.

#include "contest/AwardCrosstab.h"
#include "contest/WkdCfmQuery.h"
#include "logstore/ImportMerge.h"
#include "refdata/CountryLookup.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

namespace {

const QString Fixture = QStringLiteral(ZELQO_SOURCE_DIR "/tests/contest/fixtures/AwardCounts.adi");

class AwardImportCounts : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    // The shipped country data: its companion file gives the ADIF codes.
    FreeCountryTables();
    ASSERT_TRUE(LoadCountryTables(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0));
    FModule->CreateTable(QStringLiteral("Imported"));
    ASSERT_TRUE(FModule->SetLogName(QStringLiteral("Imported")));
    TImportMerge merge(*FModule, TImportOptions());
    ASSERT_TRUE(ImportADIFFile(Fixture, [&merge](TADIFRecord& Record, int Percent, const char* Text, int Length) {
      return merge.AddImportedQSOToLog(Record, Percent, Text, Length);
    }));
    merge.Commit();
    ASSERT_EQ(merge.Counters.ImportRecords, 8);
    FillBandADIFList(FFilter.Bands, true);
    FillModeList(FFilter.Modes, true);
    FFilter.Logs = {QStringLiteral("Imported")};
  }

  // The award's cell of a reference on a band, read as the window reads it.
  QString AwardCell(const QString& AwardsFile, const QString& Award, const QString& Reference, const QString& Band)
  {
    TAttachedAwards attached(FModule->LogConnection, AwardsFile);
    const TCrosstab table =
        OpenAwardCrosstab(FModule->LogConnection, ReadAwardDefinition(FModule->LogConnection, Award), FFilter, true);
    const int row = table.Keys.indexOf(QStringList{Reference});
    const int column = table.Columns.indexOf(Band);
    if (row < 0 || column < 0) {
      return QStringLiteral("no such cell");
    }
    return GetCfmWkd(table.Cells[row][column], false, FFilter.Methods).CfmWkdValue;
  }

  // The DXCC hint's cell of the entity of Call on a band in a mode.
  QString HintCell(const QString& Call, const QString& Band, const QString& Mode)
  {
    TCountryData data;
    GetCountryDataForCall(Call, TodayDayNumber(), data);
    TWkdCfmOptions options;
    options.Logs = FFilter.Logs;
    options.Bands = FFilter.Bands;
    options.GridModes = FFilter.Modes;
    const TWkdCfmAward award = InitAwardData(QStringLiteral("DXCC"));
    const TWkdCfmCells cells = FillWkdCfmCells(
        RunCrosstab(FModule->LogConnection, BuildWkdCfmQuery(award, {data.MainPref}, options), WkdCfmLogModes(options)),
        options);
    return cells[options.Bands.indexOf(Band)][options.GridModes.indexOf(Mode)];
  }

  TAwardFilter FFilter;
};

TEST_F(AwardImportCounts, EveryQSOFillsItsCell)
{
  const QString shipped = TestProgramFolder() + QStringLiteral("/Awards/AwardsBase.mdb");
  // An award database made before the shipped one spelt its references as
  // the country file does ("FO/c"); it counts the same.
  const QString older = FDir.filePath(QStringLiteral("AwardsBase.mdb"));
  ASSERT_TRUE(QFile::copy(shipped, older));
  QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner);
  {
    TSqlConnection awards;
    ASSERT_TRUE(awards.Open(older, somExisting));
    awards.Execute(QStringLiteral("UPDATE Country SET FirstCriteria = 'FO/c' WHERE FirstCriteria = 'FO/C'"));
  }
  const struct {
    const char* Award;
    const char* Reference;
    const char* Band;
    const char* Cell;
    const char* Why;
  } cases[] = {
      {"Country", "K", "20M", "Cfm", "MODE=USB is SSB, a log mode"},
      {"Country", "K", "40M", "Wkd", "MODE=LSB"},
      {"Country", "VE", "20M", "Wkd", "DXCC code without zones"},
      {"Country", "OH", "20M", "Wkd", "OH/DF7PN is Finland"},
      {"Country", "OH0", "20M", "", "not Aland"},
      {"Country", "I", "20M", "Wkd", "IG9 counts as Italy"},
      {"Country", "DL", "20M", "Wkd", "14.350 MHz without BAND is 20 m"},
      {"Country", "DL", "6M", "Wkd", "54.000 MHz is 6 m"},
      {"Country", "DL", "5M", "", "not 5 m"},
      {"WAZ", "04", "20M", "Wkd", "VE3 is CQ zone 4"},
      {"WAZ", "03", "40M", "Wkd", "W7 is CQ zone 3"},
      {"WAZ", "33", "20M", "Wkd", "IG9's own zone"},
      {"ITU", "04", "20M", "Wkd", "VE3 is ITU zone 4"},
      {"ITU", "06", "40M", "Wkd", "W7 is ITU zone 6"},
      {"ITU", "37", "20M", "Wkd", "IG9's own ITU zone"},
  };
  for (const QString& awards : {shipped, older}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Award) + " " + c.Reference + " " + c.Band + ": " + c.Why);
      EXPECT_EQ(AwardCell(awards, QLatin1String(c.Award), QLatin1String(c.Reference), QLatin1String(c.Band)),
                QLatin1String(c.Cell));
    }
    SCOPED_TRACE(awards.toStdString());
    const QString clipperton = awards == shipped ? QStringLiteral("FO/C") : QStringLiteral("FO/c");
    EXPECT_EQ(AwardCell(awards, QStringLiteral("Country"), clipperton, QStringLiteral("20M")), u"Cfm");
  }
  // The hint of a spotted call finds the same QSOs.
  EXPECT_EQ(HintCell(QStringLiteral("TX5S"), QStringLiteral("20M"), QStringLiteral("CW")), u"Cfm");
  EXPECT_EQ(HintCell(QStringLiteral("K1ZZ"), QStringLiteral("20M"), QStringLiteral("SSB")), u"Cfm");
  EXPECT_EQ(HintCell(QStringLiteral("K1ZZ"), QStringLiteral("40M"), QStringLiteral("SSB")), u"Wkd");
  EXPECT_EQ(HintCell(QStringLiteral("OH2BH"), QStringLiteral("20M"), QStringLiteral("CW")), u"Wkd");
  EXPECT_EQ(HintCell(QStringLiteral("DL5ZZ"), QStringLiteral("6M"), QStringLiteral("FM")), u"Wkd");
}

TEST_F(AwardImportCounts, SidebandQSOsKeepTheirSubMode)
{
  TSqlStatement rows = FModule->LogConnection.Prepare(
      QStringLiteral("SELECT Call, Mode, SubMode FROM Imported WHERE Call IN ('K1ABC', 'W7DKE') ORDER BY Call"));
  QStringList modes;
  while (rows.Step()) {
    modes << rows.ColumnText(0) + u' ' + rows.ColumnText(1) + u'/' + rows.ColumnText(2);
  }
  EXPECT_EQ(modes, (QStringList{"K1ABC SSB/USB", "W7DKE SSB/LSB"}));
}

}  // namespace
