#include "spots/ClusterParsing.h"

#include "Utils/UTCTime.h"
#include "platform/DateTime.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The shipped band plan and mode table and the public country file.
class ClusterParsingTest : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Folder = new QTemporaryDir;
    CreateBandPlanLog(Folder->path() + u'/', QStringLiteral("parse.qzd2"));
    LoadTestCountryTables();
  }

  static void TearDownTestSuite()
  {
    FreeBandModeTables();
    delete Folder;
    Folder = nullptr;
  }

  static QTemporaryDir* Folder;
};

QTemporaryDir* ClusterParsingTest::Folder = nullptr;

// The minute of the day of a day serial.
int MinuteOfDay(double Serial)
{
  return int(std::lround((Serial - std::floor(Serial)) * 1440)) % 1440;
}

bool ParseAnyLine(const QString& Line, TSpot& Spot)
{
  return Line.startsWith(QStringLiteral("DX de")) ? ParseDXSpotLine(Line, Spot) : ParseShowDXLine(Line, Spot);
}

QStringList CollectedLines()
{
  QFile file(TestDataFile(QStringLiteral("dxcluster/spot-lines-collected.txt")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty() && !line.startsWith('#')) {
      lines << QString::fromUtf8(line);
    }
  }
  return lines;
}

// Every line of the collection, in file order: live lines of clusters and
// skimmers, node frames, talk lines, SH/DX listing lines and CC11 lines.
TEST_F(ClusterParsingTest, CollectedLinesGiveTheirSpots)
{
  // A row of a line that gives no spot is its start alone.
  const struct {
    const char* Start;
    bool Matched = false;
    const char* Spotter = nullptr;
    quint64 Freq = 0;
    const char* DXCall = nullptr;
    const char* Comment = nullptr;
    int Minute = 0;  // of the day
  } rows[] = {
      {"DX de CT3FW:", true, "CT3FW", 21004800, "HC2AO", "599 TKS(CW)QSL READ,QRZ.COM", 21 * 60 + 32},
      // A spotter that is no call is no station that spotted.
      {"DX de $QRM:", false},
      {"DX de DL6NAA:", true, "DL6NAA", 10368887000, "DL7VTX/B", "55s in JO50VFjo62 never hrd B4", 15 * 60 + 5},
      // A locator after the time is not part of the comment.
      {"DX de OK1TEH:", true, "OK1TEH", 144000000, "C0NTEST", "-> www.darkside.cz/qrv.php", 13 * 60 + 28},
      {"DX de DK7UK:", true, "DK7UK", 50099000, "EA5/ON4CAU", "JN48QT<ES>IM98 QRP 5W LOOP ANT", 12 * 60 + 6},
      {"DX de UA3ZBK:", true, "UA3ZBK", 14170000, "UR8EW/QRP", "POWER 2-GU81+SPYDER", 12 * 60 + 11},
      // No colon after the spotter.
      {"DX de 9K2/K2SES", false},
      // 9.3 THz is no frequency a spot can have.
      {"DX de DK1CS:", false},
      // Below the band plan's lowest band (2190M from 135 kHz).
      {"DX de DH1TW:        23.0", false},
      {"DX de DH1TW    234.0", false},
      // Between 2190M and 630M: in no band, so it would have no band and
      // no mode.
      {"DX de DH1TW:       234.0", false},
      {"DX de DH1TW:     50105.0", true, "DH1TW", 50105000, "ZD6DYA", "", 15 * 60 + 5},
      {"PC11^", false},
      {"PC61^", false},
      {"DX de LZ5DI-#:", true, "LZ5DI-#", 24897000, "RA5R", "CW    18 dB  26 WPM  CQ", 9 * 60 + 23},
      {"DX de HG0Y-#:", true, "HG0Y-#", 14003900, "EA1EYL", "CW    27 dB  20 WPM  CQ", 9 * 60 + 33},
      {"DX de JH7CSU1-#:", true, "JH7CSU1-#", 3507000, "JA1QE", "CW    28 dB  24 WPM  CQ", 9 * 60 + 28},
      {"DX de DL9GTB-#:", true, "DL9GTB-#", 14027100, "HB9CCL", "CW    10 dB  20 WPM  CQ", 7 * 60 + 13},
      {"DX de SM6FMB-#:", true, "SM6FMB-#", 7011300, "DK7JI", "CW    11 dB  17 WPM  CQ", 7 * 60 + 31},
      // Eight digits followed by " Hz" are no time.
      {"DX de KD7HGL-#:", true, "KD7HGL-#", 14074000, "KF7MTE", "FT8    0 dB DE 14076268 Hz", 20 * 60 + 11},
      {"DX de SV1YH:", true, "SV1YH", 7047500, "UX1MW", "FT4 -06dB from KN98 2038Hz", 20 * 60 + 12},
      {"DX de OK1HRA-#:   1825.8", true, "OK1HRA-#", 1825800, "OK1CF", "CW    30 dB  25 WPM  CQ", 17 * 60 + 27},
      {"DX de OK1HRA-#:   1826.1", true, "OK1HRA-#", 1826100, "RZ3DX", "15 dB  29 WPM", 17 * 60 + 27},
      // No blank between the colon and the frequency.
      {"DX de KM3T-2-#:", true, "KM3T-2-#", 14024900, "OK1ABC", "CW    18 dB  25 WPM  CQ", 18 * 60 + 32},
      {"DX de G4ABC:     14025.0", true, "G4ABC", 14025000, "K1ABC", "cq test", 17 * 60 + 57},
      {"DX de G4ABC:      7074.0", true, "G4ABC", 7074000, "JA1XYZ", "FT8 -12 dB", 17 * 60 + 57},
      {"DX de G4ABC:    144300.0", true, "G4ABC", 144300000, "DL7VTX/B", "JO62 beacon", 17 * 60 + 57},
      {"DX de G4ABC:  10368887.0", true, "G4ABC", 10368887000, "DL7VTX/B", "55s in JO50", 17 * 60 + 57},
      {"DX de G4ABC:      3505.5", true, "G4ABC", 3505500, "OH2BH/P", "", 17 * 60 + 58},
      {"DX de G4ABC:     28074.1", true, "G4ABC", 28074100, "ZS6/DL2ABC/MM", "long comment to see how the cl",
       17 * 60 + 58},
      {"DX de G4ABC:      1830.0", true, "G4ABC", 1830000, "VP8LP", "", 17 * 60 + 58},
      {"To LOCAL de G4ABC", false},
      {"DL1XYZ de G4ABC", false},
      {"   1830.0 VP8LP", true, "G4ABC", 1830000, "VP8LP", "", 17 * 60 + 58},
      {"  28074.1 ZS6/DL2ABC/MM", true, "G4ABC", 28074100, "ZS6/DL2ABC/MM", "long comment to see how the",
       17 * 60 + 58},
      {"   3505.5 OH2BH/P", true, "G4ABC", 3505500, "OH2BH/P", "", 17 * 60 + 58},
      // CC11 is a format of its own, which neither parser reads.
      {"CC11^1830.0", false},
      {"CC11^28074.1", false},
      {"CC11^3505.5", false},
  };
  const QStringList lines = CollectedLines();
  ASSERT_EQ(lines.size(), int(std::size(rows)));
  for (int i = 0; i < lines.size(); ++i) {
    const auto& row = rows[i];
    const QString& line = lines[i];
    SCOPED_TRACE(line.toStdString());
    ASSERT_TRUE(line.startsWith(QLatin1String(row.Start)));
    TSpot spot;
    EXPECT_EQ(ParseAnyLine(line, spot), row.Matched);
    if (!row.Matched) {
      EXPECT_EQ(SpotToRecordBytes(spot), SpotToRecordBytes(TSpot()));
      continue;
    }
    EXPECT_EQ(spot.GetSpotterCall(), QLatin1String(row.Spotter));
    EXPECT_EQ(spot.Freq, row.Freq);
    EXPECT_EQ(spot.GetDXCall(), QLatin1String(row.DXCall));
    EXPECT_EQ(spot.GetInfo(), QLatin1String(row.Comment));
    EXPECT_EQ(MinuteOfDay(spot.DateTimeSpot), row.Minute);
    EXPECT_EQ(spot.SpotSource, ssLocalSpot);
  }
}

