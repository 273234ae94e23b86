#include "station/bandplan/BandModeFunctionUnit.h"

#include "Utils/StringUtils.h"
#include "station/bandplan/BandModeFiles.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using testing::EndsWith;
using testing::HasSubstr;

namespace {

const QString ShippedProgramFolder = QStringLiteral(ZELQO_SOURCE_DIR "/data/");

// The database side in memory: the imports store rows, the reload reads them
// back as the SQL would (visible rows; bands sorted by value and low edge).
class TFakeBandModeDatabase : public TBandModeDatabase {
public:
  bool HasLogTable(const QString& Table) override
  {
    return (Table == QLatin1String("Bands") && HasBands) || (Table == QLatin1String("Modes") && HasModes);
  }
  void RebuildBands(const std::vector<TBandRow>& Rows) override
  {
    Bands = Rows;
    HasBands = true;
    ++BandRebuilds;
  }
  void RebuildModes(const std::vector<TModeRow>& Rows) override
  {
    Modes = Rows;
    HasModes = true;
  }
  void ReplaceSubModes(const std::vector<TSubModeRow>& Rows) override { SubModes = Rows; }
  std::vector<TBandRow> ReadVisibleBands() override
  {
    std::vector<TBandRow> rows;
    std::copy_if(Bands.begin(), Bands.end(), std::back_inserter(rows), [](const TBandRow& R) { return R.Visible; });
    std::stable_sort(rows.begin(), rows.end(), [](const TBandRow& A, const TBandRow& B) {
      return A.BandName != B.BandName ? A.BandName < B.BandName : A.LowFreq < B.LowFreq;
    });
    return rows;
  }
  std::vector<TModeRow> ReadVisibleModes() override
  {
    std::vector<TModeRow> rows;
    std::copy_if(Modes.begin(), Modes.end(), std::back_inserter(rows), [](const TModeRow& R) { return R.Visible; });
    return rows;
  }
  std::vector<TLogModeToADIFMode> ReadLogModesToADIFModes() override { return ToADIF; }
  std::vector<TADIFModeToLogMode> ReadADIFModesToLogModes() override { return FromADIF; }
  std::vector<TExtProgModeToLogmode> ReadExtProgModesToLogModes() override { return ExtProg; }

  bool HasBands = false;
  bool HasModes = false;
  int BandRebuilds = 0;
  std::vector<TBandRow> Bands;
  std::vector<TModeRow> Modes;
  std::vector<TSubModeRow> SubModes;
  std::vector<TLogModeToADIFMode> ToADIF;
  std::vector<TADIFModeToLogMode> FromADIF;
  std::vector<TExtProgModeToLogmode> ExtProg;
};

TBandRow Row(double Band, const char* ADIF, double Low, double High, const char* Mode, const char* Profile = "")
{
  TBandRow row;
  row.BandName = Band;
  row.BandADIF = QLatin1String(ADIF);
  row.LowFreq = Low;
  row.HighFreq = High;
  row.Mode = QLatin1String(Mode);
  row.TrxMode = QStringLiteral("USB");
  row.Profile = QLatin1String(Profile);
  return row;
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
  QDir().mkpath(QFileInfo(FileName).path());
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(Bytes);
}

class BandModeTest : public testing::Test {
protected:
  void SetUp() override { SetBandModeFolders(ShippedProgramFolder, DataDir.path()); }
  void TearDown() override { FreeBandModeTables(); }

  void LoadShipped()
  {
    PrepareBandModeTables(Database);
    ImportSubModes(Database);
    ASSERT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  }

