#include "spots/Spot.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TSpot FullSpot()
{
  TSpot spot;
  spot.SetDXCall(QStringLiteral("VP8LP"));
  spot.SetCountry(QStringLiteral("VP8"));
  spot.SetInfo(QStringLiteral("CQ CW"));
  spot.SetSpotterCall(QStringLiteral("G4ABC"));
  spot.SetBandADIF(QStringLiteral("160M"));
  spot.SetMode(QStringLiteral("CW"));
  spot.SetIOTA(QStringLiteral("SA-002"));
  spot.DateTimeSpot = 46000.5;
  spot.DateTimeOfGet = 46000.75;
  spot.Freq = 1830000;
  spot.BandName = 1.8;
  spot.LoTWUser = true;
  spot.eQSLUser = false;
  spot.HamlogUser = true;
  spot.SpotSource = 2;
  spot.CountryStatus = 0x2001;
  spot.InsertedInBase = 46000.25;
  spot.Skimmer = true;
  return spot;
}

double DoubleAt(const QByteArray& Record, int Offset)
{
  const quint64 bits = qFromLittleEndian<quint64>(Record.constData() + Offset);
  double value = 0;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Every field at the offset the other program reads it from.
TEST(SpotRecord, FieldsLieAtTheirOffsetsLittleEndian)
{
  const QByteArray record = SpotToRecordBytes(FullSpot());
  ASSERT_EQ(record.size(), 277);
  const struct {
    int Offset;
    const char* Text;
  } texts[] = {{0, "VP8LP"}, {21, "VP8"}, {42, "CQ CW"}, {143, "G4ABC"}, {164, "160M"}, {195, "CW"}, {216, "SA-002"}};
  for (const auto& text : texts) {
    EXPECT_STREQ(record.constData() + text.Offset, text.Text) << text.Offset;
  }
  EXPECT_EQ(DoubleAt(record, 228), 46000.5);
  EXPECT_EQ(DoubleAt(record, 236), 46000.75);
  EXPECT_EQ(qFromLittleEndian<quint64>(record.constData() + 244), 1830000u);
  EXPECT_EQ(DoubleAt(record, 252), 1.8);
  EXPECT_EQ(record.mid(260, 4), QByteArray("\x01\x00\x01\x02", 4));
  EXPECT_EQ(qFromLittleEndian<quint32>(record.constData() + 264), 0x2001u);
  EXPECT_EQ(DoubleAt(record, 268), 46000.25);
  EXPECT_EQ(record[276], 1);

  TSpot back;
  SpotFromRecord(record.constData(), back);
  EXPECT_EQ(SpotToRecordBytes(back), record);
  EXPECT_EQ(back.GetIOTA(), QStringLiteral("SA-002"));
}

TEST(SpotRecord, TextsAreCutToTheirFieldAtACharacterBoundary)
{
  const struct {
    QString Value;
    QString Read;
    QByteArray Stored;  // the field's bytes up to its first zero
  } cases[] = {
      // 25 characters: the first 20 are kept, the 21st byte stays zero.
      {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST"},
      // Blanks are stored; reading drops them and control characters.
      {QStringLiteral("  DL1ABC  "), QStringLiteral("DL1ABC"), "  DL1ABC  "},
      {QStringLiteral("\aDL1ABC\r\n"), QStringLiteral("DL1ABC"), "\aDL1ABC\r\n"},
      // A two-byte character that would end beyond byte 20 is left out whole.
      {QStringLiteral("ABCDEFGHIJKLMNOPQRS\u00e9"), QStringLiteral("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOPQRS"},
      {QStringLiteral("ABCDEFGHIJKLMNOPQR\u00e9"), QStringLiteral("ABCDEFGHIJKLMNOPQR\u00e9"),
       "ABCDEFGHIJKLMNOPQR\xc3\xa9"},
  };
  for (const auto& c : cases) {
    TSpot spot;
    spot.SetDXCall(c.Value);
    EXPECT_EQ(QByteArray(spot.arDXCall), c.Stored) << c.Value.toStdString();
    EXPECT_EQ(spot.arDXCall[20], 0);
    EXPECT_EQ(spot.GetDXCall(), c.Read);
  }
  TSpot spot;
  spot.SetInfo(QString(150, u'x'));
  EXPECT_EQ(spot.GetInfo().size(), 100);
  spot.SetIOTA(QStringLiteral("EU-005 and more"));
  EXPECT_EQ(spot.GetIOTA(), QStringLiteral("EU-005 and"));
}

TEST(SpotRecord, ClearDataLeavesSourceFiveAndNoCountry)
{
  TSpot spot = FullSpot();
  spot.ClearData();
  QByteArray expected(277, '\0');
  expected[263] = 5;
  expected[267] = 0x10;  // CountryStatus 0x10000000, little-endian
  EXPECT_EQ(SpotToRecordBytes(spot), expected);
  EXPECT_EQ(SpotToRecordBytes(TSpot()), expected);
}

TEST(SpotRecord, IsEqualComparesCallsCommentTimeAndFrequencyOnly)
{
  const TSpot base = FullSpot();
  const struct {
    const char* Why;
    void (*Change)(TSpot&);
    bool Equal;
  } cases[] = {
      {"receiving time", [](TSpot& S) { S.DateTimeOfGet += 1; }, true},
      {"mode", [](TSpot& S) { S.SetMode(QStringLiteral("SSB")); }, true},
      {"country", [](TSpot& S) { S.SetCountry(QStringLiteral("G")); }, true},
      {"blanks around the call", [](TSpot& S) { S.SetDXCall(QStringLiteral(" VP8LP ")); }, true},
      {"comment case", [](TSpot& S) { S.SetInfo(QStringLiteral("cq cw")); }, false},
      {"spotter", [](TSpot& S) { S.SetSpotterCall(QStringLiteral("G4ABD")); }, false},
      {"spot time", [](TSpot& S) { S.DateTimeSpot += 1.0 / 1440; }, false},
      {"frequency", [](TSpot& S) { S.Freq += 10; }, false},
  };
  for (const auto& c : cases) {
    TSpot other = base;
    c.Change(other);
    EXPECT_EQ(base.IsEqual(other), c.Equal) << c.Why;
  }
}

TEST(SpotRecord, TelnetKeySuffixNamesConnectionsTwoAndThree)
{
  EXPECT_EQ(GetTelnetKeySuffix(1), QString());
  EXPECT_EQ(GetTelnetKeySuffix(2), QStringLiteral("2"));
  EXPECT_EQ(GetTelnetKeySuffix(3), QStringLiteral("3"));
  EXPECT_EQ(TelnetNumberToStr(3), QStringLiteral("3"));
}

}  // namespace