QString LiveLine(const QString& KHz, const QString& Comment)
{
  return QStringLiteral("DX de XX1XX:  %1  YY1YY        %2  1234Z").arg(KHz, Comment);
}

TEST_F(ClusterParsingTest, FrequencyIsRoundedToTenHertzAndLimited)
{
  const struct {
    const char* KHz;
    bool Matched;
    quint64 Freq;
  } cases[] = {
      {"14025.0", true, 14025000},
      {"14074.1234", true, 14074120},
      {"7012.3", true, 7012300},
      // Exact halves of 10 Hz go to the even neighbour.
      {"14074.125", true, 14074120},
      {"14074.375", true, 14074380},
      // The lowest band of the band plan begins at 135 kHz.
      {"135.0", true, 135000},
      {"134.99", false, 0},
      {"23.0", false, 0},
      // Above the lowest band, though in none.
      {"234.0", false, 0},
      {"2500.0", false, 0},
      {"300000000.0", true, 300000000000},
      {"300000000.1", false, 0},
      {"0.0", false, 0},
      {"0.0004", false, 0},
      {"-14025.0", false, 0},
  };
  for (const auto& c : cases) {
    TSpot spot;
    EXPECT_EQ(ParseDXSpotLine(LiveLine(QLatin1String(c.KHz), QStringLiteral("CQ CW")), spot), c.Matched) << c.KHz;
    EXPECT_EQ(spot.Freq, c.Freq) << c.KHz;
  }
}

