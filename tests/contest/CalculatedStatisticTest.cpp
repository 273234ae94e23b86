// The worked/confirmed statistic: status bits, confirmation, the date period,
// the DXCC mode groups, the stored text form and concurrent status queries.

#include "contest/statistic/CalculatedStatisticUnit.h"

#include "logstore/LogBandModeDatabase.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace {

// Feeds QSOs into a TStatistic through Add and checks what its queries, its stored bytes and a
// second statistic make of them. A counted QSO marks four subkeys under its key, namely ALL, the
// band, the mode and the band#mode pair, with a flag for confirmed; GetStatus, AreaStatistic and
// SubKeys read them back. Saved takes bytes from a live statistic, Stored builds them by hand, and
// Load feeds either to LoadFromStream. The statistics are local to their tests, but the DXCC mode
// switch and the mode tables outlive a test, so the fixture that sets them must also undo them.
const QString DL = QStringLiteral("DL");
const QString M20 = QStringLiteral("20M");
const QString M40 = QStringLiteral("40M");
const QString CW = QStringLiteral("CW");
const QString SSB = QStringLiteral("SSB");

QByteArray Saved(const TStatistic& Statistic)
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  Statistic.SaveToStream(buffer);
  return buffer.data();
}

// A stored form: the length, the version text and the lines as given.
QByteArray Stored(const QByteArray& Lines, qint32 Length = 7, const QByteArray& Version = "Ver.1.1")
{
  // The length goes in as four little-endian bytes whatever the host's byte order. It is not
  // derived from Version, so a case can pass a length that disagrees with the text.
  QByteArray bytes(4, '\0');
  qToLittleEndian<qint32>(Length, bytes.data());
  return bytes + Version + Lines;
}

// Bytes is taken by value because QBuffer works on a non-const array it does not own; the
// parameter outlives the buffer.
bool Load(TStatistic& Statistic, QByteArray Bytes)
{
  QBuffer buffer(&Bytes);
  buffer.open(QIODevice::ReadOnly);
  return Statistic.LoadFromStream(buffer);
}

// One query after a single QSO. Band and Mode are what is asked for, not what was added, and
// Status is the full bit pattern expected.
struct TStatusCase {
  const char* Name;
  bool Confirmed;  // the one QSO DL 20M CW
  const char* Band;
  const char* Mode;
  int Status;
};

class StatisticStatusTest : public testing::TestWithParam<TStatusCase> {};

TEST_P(StatisticStatusTest, BitsAfterOneQSO)
{
  const TStatusCase& c = GetParam();
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  // The date 0 is not positive, so no date period can filter this QSO out.
  statistic.Add(DL, M20, 0, c.Confirmed, CW);
  EXPECT_EQ(statistic.GetStatus(DL, QLatin1String(c.Band), QLatin1String(c.Mode)), c.Status)
      << std::hex << statistic.GetStatus(DL, QLatin1String(c.Band), QLatin1String(c.Mode));
}

// The values differ by bits that add up. From 0x01F1 for a worked band and mode, another band adds
// 0x0A00 and another mode 0x0600, sharing 0x0200; when both differ, 0x1000 comes on top, giving
// 0x1FF1. With a confirmed QSO 0x0100 is gone, and the low group shows 0x50 for another band, 0x30
// for another mode, 0xF0 for both and nothing for an exact match.
INSTANTIATE_TEST_SUITE_P(Cases, StatisticStatusTest,
                         testing::Values(TStatusCase{"WorkedSameBandMode", false, "20M", "CW", 0x01F1},
                                         TStatusCase{"WorkedOtherBand", false, "40M", "CW", 0x0BF1},
                                         TStatusCase{"WorkedOtherMode", false, "20M", "SSB", 0x07F1},
                                         TStatusCase{"WorkedOtherBandAndMode", false, "40M", "SSB", 0x1FF1},
                                         TStatusCase{"ConfirmedSameBandMode", true, "20M", "CW", 0x0001},
                                         TStatusCase{"ConfirmedOtherBand", true, "40M", "CW", 0x0A51},
                                         TStatusCase{"ConfirmedOtherMode", true, "20M", "SSB", 0x0631},
                                         TStatusCase{"ConfirmedOtherBandAndMode", true, "40M", "SSB", 0x1EF1}),
                         [](const testing::TestParamInfo<TStatusCase>& Info) { return std::string(Info.param.Name); });