  QTemporaryDir DataDir;
  TFakeBandModeDatabase Database;
};

// ---- The shipped files --------------------------------------------------------

TEST_F(BandModeTest, ShippedFilesImportAndCoverEveryAdifBand)
{
  LoadShipped();
  EXPECT_GT(Database.Bands.size(), 100u);
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList adifBands;
  for (const QStringList& row : ReadTestTable(QStringLiteral("adif/ADIF_316_bands.tsv"))) {
    adifBands.append(row[0].toUpper());
    // Each ADIF band's middle and both its edges (ADIF's limits are
    // inclusive) lie in the band of that name.
    for (const double freq : {row[1].toDouble(), (row[1].toDouble() + row[2].toDouble()) / 2, row[2].toDouble()}) {
      EXPECT_EQ(GetBandADIFFromFreq(freq), row[0].toUpper()) << freq;
    }
  }
  EXPECT_EQ(bands, adifBands);
  for (const TBandRow& row : Database.Bands) {
    EXPECT_NE(StrToTrxMode(row.TrxMode), TrxModeUnknown) << row.BandADIF.toStdString();
    EXPECT_LT(row.LowFreq, row.HighFreq) << row.BandADIF.toStdString();
  }
}

TEST_F(BandModeTest, ShippedModesKnowEveryAdifModeAndSubMode)
{
  LoadShipped();
  size_t subModes = 0;
  for (const QStringList& row : ReadTestTable(QStringLiteral("adif/ADIF_316_modes_submodes.tsv"))) {
    const bool importOnly = row.size() > 3 && row[3] == QLatin1String("true");
    if (row[0] == QLatin1String("MODE") && !importOnly) {
      EXPECT_TRUE(IsKnownMode(row[1], false, true)) << row[1].toStdString();
      EXPECT_FALSE(GetModeDXCC(row[1]).isEmpty()) << row[1].toStdString();
    }
    subModes += (row[0] == QLatin1String("SUBMODE") && !importOnly) ? 1 : 0;
  }
  EXPECT_EQ(Database.SubModes.size(), subModes);
  const auto ft4 = std::find_if(Database.SubModes.begin(), Database.SubModes.end(),
                                [](const TSubModeRow& R) { return R.SubMode == QLatin1String("FT4"); });
  ASSERT_NE(ft4, Database.SubModes.end());
  EXPECT_EQ(ft4->Mode, QStringLiteral("MFSK"));
}

struct TFreqCase {
  double Freq;
  double Band;
  const char* ADIF;
};

TEST_F(BandModeTest, BandFromFreqAgainstShippedPlan)
{
  LoadShipped();
  const TFreqCase cases[] = {
      // A band's upper edge is the band's; an edge between two segments of
      // one band belongs to the segment above it.
      {14.074, 14, "20M"},
      {14.0, 14, "20M"},
      {14.3499, 14, "20M"},
      {14.35, 14, "20M"},
      {14.3501, 0, ""},
      {1.8, 1.8, "160M"},
      {3.6, 3.5, "80M"},
      {7.3, 7, "40M"},
      {10.0, 10, "30M"},
      {29.6, 28, "10M"},
      {54.0, 50, "6M"},
      {54.001, 54, "5M"},
      {53.999, 50, "6M"},
      {144.3, 144, "2M"},
      {432.2, 420, "70CM"},
      {0.1365, 0.136, "2190M"},
      {9.0, 0, ""},
      {0, 0, ""},
      {-1, 0, ""},
      {NAN, 0, ""},
      {1296.2, 1240, "23CM"},
      {7500000, 300000, "SUBMM"},
      {7500000.1, 0, ""},
  };
  for (const TFreqCase& c : cases) {
    EXPECT_EQ(GetBandFromFreq(c.Freq), c.Band) << c.Freq;
    EXPECT_EQ(GetBandADIFFromFreq(c.Freq), QLatin1String(c.ADIF)) << c.Freq;
  }
}

TEST_F(BandModeTest, NearestBandCountsOnlyDistancesBelowTheFrequency)
{
  LoadShipped();
  const std::pair<double, const char*> cases[] = {
      {14.2, "20M"},  // inside
      {14.5, "20M"},  // 0.5 from 14, 3.5 from 18
      {16.0, "20M"},  // 2 from 14 and from 18: the first wins
      {9.0, "30M"},   // 1 from 10
      {0.05, ""},     // 0.086 from 0.136 is more than 0.05
      {0, ""},
  };
  for (const auto& [freq, adif] : cases) {
    EXPECT_EQ(GetNearestBandADIF(freq), QLatin1String(adif)) << freq;
  }
}

TEST_F(BandModeTest, BandNamesLimitsAndSegments)
{
  LoadShipped();
  EXPECT_EQ(GetBandFromBandADIF(QStringLiteral("20m")), 14);
  EXPECT_EQ(GetBandFromBandADIF(QStringLiteral("21M")), 0);
  EXPECT_EQ(GetBandADIFFromBand(1.8), QStringLiteral("160M"));
  EXPECT_EQ(GetBandADIFFromBand(1.9), QString());
  EXPECT_TRUE(IsBandADIF(QStringLiteral("70CM")));
  EXPECT_FALSE(IsBandADIF(QString()));
  double low = 1;
  double high = 1;
  GetBandLimits(QStringLiteral("20M"), low, high);
  EXPECT_EQ(low, 14.0);
  EXPECT_EQ(high, 14.35);
  GetBandLimits(QStringLiteral("NONE"), low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  quint64 lowHz = 0;
  quint64 highHz = 0;
  GetBandLimitsHz(QStringLiteral("40M"), lowHz, highHz);
  EXPECT_EQ(lowHz, 7000000u);
  EXPECT_EQ(highHz, 7300000u);
  EXPECT_EQ(GetSegmentLowFreq(QStringLiteral("20M"), QStringLiteral("SSB")), 14.1);
  EXPECT_EQ(GetSegmentLowFreq(QStringLiteral("20M"), QString()), 0);
  EXPECT_EQ(GetBandColorFromFreq(14.010), 0xFEFDD6);
  EXPECT_EQ(GetBandColorFromFreq(14.075), 0xFFCDE4);
  // Upper edges count here, unlike elsewhere.
  EXPECT_EQ(GetTrxModeForMode(QStringLiteral("CW"), 14.070), TrxModeCW);
  EXPECT_EQ(GetTrxModeForMode(QStringLiteral("CW"), 14.2), TrxModeUnknown);
}

// ---- Mode lookups -------------------------------------------------------------------

TEST_F(BandModeTest, ModeGroupsAndReportsOfShippedModes)
{
  LoadShipped();
  const struct {
    const char* Mode;
    const char* Group;
    const char* Report;
  } cases[] = {
      {"", "", "599"},
      {"???", "", "599"},
      {"CW", "CW", "599"},
      {"SSB", "PHONE", "59"},
      {"RTTY", "DIGITAL", "599"},
      {"FT8", "DIGITAL", "-10"},
      {"PSK31", "DIGITAL", "599"},
      {"C4FM", "PHONE", "59"},
      {"SSTV", "PHONE", "59"},
      {"XYZ", "", "599"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetModeDXCC(QLatin1String(c.Mode)), QLatin1String(c.Group)) << c.Mode;
    EXPECT_EQ(GetDefaultReport(QLatin1String(c.Mode)), QLatin1String(c.Report)) << c.Mode;
  }
}

TEST_F(BandModeTest, ModeTableRulesOnFixtureRows)
{
  Database.HasBands = Database.HasModes = true;
  Database.Modes = {{"PSK31", "digital", "599", true}, {"PSK", "DIGITAL", "579", true}, {"RTTY", "RTTY", "589", true},
                    {"???", "PHONE", "11", true},      {"SSB", "PHONE", "59", true},    {"FM", "PHONE", "57", true},
                    {"AM", "PHONE", "58", false}};
  LoadBandModeTables(Database);
  // Containment: PSK finds the PSK31 row first; groups are upper-cased.
  EXPECT_EQ(GetModeDXCC(QStringLiteral("PSK")), QStringLiteral("DIGITAL"));
  EXPECT_EQ(GetDefaultReport(QStringLiteral("PSK")), QStringLiteral("599"));
  EXPECT_EQ(GetModeDXCC(QStringLiteral("RTTY")), QStringLiteral("DIGITAL"));
  EXPECT_EQ(GetDefaultReport(QStringLiteral("???")), QStringLiteral("599"));
  EXPECT_EQ(GetDefaultReport(QStringLiteral("AM")), QStringLiteral("599"));  // invisible row
  EXPECT_TRUE(IsKnownMode(QStringLiteral("PHONE"), true, true));
  EXPECT_FALSE(IsKnownMode(QStringLiteral("PHONE"), false, true));
  EXPECT_FALSE(IsKnownMode(QStringLiteral("PSK3"), false, true));
  EXPECT_TRUE(IsKnownMode(QStringLiteral("PSK3"), false, false));
  EXPECT_FALSE(IsKnownMode(QString(), true, false));
  EXPECT_EQ(GetModeListForModeDXCC(QStringLiteral("PHONE"), QStringLiteral(","), true),
            QStringLiteral("'\?\?\?','SSB','FM'"));
  EXPECT_EQ(GetModeListForModeDXCC(QStringLiteral("CW"), QStringLiteral(","), false), QString());
  EXPECT_EQ(GetModeForModeType(QStringLiteral("PHONE"), mtLogModeFromDXCCMode, true),
            QStringLiteral("'\?\?\?','SSB','FM'"));
  EXPECT_EQ(GetModeForModeType(QStringLiteral("PHONE"), mtLogModeFromDXCCMode, false),
            QStringLiteral("???\nSSB\nFM\n"));
  EXPECT_EQ(GetModeForModeType(QStringLiteral("FM"), mtDXCC, true), QStringLiteral("'PHONE'"));
  EXPECT_EQ(GetModeForModeType(QStringLiteral("O'X"), mtLog, true), QStringLiteral("'O''X'"));
  QStringList modes{QStringLiteral("ssb")};
  FillModeList(modes, false);
  EXPECT_EQ(modes, (QStringList{"ssb", "PSK31", "PSK", "RTTY", "???", "FM"}));
  FillModeDXCCList(modes, true);
  EXPECT_EQ(modes, (QStringList{"CW", "PHONE", "DIGITAL"}));
}

TEST_F(BandModeTest, ModeMappings)
{
  Database.HasBands = Database.HasModes = true;
  Database.ToADIF = {{"FT4", "", "MFSK", "FT4"}, {"USB", "", "SSB", "USB"}};
  Database.FromADIF = {{"MFSK", "FT4", "FT4", ""}, {"SSB", "", "SSB", ""}};
  Database.ExtProg = {{"MFSK16", "MFSK", "MFSK16"}};
  LoadBandModeTables(Database);
  QByteArray adifMode;
  QByteArray adifSubMode;
  LogModeToADIFMode(QStringLiteral("FT4"), QString(), adifMode, adifSubMode);
  EXPECT_EQ(adifMode, "MFSK");
  EXPECT_EQ(adifSubMode, "FT4");
  LogModeToADIFMode(QStringLiteral("FT4"), QStringLiteral("X"), adifMode, adifSubMode);
  EXPECT_EQ(adifMode, "FT4");
  EXPECT_EQ(adifSubMode, "X");
  QString mode = QStringLiteral("keep");
  QString subMode = QStringLiteral("keep");
  EXPECT_TRUE(ADIFModeToLogMode("MFSK", "FT4", mode, subMode));
  EXPECT_EQ(mode, QStringLiteral("FT4"));
  EXPECT_EQ(subMode, QString());
  mode = QStringLiteral("keep");
  EXPECT_FALSE(ADIFModeToLogMode("MFSK", "", mode, subMode));
  EXPECT_EQ(mode, QStringLiteral("keep"));
  EXPECT_TRUE(ExtProgModeToLogMode(QStringLiteral("MFSK16"), mode, subMode));
  EXPECT_EQ(subMode, QStringLiteral("MFSK16"));
  EXPECT_FALSE(ExtProgModeToLogMode(QStringLiteral("mfsk16"), mode, subMode));
}

TEST_F(BandModeTest, SubModesWrittenAsModesBecomeTheirLogMode)
{
  LoadShipped();
  const struct {
    const char* Mode;
    const char* SubMode;
    bool Changed;
    const char* NewMode;
    const char* NewSubMode;
  } cases[] = {
      {"USB", "", true, "SSB", "USB"},
      {"lsb", "", true, "SSB", "LSB"},
      {"USB", "USB", true, "SSB", "USB"},
      {"SSB", "USB", false, "SSB", "USB"},
      {"SSB", "", false, "SSB", ""},
      {"FT4", "", false, "FT4", ""},  // a log mode that ADIF has as a sub-mode stays ours
      {"CW", "", false, "CW", ""},
      {"XYZ", "", false, "XYZ", ""},
      {"", "", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Mode) + "/" + c.SubMode);
    QString mode = QLatin1String(c.Mode);
    QString subMode = QLatin1String(c.SubMode);
    EXPECT_EQ(NormalizeModeAndSubMode(mode, subMode), c.Changed);
    EXPECT_EQ(mode, QLatin1String(c.NewMode));
    EXPECT_EQ(subMode, QLatin1String(c.NewSubMode));
    // An ADIF record that names the sub-mode as its mode reads the same way.
    QString logMode;
    QString logSubMode;
    if (c.Changed) {
      EXPECT_TRUE(ADIFModeToLogMode(c.Mode, c.SubMode, logMode, logSubMode));
      EXPECT_EQ(logMode, QLatin1String(c.NewMode));
      EXPECT_EQ(logSubMode, QLatin1String(c.NewSubMode));
    }
  }
}

TEST_F(BandModeTest, ModeForFrequencyNarrowedToAllowedModes)
{
  LoadShipped();
  QString mode;
  quint32 radioMode = 0;
  GetModeDataFromFreq(mode, radioMode, nullptr, 14.074);
  EXPECT_EQ(mode, QStringLiteral("FT8"));
  EXPECT_EQ(radioMode, TrxModeDIG_U);
  GetModeDataFromFreq(mode, radioMode, nullptr, 9.0);
  EXPECT_EQ(mode, QString());
  EXPECT_EQ(radioMode, TrxModeUnknown);
  const QStringList contest{QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("RTTY")};
  // In the list: kept.
  GetModeDataFromFreq(mode, radioMode, &contest, 14.010);
  EXPECT_EQ(mode, QStringLiteral("CW"));
  // FT8 is not allowed: the allowed mode of its group, with the segment's radio mode.
  GetModeDataFromFreq(mode, radioMode, &contest, 14.075);
  EXPECT_EQ(mode, QStringLiteral("RTTY"));
  EXPECT_EQ(radioMode, TrxModeDIG_U);
  // No segment: the first allowed mode and its radio mode there.
  const QStringList one{QStringLiteral("CW")};
  GetModeDataFromFreq(mode, radioMode, &one, 14.2);
  EXPECT_EQ(mode, QStringLiteral("CW"));
  EXPECT_EQ(radioMode, TrxModeUnknown);
  GetModeDataFromFreq(mode, radioMode, &contest, 9.0);
  EXPECT_EQ(mode, QStringLiteral("CW"));
  const QStringList phoneOnly{QStringLiteral("SSB"), QStringLiteral("FM")};
  GetModeDataFromFreq(mode, radioMode, &phoneOnly, 14.010);
  EXPECT_EQ(mode, QStringLiteral("SSB"));
  EXPECT_EQ(radioMode, TrxModeUnknown);  // no SSB segment holds 14.010
}

// ---- Building segments from rows ----------------------------------------------------

TEST_F(BandModeTest, RowsMergeAndMeetWithoutGapOrOverlap)
{
  Database.HasBands = Database.HasModes = true;
  TBandRow hidden = Row(7, "40M", 7.040, 7.050, "RTTY");
  hidden.Visible = false;
  Database.Bands = {Row(14, "20M", 14.000, 14.070, "CW"),
                    Row(14, "20M", 14.060, 14.080, "CW"),
                    Row(14, "20M", 14.070, 14.350, "SSB"),
                    Row(7, "40M", 7.000, 7.030, "CW"),
                    hidden,
                    Row(7, "40M", 7.050, 7.100, "SSB"),
                    Row(7, "40M", 7.100, 7.200, "CW")};
  LoadBandModeTables(Database);
  QString mode;
  quint32 radioMode = 0;
  const auto modeAt = [&](double F) {
    GetModeDataFromFreq(mode, radioMode, nullptr, F);
    return mode;
  };
  EXPECT_EQ(modeAt(14.069), QStringLiteral("CW"));
  EXPECT_EQ(modeAt(14.070), QStringLiteral("SSB"));  // the CW segment was cut back to 14.070
  EXPECT_EQ(modeAt(7.045), QStringLiteral("CW"));    // the hidden row's gap closed by the CW segment
  EXPECT_EQ(modeAt(7.150), QStringLiteral("CW"));    // CW, SSB, CW: three segments
  EXPECT_EQ(modeAt(7.060), QStringLiteral("SSB"));
  EXPECT_EQ(GetSegmentLowFreq(QStringLiteral("40M"), QStringLiteral("CW")), 7.000);
}

TEST_F(BandModeTest, IndexedLookupMatchesFirstSegmentInPlanOrder)
{
  // Overlapping bands of different names and band values inside other bands:
  // the binary search must still give the first segment in plan order. Each
  // row is a band of its own, so its upper edge is inside it.
  Database.HasBands = Database.HasModes = true;
  Database.Bands = {Row(1, "A", 1.0, 3.0, "CW"),  Row(2, "B", 2.0, 5.0, "CW"), Row(2.5, "C", 0.5, 1.5, "CW"),
                    Row(4, "D", 4.5, 6.0, "CW"),  Row(6, "E", 6.0, 6.0, "CW"), Row(9, "F", 8.0, 7.0, "CW"),
                    Row(10, "G", 2.5, 12.0, "CW")};
  LoadBandModeTables(Database);
  const std::vector<TBandRow> rows = Database.ReadVisibleBands();
  for (double f = -0.25; f <= 13.0; f += 0.125) {
    QString expected;
    for (const TBandRow& row : rows) {
      if ((row.LowFreq <= f && f <= row.HighFreq && row.LowFreq < row.HighFreq) || f == row.BandName) {
        expected = row.BandADIF;
        break;
      }
    }
    EXPECT_EQ(GetBandADIFFromFreq(f), expected) << f;
  }
}

TEST_F(BandModeTest, ProfilesFollowTheRowThatAddsASegment)
{
  WriteFile(DataDir.filePath(QStringLiteral("INI/profile.ini")),
            "[Contest]\nCallsign=XX1X\nLocator=JO01AA\nUseGPS=True\n[Merged]\nCallsign=YY1Y\n");
  Database.HasBands = Database.HasModes = true;
  Database.Bands = {Row(14, "20M", 14.000, 14.050, "CW", " Contest "), Row(14, "20M", 14.050, 14.070, "CW", "Merged"),
                    Row(14, "20M", 14.070, 14.350, "SSB")};
  for (int pass = 0; pass < 2; ++pass) {
    LoadBandModeTables(Database);
    EXPECT_EQ(GetProfileIndexForFreq(14.010), 0);
    EXPECT_EQ(GetProfileIndexForFreq(14.060), -1);  // the merged row's profile is not used
    EXPECT_EQ(GetProfileIndexForFreq(14.0), 0);
    TProfileForFreq profile;
    ASSERT_TRUE(GetProfileForFreq(0, profile));
    EXPECT_EQ(profile.Profile, QStringLiteral("Contest"));
    EXPECT_EQ(profile.Callsign, QStringLiteral("XX1X"));
    EXPECT_EQ(profile.Locator, QStringLiteral("JO01AA"));
    EXPECT_TRUE(profile.UseGPS);
    EXPECT_EQ(profile.High, 14.050);
    EXPECT_FALSE(GetProfileForFreq(1, profile));
  }
}

// ---- Files and imports -------------------------------------------------------------

TEST_F(BandModeTest, LineSplitting)
{
  const std::pair<const char*, int> cases[] = {
      {"a;b;c;d;e;f", 6}, {"a;b;c;d;e;f;", 6}, {"a;b;c;d;e;", 5}, {"a;b;c;d;e;;", 6}, {"a;;c", 3}, {"", 0}, {";", 1},
  };
  for (const auto& [line, count] : cases) {
    EXPECT_EQ(SplitBandModeLine(QLatin1String(line)).size(), count) << line;
  }
}

TEST_F(BandModeTest, ImportReadsFieldsAndSkipsOtherLines)
{
  QTemporaryDir program;
  WriteFile(program.filePath(QStringLiteral("DATA/BandPlan.txt")),
            "\xEF\xBB\xBF# comment\r\n14,0;20m;14000;14070;CW;CW;\r\n3.5;80M;3500;3600;Olivia;XX\r\n"
            "1.8;160M;1800;2000;SSB;\r\n");
  WriteFile(program.filePath(QStringLiteral("DATA/Modes.txt")), "# x\n CW ;CW;599\nSSB;PHONE\n");
  WriteFile(program.filePath(QStringLiteral("DATA/SubModes.txt")), "# x\n FT4 ; MFSK \nA;B;C\n");
  SetBandModeFolders(program.path(), DataDir.path());
  ImportBandPlan(Database);
  ImportModes(Database);
  ImportSubModes(Database);
  ASSERT_EQ(Database.Bands.size(), 2u);
  EXPECT_EQ(Database.Bands[0].BandName, 14.0);
  EXPECT_EQ(Database.Bands[0].BandADIF, QStringLiteral("20m"));
  EXPECT_EQ(Database.Bands[0].LowFreq, 14.0);
  EXPECT_EQ(Database.Bands[0].HighFreq, 14.07);
  EXPECT_EQ(Database.Bands[0].Color, 0xFEFDD6);
  EXPECT_TRUE(Database.Bands[0].Visible);
  EXPECT_EQ(Database.Bands[1].Color, 0xCEC8D4);
  EXPECT_EQ(StrToTrxMode(Database.Bands[1].TrxMode), TrxModeUnknown);
  ASSERT_EQ(Database.Modes.size(), 1u);
  EXPECT_EQ(Database.Modes[0].Mode, QStringLiteral(" CW "));  // modes are taken untrimmed
  ASSERT_EQ(Database.SubModes.size(), 1u);
  EXPECT_EQ(Database.SubModes[0].SubMode, QStringLiteral("FT4"));
  EXPECT_EQ(Database.SubModes[0].Mode, QStringLiteral("MFSK"));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(BandModeTest, MissingFileOrBadEdgeLeavesTheTable)
{
  QTemporaryDir program;
  SetBandModeFolders(program.path(), DataDir.path());
  ImportBandPlan(Database);
  ImportSubModes(Database);
  EXPECT_EQ(Database.BandRebuilds, 0);
  const auto messages = TestMessages().Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_THAT(messages[0].Text.toStdString(),
              EndsWith(("File " + program.path() + "/DATA/BandPlan.txt not found!").toStdString()));
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Error"));
  EXPECT_EQ(messages[0].Flags & mbIconMask, unsigned(mbIconError));
  EXPECT_THAT(messages[1].Text.toStdString(), HasSubstr("DATA/SubModes.txt not found!"));

  WriteFile(program.filePath(QStringLiteral("DATA/BandPlan.txt")),
            "1.8;160M;1800;2000;CW;CW\n14;20M;14000;14.35;SSB;USB\n");
  EXPECT_THROW(ImportBandPlan(Database), EConvertError);
  EXPECT_EQ(Database.BandRebuilds, 0);
}

// ---- Last frequency and formatting ----------------------------------------------

TEST_F(BandModeTest, LastFrequencyAndModePerBand)
{
  LoadShipped();
  SaveLastFreqAndMode(QStringLiteral("CW"), 14025000);
  SaveLastFreqAndMode(QStringLiteral("SSB"), 9000000);  // no band: nothing written
  quint64 freq = 1;
  QString mode;
  GetLastFreqAndMode(QStringLiteral("20M"), freq, mode, false);
  EXPECT_EQ(freq, 14025000u);
  EXPECT_EQ(mode, QStringLiteral("CW"));
  GetLastFreqAndMode(QStringLiteral("40M"), freq, mode, false);
  EXPECT_EQ(freq, 0u);
  EXPECT_EQ(mode, QString());
  GetLastFreqAndMode(QStringLiteral("40M"), freq, mode, true);
  EXPECT_EQ(freq, 7000000u);

  WriteHerzInPoint(QStringLiteral("20M"), 3, QStringLiteral("BM1"));
  WriteHerzInPoint(QStringLiteral("40M"), 9000, QStringLiteral("BM1"));
  EXPECT_EQ(ReadHerzInPoint(QStringLiteral("20M"), QStringLiteral("BM1")), 10u);
  EXPECT_EQ(ReadHerzInPoint(QStringLiteral("40M"), QStringLiteral("BM1")), 5000u);
  EXPECT_EQ(ReadHerzInPoint(QStringLiteral("80M"), QStringLiteral("BM1")), 100u);

  // Saved to the data folder when the tables are freed.
  FreeBandModeTables();
  const QString saved = DataDir.filePath(QStringLiteral("INI/LastFreq.ini"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_THAT(text.toStdString(), HasSubstr("[20M]"));
  EXPECT_THAT(text.toStdString(), HasSubstr("LastMode=CW"));
}

TEST_F(BandModeTest, Formatting)
{
  EXPECT_EQ(BandToStr(7), QStringLiteral("7"));
  EXPECT_EQ(BandToStr(1.8), QStringLiteral("1.8"));
  EXPECT_EQ(BandToStr(14.00001), QStringLiteral("14"));
  EXPECT_EQ(BandToStr(0.13574), QStringLiteral("0.1357"));
  EXPECT_EQ(FreqHzToKHzStr(14025000), QStringLiteral("14025.0"));
  EXPECT_EQ(FreqHzToKHzStr(7074550), QStringLiteral("7074.6"));
}

TEST_F(BandModeTest, LookupsRunWhileTheTablesReload)
{
  LoadShipped();
  std::atomic<bool> done = false;
  std::thread worker([&done] {
    while (!done) {
      const QString band = GetBandADIFFromFreq(14.074);
      EXPECT_TRUE(band == QLatin1String("20M")) << band.toStdString();
      EXPECT_EQ(GetModeDXCC(QStringLiteral("FT8")), QStringLiteral("DIGITAL"));
    }
  });
  for (int i = 0; i < 20; ++i) {
    LoadBandModeTables(Database);
  }
  done = true;
  worker.join();
}

TEST_F(BandModeTest, EmptyTablesGiveNoMatch)
{
  EXPECT_EQ(GetBandFromFreq(14.0), 0);
  EXPECT_EQ(GetNearestBandADIF(14.0), QString());
  EXPECT_EQ(GetModeDXCC(QStringLiteral("CW")), QString());
  EXPECT_EQ(GetDefaultReport(QStringLiteral("SSB")), QStringLiteral("599"));
  EXPECT_EQ(GetProfileIndexForFreq(14.0), -1);
}

}  // namespace