// What a line from the network must hold to be a spot: a time of day, and a
// spotter that is a call (with a cluster's marks); and a comment in UTF-8
// stays as it was sent.
TEST_F(ClusterParsingTest, ALineFromNoStationOrNoTimeIsNoSpot)
{
  const struct {
    const char* Line;
    bool Matched;
    const char* Spotter = nullptr;
    int Minute = 0;
  } cases[] = {
      {"DX de XX1XX:     14025.0  YY1YY        CQ CW                          2359Z", true, "XX1XX", 23 * 60 + 59},
      {"DX de XX1XX:     14025.0  YY1YY        CQ CW                          0000Z", true, "XX1XX", 0},
      {"DX de XX1XX:     14025.0  YY1YY        CQ CW                          9961Z", false},
      {"DX de XX1XX:     14025.0  YY1YY        CQ CW                          2400Z", false},
      {"DX de XX1XX:     14025.0  YY1YY        CQ CW                          1260Z", false},
      {"DX de W3LPL-2-#: 14025.0  YY1YY        CW 12 dB 25 WPM CQ             1234Z", true, "W3LPL-2-#", 12 * 60 + 34},
      {"DX de OH2BH-@:   14025.0  YY1YY        web spot                       1234Z", true, "OH2BH-@", 12 * 60 + 34},
      {"DX de XX1XX/P:   14025.0  YY1YY        CQ CW                          1234Z", true, "XX1XX/P", 12 * 60 + 34},
      {"DX de X X1:      14025.0  YY1YY        CQ CW                          1234Z", false},
      {"DX de <b>X:      14025.0  YY1YY        CQ CW                          1234Z", false},
      {"  14025.0 VP8LP       17-Dec-2026 9961Z tnx                        <G4ABC>", false},
      {"  14025.0 VP8LP       17-Dec-2026 1758Z tnx                        <$QRM>", false},
      {"  14025.0 VP8LP       17-Dec-2026 1758Z tnx                        <G4ABC>", true, "G4ABC", 17 * 60 + 58},
  };
  for (const auto& c : cases) {
    TSpot spot;
    EXPECT_EQ(ParseAnyLine(QLatin1String(c.Line), spot), c.Matched) << c.Line;
    if (c.Matched) {
      EXPECT_EQ(spot.GetSpotterCall(), QLatin1String(c.Spotter)) << c.Line;
      EXPECT_EQ(MinuteOfDay(spot.DateTimeSpot), c.Minute) << c.Line;
    } else {
      EXPECT_EQ(SpotToRecordBytes(spot), SpotToRecordBytes(TSpot())) << c.Line;
    }
  }
  // A UTF-8 comment keeps its letters.
  const QString comment = QString::fromUtf8(
      "Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0");
  TSpot spot;
  ASSERT_TRUE(ParseDXSpotLine(LiveLine(QStringLiteral("14025.0"), comment), spot));
  EXPECT_EQ(spot.GetInfo(), comment);
}

TEST_F(ClusterParsingTest, LiveLineIsCompletedFromTheTables)
{
  TSpot spot;
  const double before = DateTimeToSerial(NowUTC());
  ASSERT_TRUE(ParseDXSpotLine(QStringLiteral("DX de XX1XX:     14025.0  VP8LP        CQ CW EU-005       1234Z"), spot));
  EXPECT_EQ(spot.GetSpotterCall(), QStringLiteral("XX1XX"));
  EXPECT_EQ(spot.GetInfo(), QStringLiteral("CQ CW EU-005"));
  EXPECT_EQ(MinuteOfDay(spot.DateTimeSpot), 12 * 60 + 34);
  EXPECT_EQ(spot.GetBandADIF(), QStringLiteral("20M"));
  EXPECT_EQ(spot.BandName, 14.0);
  EXPECT_EQ(spot.GetMode(), QStringLiteral("CW"));
  EXPECT_EQ(spot.GetCountry(), QStringLiteral("VP8"));
  EXPECT_EQ(spot.GetIOTA(), QStringLiteral("EU-005"));
  EXPECT_GE(spot.DateTimeOfGet, before);
  EXPECT_EQ(spot.CountryStatus, 0x10000000u);
}