TEST(Statistic, UnknownKeyIsNewEverywhere)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  EXPECT_TRUE(statistic.IsEmpty());
  // This is 0x1FF1, the value for a worked key with a new band and mode, plus 0x2000 for a key
  // that has no QSO at all.
  EXPECT_EQ(statistic.GetStatus(DL, M20, CW), 0x3FF1);
  EXPECT_EQ(statistic.AreaStatistic(DL), asNew);
}

TEST(Statistic, ConfirmationIsNeverTakenBack)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  statistic.Add(DL, M20, 0, false, CW);
  EXPECT_EQ(statistic.AreaStatistic(DL), asWkd);
  statistic.Add(DL, M20, 0, true, CW);
  // The unconfirmed repeat comes last on purpose of the order: if Add overwrote the flag instead
  // of combining it, the four subkeys below would fall back to false.
  statistic.Add(DL, M20, 0, false, CW);
  const TStatistic::TSubKeys expected{{"ALL", true}, {"20M", true}, {"CW", true}, {"20M#CW", true}};
  EXPECT_EQ(statistic.SubKeys(DL), expected);
  EXPECT_EQ(statistic.AreaStatistic(DL), asCfm);
  // A later unconfirmed QSO on another band adds only unconfirmed subkeys.
  statistic.Add(DL, M40, 0, false, SSB);
  // The default of true makes a missing subkey fail as well, so this proves that 40M#SSB exists
  // and is unconfirmed.
  EXPECT_FALSE(statistic.SubKeys(DL).value(QStringLiteral("40M#SSB"), true));
  EXPECT_TRUE(statistic.SubKeys(DL).value(QStringLiteral("ALL")));
}

// A QSO lacking its key, band or mode is dropped whole: not even ALL or the parts that are present
// get recorded, so the statistic stays empty.
TEST(Statistic, EmptyKeyBandOrModeIsNotCounted)
{
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  statistic.Add(QString(), M20, 0, false, CW);
  statistic.Add(DL, QString(), 0, false, CW);
  statistic.Add(DL, M20, 0, false, QString());
  EXPECT_TRUE(statistic.IsEmpty());
}

// Both bounds are inclusive, and the filter looks at dates above zero only. A QSO dated -1 or 0
// therefore counts although it lies far below the lower bound.
TEST(Statistic, DatePeriodFiltersPositiveDatesOnly)
{
  const double from = DateToSerial(QDate(2024, 1, 10));
  const double to = DateToSerial(QDate(2024, 1, 20));
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  statistic.DatePeriod.SetPeriod(true, from, true, to);
  statistic.Add(QStringLiteral("BEFORE"), M20, from - 1, false, CW);
  // Half a day past the upper bound is already outside, while the bound itself is accepted two
  // lines further down.
  statistic.Add(QStringLiteral("AFTER"), M20, to + 0.5, false, CW);
  statistic.Add(QStringLiteral("INSIDE"), M20, from, false, CW);
  statistic.Add(QStringLiteral("LASTDAY"), M20, to, false, CW);
  statistic.Add(QStringLiteral("NODATE"), M20, -1, false, CW);
  statistic.Add(QStringLiteral("ZERO"), M20, 0, false, CW);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("BEFORE")), asNew);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("AFTER")), asNew);
  // The four are INSIDE, LASTDAY, NODATE and ZERO; a rejected QSO leaves no empty key behind.
  EXPECT_EQ(statistic.KeyCount(), 4);

  // Only the lower bound in use: late dates count.
  statistic.DatePeriod.SetPeriod(true, from, false, to);
  // The same key was refused under the closed period. Changing the period affects later calls of
  // Add, so the QSO has to be added again to count.
  statistic.Add(QStringLiteral("AFTER"), M20, to + 5, false, CW);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("AFTER")), asWkd);
}

TEST(Statistic, ReservedStatisticNamesAreNotCalls)
{
  EXPECT_TRUE(IsStatisticRowCall(QStringLiteral("CountryStatistic")));
  // The lower-case spelling is recognised too, so a caller need not normalise the text first.
  EXPECT_TRUE(IsStatisticRowCall(QStringLiteral("dupeqso")));
  EXPECT_FALSE(IsStatisticRowCall(QStringLiteral("DL1ABC")));
  EXPECT_FALSE(IsStatisticRowCall(QString()));
}