TEST_F(ClusterParsingTest, ModeComesFromTheCommentStartElseFromTheBandPlan)
{
  const struct {
    const char* KHz;
    const char* Comment;
    QStringList ContestModes;
    const char* Mode;
  } cases[] = {
      // The comment is upper-cased first.
      {"21074.0", "ft8 loud", {}, "FT8"},
      // Only the start of the comment counts.
      {"14025.0", "loud FT8", {}, "CW"},
      {"14025.0", "", {}, "CW"},
      // The band-plan mode is limited to the contest's modes.
      {"14025.0", "tnx", {QStringLiteral("SSB")}, "SSB"},
      {"14025.0", "RTTY contest", {QStringLiteral("SSB")}, "RTTY"},
  };
  for (const auto& c : cases) {
    TSpot spot;
    const QStringList modes = c.ContestModes;
    ASSERT_TRUE(
        ParseDXSpotLine(LiveLine(QLatin1String(c.KHz), QLatin1String(c.Comment)), spot,
                        [&modes](TSpot& Spot, bool FromListing) { CompleteParsedSpot(Spot, FromListing, modes); }));
    EXPECT_EQ(spot.GetMode(), QLatin1String(c.Mode)) << c.KHz << " " << c.Comment;
  }
  // Outside the band plan a spot would have no band and no mode: it is none.
  TSpot outside;
  EXPECT_FALSE(ParseDXSpotLine(LiveLine(QStringLiteral("13000.0"), QString()), outside));
  EXPECT_EQ(outside.Freq, 0u);
}

TEST_F(ClusterParsingTest, TheFirstTimeGroupOfTheLineIsTheSpotTime)
{
  TSpot spot;
  ASSERT_TRUE(ParseDXSpotLine(QStringLiteral("DX de XX1XX:  14025.0  YY1YY  QRV 1030Z up 5        1234Z"), spot));
  EXPECT_EQ(MinuteOfDay(spot.DateTimeSpot), 10 * 60 + 30);
  EXPECT_EQ(spot.GetInfo(), QStringLiteral("QRV"));
  EXPECT_FALSE(ParseDXSpotLine(QStringLiteral("DX de XX1XX:  14025.0  YY1YY  no time at all"), spot));
}

TEST_F(ClusterParsingTest, SpotTimeIsTodayUnlessItLiesAheadOfNow)
{
  const double day = 46000;
  const struct {
    int NowMinute;
    int Hours, Minutes;
    double Day;
  } cases[] = {
      {0 * 60 + 20, 23, 58, day - 1}, {12 * 60, 13, 0, day},  {12 * 60, 13, 1, day - 1},
      {23 * 60 + 30, 0, 10, day},     {12 * 60, 11, 59, day},
  };
  for (const auto& c : cases) {
    const double result = SpotTimeToDateTime(c.Hours, c.Minutes, day + c.NowMinute / 1440.0);
    EXPECT_EQ(std::floor(result + 1e-9), c.Day) << c.NowMinute << " " << c.Hours << ":" << c.Minutes;
    EXPECT_EQ(MinuteOfDay(result), c.Hours * 60 + c.Minutes);
  }
}

// A listing line of days ago still lands on today or yesterday, and a time
// ahead of now is pulled back to now, for both times.
TEST_F(ClusterParsingTest, ListingTimesAreRecentAndNeverAhead)
{
  const QDateTime now = NowUTC();
  const QDateTime ahead = now.addSecs(30 * 60);
  const QString line = QStringLiteral("  14025.0 VP8LP       %1 %2Z tnx qso                   <G4ABC>")
                           .arg(now.addDays(-3).toString(QStringLiteral("d-MMM-yyyy")), ahead.toString("hhmm"));
  TSpot spot;
  ASSERT_TRUE(ParseShowDXLine(line, spot));
  const double after = DateTimeToSerial(NowUTC());
  EXPECT_LE(spot.DateTimeSpot, after);
  EXPECT_GT(spot.DateTimeSpot, after - 1.05);
  EXPECT_EQ(spot.DateTimeOfGet, spot.DateTimeSpot);
  EXPECT_EQ(spot.GetInfo(), QStringLiteral("tnx qso"));
  EXPECT_FALSE(ParseShowDXLine(line.chopped(1), spot));
}

}  // namespace