TEST(StatisticText, SaveWritesLengthVersionAndLines)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  statistic.Add(DL, M20, 0, true, CW);
  const QByteArray bytes = Saved(statistic);
  // Four length bytes and seven version characters make eleven. The test stops here if the header
  // is short, since the checks below cut the bytes at that offset.
  ASSERT_GE(bytes.size(), 11);
  // The explicit size is needed because the zero bytes of the length would otherwise end the
  // literal after its first byte.
  EXPECT_EQ(bytes.left(11), QByteArray("\x07\x00\x00\x00Ver.1.1", 11));
  const QByteArray lines = bytes.mid(11);
  EXPECT_TRUE(lines.startsWith("[DL]\r\n"));
  // The line break in front ties the match to a whole line, and true is written as -1.
  EXPECT_TRUE(lines.contains("\r\n20M#CW=-1\r\n"));
  EXPECT_TRUE(lines.endsWith("\r\n"));
  // One line for the key and one for each of its four subkeys, the last one terminated as well.
  EXPECT_EQ(lines.count("\r\n"), 5);
}

TEST(StatisticText, SaveThenLoadKeepsEverything)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  statistic.Add(DL, M20, 0, true, CW);
  statistic.Add(DL, M40, 0, false, SSB);
  statistic.Add(QStringLiteral("JA"), QStringLiteral("15M"), 0, false, QStringLiteral("FT8"));
  statistic.Add(QStringLiteral("Ö9ÄÜ"), M20, 0, true, CW);  // text beyond ASCII survives

  TStatistic loaded(CountryStatisticID, CountryStatisticName);
  loaded.Add(QStringLiteral("OLD"), M20, 0, false, CW);  // a load starts empty
  ASSERT_TRUE(Load(loaded, Saved(statistic)));
  EXPECT_EQ(loaded.KeyCount(), 3);
  for (const QString& key : {DL, QStringLiteral("JA"), QStringLiteral("Ö9ÄÜ")}) {
    EXPECT_EQ(loaded.SubKeys(key), statistic.SubKeys(key)) << key.toStdString();
  }
}

// Many keys that gain subkeys in turn, so that their subkeys move and take
// the places others left: each key keeps exactly what was added to it, in
// memory, stored and loaded again, and taken over by another.
TEST(StatisticText, ManyGrowingKeysKeepTheirSubkeysThroughStoreLoadAndTake)
{
  const QString bands[] = {QStringLiteral("160M"), QStringLiteral("80M"), M40, M20, QStringLiteral("10M")};
  const QString modes[] = {CW, SSB, QStringLiteral("FT8")};
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  std::map<QString, TStatistic::TSubKeys> expected;
  // Key numbers repeat every 3000 rounds, so K0 to K1999 get seven QSOs and the rest six. The
  // divisors 7 and 3 shift band and mode between visits: K1 gets 160M CW at round 1, 20M SSB at
  // 3001 and 40M FT8 at 6001, and so grows while other keys are being filled.
  for (int i = 0; i < 20000; ++i) {
    const QString key = QStringLiteral("K%1").arg(i % 3000);
    const QString& band = bands[(i / 7) % 5];
    const QString& mode = modes[(i / 3) % 3];
    const bool confirmed = i % 11 == 0;
    statistic.Add(key, band, 0, confirmed, mode);
    for (const QString& subKey : {QStringLiteral("ALL"), band, mode, band + u'#' + mode}) {
      // The map creates a missing flag as false, so the first sight of a subkey records it as
      // unconfirmed and a confirmation then sticks, the same rule Add has to follow.
      bool& known = expected[key][subKey];
      known = known || confirmed;
    }
  }
  // The capture is by reference, so the K1 entries changed further down are part of the last
  // comparison.
  const auto keepsEverything = [&expected](const TStatistic& Statistic) {
    // The loop below visits expected keys only; the count is what reveals a surplus key.
    if (Statistic.KeyCount() != int(expected.size())) {
      return false;
    }
    return std::all_of(expected.begin(), expected.end(),
                       [&Statistic](const auto& Key) { return Statistic.SubKeys(Key.first) == Key.second; });
  };
  EXPECT_TRUE(keepsEverything(statistic));
  TStatistic loaded(DupeQSOStatisticID, DupeQSOStatisticName);
  ASSERT_TRUE(Load(loaded, Saved(statistic)));
  EXPECT_TRUE(keepsEverything(loaded));
  TStatistic joined(DupeQSOStatisticID, DupeQSOStatisticName);
  // K1 exists on both sides before the merge. The loaded one has 20M and CW unconfirmed and no
  // 20M#CW at all, so TakeFrom must combine flags key by key; replacing K1 in either direction
  // would lose something.
  joined.Add(QStringLiteral("K1"), M20, 0, true, CW);
  expected[QStringLiteral("K1")][QStringLiteral("ALL")] = true;
  expected[QStringLiteral("K1")][M20] = true;
  expected[QStringLiteral("K1")][CW] = true;
  expected[QStringLiteral("K1")][M20 + QStringLiteral("#CW")] = true;
  joined.TakeFrom(loaded);
  EXPECT_TRUE(keepsEverything(joined));
  // Taking over is a move: the source ends up without keys.
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(joined.GetStatus(QStringLiteral("K1"), M20, CW), stNotNeed);
}

// Bytes to load and the outcome. Result and Keys are independent, because a load that fails part
// way may still leave keys in the statistic.
struct TLoadCase {
  const char* Name;
  QByteArray Bytes;
  bool Result;
  // The keys after the load, each as "key:subkey=0|1,..." sorted.
  std::vector<std::pair<const char*, TStatistic::TSubKeys>> Keys;
};

class StatisticLoadTest : public testing::TestWithParam<TLoadCase> {};

TEST_P(StatisticLoadTest, Load)
{
  const TLoadCase& c = GetParam();
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  EXPECT_EQ(Load(statistic, c.Bytes), c.Result);
  // Comparing the count catches keys the case does not list, which the loop alone would miss.
  EXPECT_EQ(statistic.KeyCount(), int(c.Keys.size()));
  for (const auto& [key, subKeys] : c.Keys) {
    EXPECT_EQ(statistic.SubKeys(QString::fromUtf8(key)), subKeys) << key;
  }
}

// Header cases fail before any line is read, and the version is compared up to its first zero
// byte, so length 9 with two trailing zeros passes. Among the lines, a number other than 0 is
// true, as with 2 and 1.5. The first value of a subkey wins, unlike repeated Add calls. A bad
// value ends the load: with JA's "yes", DL stays, JA does not appear and VK is not reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticLoadTest,
    testing::Values(
        TLoadCase{"LengthAboveFifty", Stored("[DL]\r\nALL=-1\r\n", 51), false, {}},
        TLoadCase{"NegativeLength", Stored("[DL]\r\nALL=-1\r\n", -1), false, {}},
        TLoadCase{"ShortStream", QByteArray("\x07\x00", 2), false, {}},
        TLoadCase{"WrongVersion", Stored("[DL]\r\nALL=-1\r\n", 7, "Ver.1.0"), false, {}},
        TLoadCase{"VersionCutAtZero",
                  Stored("[DL]\r\nALL=-1\r\n", 9, QByteArray("Ver.1.1\0\0", 9)),
                  true,
                  {{"DL", {{"ALL", true}}}}},
        TLoadCase{"EmptyText", Stored(""), true, {}},
        TLoadCase{"SkipsCommentsBlanksAndBareEquals",
                  Stored("; note\r\n\r\n=\r\n  [ DL ]  \r\n ALL = -1 \r\n20M = 0\r\nno value line\r\n"),
                  true,
                  {{"DL", {{"ALL", true}, {"20M", false}}}}},
        TLoadCase{"BooleanWordsAndNumbers",
                  Stored("[DL]\nA=TRUE\nB=false\nC=2\nD=0\nE=1.5\n"),
                  true,
                  {{"DL", {{"A", true}, {"B", false}, {"C", true}, {"D", false}, {"E", true}}}}},
        TLoadCase{"FirstValueOfASubkeyWins", Stored("[DL]\nALL=0\nALL=-1\n"), true, {{"DL", {{"ALL", false}}}}},
        TLoadCase{"RepeatedKeyContinues",
                  Stored("[DL]\nALL=0\n[JA]\nALL=-1\n[DL]\nCW=-1\n"),
                  true,
                  {{"DL", {{"ALL", false}, {"CW", true}}}, {"JA", {{"ALL", true}}}}},
        TLoadCase{"ValuesBeforeAnyKeyBelongToTheEmptyKey",
                  Stored("ALL=-1\n[DL]\nALL=0\n"),
                  true,
                  {{"", {{"ALL", true}}}, {"DL", {{"ALL", false}}}}},
        TLoadCase{"ByteOrderMarkIsHonoured", Stored("\xEF\xBB\xBF[DL]\r\nALL=-1\r\n"), true, {{"DL", {{"ALL", true}}}}},
        TLoadCase{"BadValueStopsAndKeepsEarlierKeys",
                  Stored("[DL]\nALL=-1\n[JA]\nALL=yes\n[VK]\nALL=0\n"),
                  false,
                  {{"DL", {{"ALL", true}}}}},
        TLoadCase{"EmptyValueIsBad", Stored("[DL]\nALL=\n"), false, {}}),
    [](const testing::TestParamInfo<TLoadCase>& Info) { return std::string(Info.param.Name); });

// The DXCC mode groups need the shipped mode table, loaded through a log
// database as the log store does.
class StatisticDXCCModeTest : public testing::Test {
protected:
  // The order matters: the folders tell where the mode table is, the log must be open before the
  // tables are prepared through it, and grouping is switched on last, when the table is there to
  // look modes up.
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    TLogBandModeDatabase database(FLog, nullptr);
    PrepareBandModeTables(database);
    SetStatisticDXCCMode(true);
  }
  void TearDown() override
  {
    // The switch is not part of a statistic, so left on it would make later tests count modes by
    // group.
    SetStatisticDXCCMode(false);
    FLog.Close();
    FreeBandModeTables();
  }

  QTemporaryDir FDir;
  // Declared after the directory, so it is destroyed first and the file is released before the
  // directory is removed.
  TSqlConnection FLog;
};

TEST_F(StatisticDXCCModeTest, ModesCountByTheirGroup)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  statistic.Add(DL, M20, 0, false, QStringLiteral("RTTY"));
  EXPECT_TRUE(statistic.SubKeys(DL).contains(QStringLiteral("DIGITAL")));
  EXPECT_TRUE(statistic.SubKeys(DL).contains(QStringLiteral("20M#DIGITAL")));
  EXPECT_FALSE(statistic.SubKeys(DL).contains(QStringLiteral("RTTY")));
  EXPECT_EQ(statistic.GetStatus(DL, M20, QStringLiteral("RTTY")), 0x01F1);
  // Another mode of the same group is no new mode.
  EXPECT_EQ(statistic.GetStatus(DL, M20, QStringLiteral("FT8")), 0x01F1);
  // CW lies outside the digital group, so on the worked band it is a new mode: 0x01F1 with 0x0600
  // added.
  EXPECT_EQ(statistic.GetStatus(DL, M20, CW), 0x07F1);

  SetStatisticDXCCMode(false);
  // The query consults the switch too. The stored subkeys still say DIGITAL, but FT8 is now looked
  // up by its own name, finds nothing and counts as a new mode.
  EXPECT_EQ(statistic.GetStatus(DL, M20, QStringLiteral("FT8")), 0x07F1);
}

// Three readers query while this thread adds and now and then saves. K10 may be seen absent
// (0x3FF1) or complete (0x01F1); any other value would mean a reader saw the key with part of its
// subkeys.
TEST(StatisticThreads, StatusWhileAdding)
{
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  std::atomic<bool> done{false};
  std::atomic<int> badStatus{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        const int status = statistic.GetStatus(QStringLiteral("K10"), M20, CW);
        if (status != 0x3FF1 && status != 0x01F1) {
          ++badStatus;
        }
        statistic.AreaStatistic(QStringLiteral("K5"));
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    statistic.Add(QStringLiteral("K") + QString::number(i % 50), M20, 0, false, CW);
    // Saves at rounds 0, 500, 1000 and 1500, so walking the whole statistic also overlaps with the
    // readers.
    if (i % 500 == 0) {
      Saved(statistic);
    }
  }
  // Must come before the joins, as the readers loop until they see it.
  done = true;
  for (std::thread& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(badStatus, 0);
  EXPECT_EQ(statistic.KeyCount(), 50);
}

}  // namespace
