/*
 * Checks the text the ADIF writer makes of a log row, down to the single byte in the golden and
 * pinned records. The rule cases each change a copy of one fixture QSO or of its settings, write
 * it and look for a piece of the record. Later tests send made-up rows on a longer path: through
 * the writer and back through ParseADIFText, or into a log database, where the record of a query
 * row must equal the record of the same row's values. The field table is global state that the
 * tests share with the writer, so it has to be filled before a column is looked up, and a test
 * that changes an entry does so before it writes.
 */
#include "logstore/ADIFWriter.h"

#include "Utils/ProgramVersion.h"
#include "logstore/ADIFReader.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/logstore/OddADIFQSOs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <random>

namespace {

using testing::HasSubstr;
using testing::Not;

// Finds a column by its field name, so the tests do not depend on where the field table puts it.
// The expectation prints the name and lets the function go on, so a caller has to pass a name the
// table holds.
int Index(const char* Name)
{
  const int index = GetFieldTagIndex(QLatin1String(Name));
  EXPECT_GE(index, 0) << Name;
  return index;
}

// Overwrites one slot of the row. The order of Set calls has no bearing on the record, but a later
// call for the same column replaces the value, which is how the tests vary a finished row.
void Set(TLogRecord& Row, const char* Name, const QVariant& Value)
{
  Row[size_t(Index(Name))] = Value;
}

// DL is entity 230 with "," between state and county; other prefixes have
// no code and no separator.
TADIFWriterSettings FixtureSettings()
{
  TADIFWriterSettings settings;
  // The own county does not go through the separator function below: that gives nothing for K, yet
  // the golden record has WI,Pierce, joined by the default of MyCountySeparator. With MyCountry
  // empty no MY_CNTY is written at all.
  settings.MyCountry = QStringLiteral("K");
  settings.ADIFCodeOfMainPrefix = [](const QString& MainPref) { return MainPref == "DL" ? 230 : -1; };
  settings.StateCountySeparator = [](const QString& MainPref) {
    return MainPref == "DL" ? QStringLiteral(",") : QString();
  };
  return settings;
}

class AdifWriterTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Some tests change entries of the global field table, such as the export flag of Color or the
    // ADIF name of RSTS, so the table is set up before each test, from a temporary directory of
    // the test's own.
    InitFieldTags(DataDir.path());
    // The version text has to be read before the header test compares the PROGRAMVERSION line with
    // it.
    ReadProgramVersion();
  }

  // The fixture QSO: every value rule of the writer meets one column.
  static TLogRecord FixtureQSO()
  {
    TLogRecord row;
    // The key is a column of the log and no ADIF field: no 17 appears in the golden record.
    Set(row, "KeyField", 17);
    Set(row, "Call", QStringLiteral("DL1ABC"));
    Set(row, "DateQSO", DateToSerial(QDate(2024, 3, 5)));
    Set(row, "TimeQSO", TimeToSerial(QTime(12, 34, 56)));
    Set(row, "Freq", 14.025);
    Set(row, "BandADIF", QStringLiteral("20M"));
    // BandType is not exported, so this value must leave no trace in the record.
    Set(row, "BandType", 14.0);
    Set(row, "Mode", QStringLiteral("SSB"));
    Set(row, "SubMode", QStringLiteral("USB"));
    Set(row, "RSTR", QStringLiteral("57"));
    Set(row, "RSTS", QStringLiteral("59"));
    Set(row, "Name", QStringLiteral("J\u00fcrgen"));
    // A null text stands for a column that is skipped: the record gets no QTH field, not one of
    // length 0.
    Set(row, "QTH", QString());
    Set(row, "MyState", QStringLiteral("WI"));
    Set(row, "MyCounty", QStringLiteral("Pierce"));
    // Two columns share one ADIF field. With a request made and no card received, QSL_RCVD is R;
    // once QSLR is true it is Y, whatever the request says; with both false the field is left out.
    Set(row, "QSLRequest", true);
    Set(row, "QSLR", false);
    Set(row, "QSLS", true);
    Set(row, "LoTWS", false);
    // Lies halfway between two whole numbers and is written as 966, the even one.
    Set(row, "Distance", 966.5);
    Set(row, "Country", QStringLiteral("DL"));
    Set(row, "WAZ", 14);
    Set(row, "State", QStringLiteral("BY"));
    Set(row, "County", QStringLiteral("Munich"));
    // This legend is free text and goes out unchanged, while buro below is one of the known words
    // and shrinks to its letter B.
    Set(row, "QSLR_Legend", QStringLiteral("Via John"));
    Set(row, "QSLS_Legend", QStringLiteral("buro"));
    // Has a value but is missing from the golden record, since the field table does not export
    // Color unless a test switches it on.
    Set(row, "Color", 255);
    Set(row, "Freq_Rx", 7.0);
    return row;
  }

  // Writes one row by itself, without a TADIFWriter of the test's, so the result can also serve as
  // the yardstick for a writer that has seen other rows.
  static QByteArray Record(const TLogRecord& Row, TADIFExportType Type = adifExportFile,
                           const TADIFWriterSettings& Settings = FixtureSettings())
  {
    QByteArray text;
    EXPECT_TRUE(GetADIFRecord(Row, text, Type, Settings));
    return text;
  }

  QTemporaryDir DataDir;
};

TEST_F(AdifWriterTest, GoldenRecordOfTheFixtureQSO)
{
  // The number in each tag counts bytes of UTF-8, not characters: Jürgen has 6 letters but is
  // written with length 7, as its ü takes two bytes. The space after a value lies outside the
  // length.
  const QByteArray expected =
      "<CALL:6>DL1ABC <QSO_DATE:8>20240305 <TIME_ON:6>123456 <FREQ:6>14.025 <BAND:3>20M <MODE:3>SSB "
      "<SUBMODE:3>USB <RST_RCVD:2>57 <RST_SENT:2>59 <NAME:7>J\xC3\xBCrgen <MY_STATE:2>WI <MY_CNTY:9>WI,Pierce "
      "<QSL_RCVD:1>R <QSL_SENT:1>Y <DISTANCE:3>966 <DXCC:3>230 <CQZ:2>14 <STATE:2>BY <CNTY:9>BY,Munich "
      "<QSL_RCVD_VIA:8>Via John <QSL_SENT_VIA:1>B <FREQ_RX:1>7 <EOR>";
  EXPECT_EQ(Record(FixtureQSO()), expected);
}

// The fields kept as ADIF text come back as the file had them, after the
// row's own; a column edited since (the time here) is written instead of
// its kept text, and a text cut to its column gives way to the whole one.
TEST_F(AdifWriterTest, KeptFieldsAreWrittenAsReadUnlessTheColumnChanged)
{
  // The time equals the fixture's column, so the kept field may stand. The kept name, 9 bytes,
  // begins with the column's Jürgen and goes on, which marks the column as a shortened copy of it.
  const QByteArray kept = "<TIME_ON:6>123456<NAME:9>J\xC3\xBCrgen Q<APP_X_POINTS:1>3";
  TADIFWriter writer(FixtureSettings());
  QByteArray text;
  ASSERT_TRUE(writer.AppendADIFRecord(FixtureQSO(), adifExportFile, text, kept));
  EXPECT_FALSE(text.contains("<TIME_ON:6>123400"));
  // The 7 byte name of the column must be gone, or the record would carry NAME twice.
  EXPECT_FALSE(text.contains("<NAME:7>"));
  EXPECT_TRUE(text.endsWith(" " + kept + "<EOR>")) << text.toStdString();

  TLogRecord edited = FixtureQSO();
  // Now neither column matches its kept field: 13:00:00 is another time, and Hans is not the
  // beginning of the kept name. Both kept fields have to drop out, which leaves just the
  // APP_X_POINTS field at the end.
  edited[size_t(GetFieldTagIndex("TimeQSO"))] = TimeToSerial(QTime(13, 0));
  edited[size_t(GetFieldTagIndex("Name"))] = QStringLiteral("Hans");
  // AppendADIFRecord adds to what the text already holds, so the first record has to be removed
  // before the second is checked.
  text.clear();
  ASSERT_TRUE(writer.AppendADIFRecord(edited, adifExportFile, text, kept));
  EXPECT_TRUE(text.contains("<TIME_ON:6>130000 ")) << text.toStdString();
  EXPECT_TRUE(text.contains("<NAME:4>Hans "));
  EXPECT_TRUE(text.endsWith(" <APP_X_POINTS:1>3<EOR>")) << text.toStdString();
}

// A definition of a user-defined field that the import kept beside its
// value goes to the header, once per field name and numbered anew; the
// record keeps the value only.
TEST_F(AdifWriterTest, UserFieldDefinitionsGoToTheHeader)
{
  TADIFWriter writer(FixtureSettings());
  // In 3:N the 3 is the length of the field name EPC and the N its type; the value follows in a
  // field called EPC. The second text defines EPC again in small letters and under another number,
  // which must not give a second header line.
  const QByteArray first = "<USERDEF2:3:N>EPC<EPC:4>1234";
  const QByteArray second = "<userdef1:19:E>SweaterSize,{S,M,L}<SWEATERSIZE:1>M<USERDEF7:3:N>epc<EPC:1>5";
  QByteArray text;
  // The first kept text has no definition, so it must not use up a number: EPC from the second
  // record becomes USERDEF1 and SweaterSize from the third USERDEF2, whatever numbers they were
  // read with.
  for (const QByteArray& kept : {QByteArray("<APP_X:1>y"), first, second}) {
    ASSERT_TRUE(writer.AppendADIFRecord(FixtureQSO(), adifExportFile, text, kept));
  }
  EXPECT_FALSE(text.contains("USERDEF")) << text.toStdString();
  EXPECT_TRUE(text.contains(" <EPC:4>1234<EOR>"));
  EXPECT_TRUE(text.contains(" <SWEATERSIZE:1>M<EPC:1>5<EOR>"));
  QByteArray header;
  // The writer collects the definitions while it writes records, so its user fields are complete
  // only after the last one. An export has to make the header text after the records, though it
  // stands before them in the file.
  GetADIFHeader(header, writer.UserFields());
  EXPECT_TRUE(
      header.endsWith("<ADIF_VER:5>3.1.6\r\n<USERDEF1:3:N>EPC\r\n<USERDEF2:19:E>SweaterSize,{S,M,L}\r\n"
                      "<EOH>\r\n"))
      << header.toStdString();
}

// A writer remembers what it looked up for earlier records (entities, modes,
// bands): QSOs that come back to an earlier value in any order still get
// their own record.
TEST_F(AdifWriterTest, EveryRecordOfOneWriterIsThatOfItsOwnRow)
{
  TLogRecord other = FixtureQSO();
  Set(other, "Country", QStringLiteral("K"));
  Set(other, "Mode", QStringLiteral("CW"));
  Set(other, "SubMode", QString());
  Set(other, "BandADIF", QStringLiteral("40M"));
  Set(other, "Freq", 7.0);
  Set(other, "QSLS_Legend", QStringLiteral("DIRECT"));
  // Shares mode and band with the row before it in memory but has the entity of the fixture. A
  // writer that refreshed its remembered values together, rather than each by its own column,
  // would fail on such a mix.
  TLogRecord third = other;
  Set(third, "Country", QStringLiteral("DL"));
  TADIFWriter writer(FixtureSettings());
  // The fixture row comes back after another one and then the other row after a third, so both a
  // first lookup and a return to an earlier value are covered. Each result is compared with the
  // record written without this writer.
  for (const TLogRecord& row : {FixtureQSO(), other, FixtureQSO(), third, other}) {
    QByteArray text;
    ASSERT_TRUE(writer.AppendADIFRecord(row, adifExportFile, text));
    EXPECT_EQ(text.toStdString(), Record(row).toStdString());
  }
}

TEST_F(AdifWriterTest, HeaderLines)
{
  QByteArray header;
  GetADIFHeader(header);
  ASSERT_TRUE(header.endsWith("\r\n"));
  // The last line break is cut off first, as it would give an empty eighth piece. Splitting at the
  // line feed leaves the carriage return on the first six lines and none on the seventh, which the
  // checks below rely on.
  const QList<QByteArray> lines = header.left(header.size() - 2).split('\n');
  ASSERT_EQ(lines.size(), 7);
  for (const QByteArray& line : lines.mid(0, 6)) {
    EXPECT_TRUE(line.endsWith('\r'));
  }
  EXPECT_EQ(lines[0], "ADIF Export from Zelqo\r");
  EXPECT_TRUE(lines[1].startsWith("Logs generated on ")) << lines[1].data();
  // The fixed words take 18 bytes and the carriage return one, so more than 20 means that some
  // text of a date follows; its form is left open.
  EXPECT_GT(lines[1].size(), 20);
  EXPECT_EQ(lines[2], "\r");
  EXPECT_EQ(lines[3], "<PROGRAMID:5>ZELQO\r");
  // Encoded before it is measured, because the length in the tag counts the bytes written and not
  // the characters of the text.
  const QByteArray version = EncodeText8(GetProgramVersionText());
  EXPECT_EQ(lines[4], "<PROGRAMVERSION:" + QByteArray::number(version.size()) + ">" + version + "\r");
  EXPECT_THAT(version.toStdString(), testing::MatchesRegex("[0-9]+\\.[0-9]+ build [0-9]+ \\(.*\\)"));
  EXPECT_EQ(lines[5], "<ADIF_VER:5>3.1.6\r");
  EXPECT_EQ(lines[6], "<EOH>");
}

// One rule of the writer as a table row: Change edits fresh copies of the fixture row and
// settings, then Present must occur in the record and Absent must not. An empty text switches its
// check off. Name becomes part of the test's name, so it may hold letters and digits but no
// spaces, and has to be unique in the table.
struct TRuleCase {
  const char* Name;
  std::function<void(TLogRecord& Row, TADIFWriterSettings& Settings)> Change;
  const char* Present;  // may be empty
  const char* Absent;   // may be empty
};

class AdifWriterRuleTest : public AdifWriterTest, public testing::WithParamInterface<TRuleCase> {};

TEST_P(AdifWriterRuleTest, ValueRule)
{
  const TRuleCase& c = GetParam();
  // Color is written only where the ADIF settings export it.
  FieldTags[size_t(Index("Color"))].ExportToADIFFile = true;
  TLogRecord row = FixtureQSO();
  TADIFWriterSettings settings = FixtureSettings();
  c.Change(row, settings);
  const std::string text = Record(row, adifExportFile, settings).toStdString();
  // The empty texts must be skipped: every string contains the empty one, so the check for Present
  // would prove nothing and the one for Absent would fail each time.
  if (*c.Present != 0) {
    EXPECT_THAT(text, HasSubstr(c.Present));
  }
  if (*c.Absent != 0) {
    EXPECT_THAT(text, Not(HasSubstr(c.Absent)));
  }
}

// For cases whose rule already shows on the unchanged fixture row.
const auto NoChange = [](TLogRecord&, TADIFWriterSettings&) {};

// The expected pieces hold the length and mostly the space behind the value, so that a longer
// value cannot pass: <FREQ:1>7 with its space would not match 7.0. Where a piece must be absent,
// the tag alone is enough. MY_CNTY:7 is the length that ,Pierce would have if the separator were
// left in front of a county without a state.
INSTANTIATE_TEST_SUITE_P(
    Rules, AdifWriterRuleTest,
    testing::Values(
        TRuleCase{"FreqWithItsDecimals", NoChange, "<FREQ:6>14.025 ", ""},
        TRuleCase{"FreqWhole", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Freq", 7.0); }, "<FREQ:1>7 ", ""},
        TRuleCase{"FreqKeepsEveryDigit", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Freq", 14.0251234); },
                  "<FREQ:10>14.0251234 ", ""},
        TRuleCase{"FreqNoTrailingZeros", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Freq", 144.3); },
                  "<FREQ:5>144.3 ", ""},
        TRuleCase{"NoDXCCWithoutCode", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Country", "XX"); }, "",
                  "<DXCC:"},
        TRuleCase{"CountyWithoutSeparator", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Country", "XX"); },
                  "<CNTY:8>BYMunich ", ""},
        TRuleCase{"CountyAloneWithoutState", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "State", QString()); },
                  "<CNTY:6>Munich ", ""},
        TRuleCase{"MyCountyAloneWithoutMyState",
                  [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "MyState", QString()); }, "<MY_CNTY:6>Pierce ",
                  "<MY_CNTY:7>"},
        TRuleCase{"NoZoneZero",
                  [](TLogRecord& R, TADIFWriterSettings&) {
                    Set(R, "WAZ", 0);
                    // The fixture leaves ITU null, and a null column is skipped anyway; it takes a
                    // real zero to reach the rule for zones.
                    Set(R, "ITU", 0);
                  },
                  "", "Z:"},  // neither CQZ nor ITUZ
        TRuleCase{"NoMyCountyWithoutOwnCountry", [](TLogRecord&, TADIFWriterSettings& S) { S.MyCountry.clear(); }, "",
                  "<MY_CNTY:"},
        TRuleCase{"MyCountyWithOwnSeparator",
                  [](TLogRecord&, TADIFWriterSettings& S) { S.MyCountySeparator = QStringLiteral("/"); },
                  "<MY_CNTY:9>WI/Pierce ", ""},
        TRuleCase{"WhiteColorNotWritten", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Color", 0xFFFFFF); }, "",
                  "<APP_ZELQO_COLOR:"},
        TRuleCase{"OtherColorWritten", NoChange, "<APP_ZELQO_COLOR:3>255 ", ""},
        TRuleCase{"FalseBooleanWritesNothing", NoChange, "", "<LOTW_QSL_SENT:"},
        TRuleCase{"QSLReceivedWins", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "QSLR", true); },
                  "<QSL_RCVD:1>Y ", ""},
        TRuleCase{"NoQSLRequestNoField", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "QSLRequest", false); }, "",
                  "<QSL_RCVD:"},
        TRuleCase{"LegendDirect", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "QSLS_Legend", "Direct"); },
                  "<QSL_SENT_VIA:1>D ", ""},
        TRuleCase{"LegendGlobal", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "QSLS_Legend", "g"); },
                  "<QSL_SENT_VIA:1>G ", ""},
        // The dotless i has the capital I: the legend folds to DIRECT.
        TRuleCase{"LegendFoldedAsText",
                  [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "QSLS_Legend", QStringLiteral("d\u0131rect")); },
                  "<QSL_SENT_VIA:1>D ", ""},
        TRuleCase{"DistanceHalfToEvenDown", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Distance", 2.5); },
                  "<DISTANCE:1>2 ", ""},
        TRuleCase{"DistanceHalfToEvenUp", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Distance", 3.5); },
                  "<DISTANCE:1>4 ", ""},
        // The log's -1 means no distance is known.
        TRuleCase{"UnknownDistanceNotWritten", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "Distance", -1.0); },
                  "", "<DISTANCE:"},
        TRuleCase{"NoDateBelowOne", [](TLogRecord& R, TADIFWriterSettings&) { Set(R, "DateQSO", 0.0); }, "",
                  "<QSO_DATE:"},
        TRuleCase{"NullAndEmptyColumnsSkipped", NoChange, "", "<QTH:"},
        TRuleCase{"NotExportedColumnsSkipped", NoChange, "", "BANDTYPE"}),
    [](const testing::TestParamInfo<TRuleCase>& Info) { return std::string(Info.param.Name); });

TEST_F(AdifWriterTest, EQSLUploadEndsWithTheMessage)
{
  TADIFWriterSettings settings = FixtureSettings();
  settings.EQSLMessage = QStringLiteral("Tnx [OP] for [MODE] on [BAND]");
  TLogRecord row = FixtureQSO();
  // The placeholders take the Name, Mode and BandADIF columns, so [MODE] gives SSB and not the
  // submode USB. The length is again in bytes: 25 characters, 26 with the second byte of the ü.
  EXPECT_TRUE(Record(row, adifExportEQSL, settings).endsWith("<QSLMSG:26>Tnx J\xC3\xBCrgen for SSB on 20M <EOR>"));
  // Without a name [OP] becomes OM, and the length falls to 21.
  Set(row, "Name", QString());
  EXPECT_TRUE(Record(row, adifExportEQSL, settings).endsWith("<QSLMSG:21>Tnx OM for SSB on 20M <EOR>"));
  // An empty message still gives a QSLMSG field of length 0 for eQSL. That makes the LoTW check
  // below meaningful: there the field is missing because of the target, not because the message is
  // empty.
  settings.EQSLMessage.clear();
  EXPECT_TRUE(Record(row, adifExportEQSL, settings).endsWith("<QSLMSG:0> <EOR>"));
  EXPECT_THAT(Record(row, adifExportLoTW, settings).toStdString(), Not(HasSubstr("QSLMSG")));
}

TEST_F(AdifWriterTest, ServicesGetOnlyTheColumnsSentToServers)
{
  // SendToServers rules the uploads alone: the file and the internal record keep NAME, the LoTW
  // record loses it.
  FieldTags[size_t(Index("Name"))].SendToServers = false;
  // The tag in the record comes from the table, so the same column now goes out as MY_RST.
  FieldTags[size_t(Index("RSTS"))].ToADIFName = "MY_RST";
  const TLogRecord row = FixtureQSO();
  EXPECT_THAT(Record(row, adifExportFile).toStdString(), HasSubstr("<NAME:7>"));
  EXPECT_THAT(Record(row, adifExportFile).toStdString(), HasSubstr("<MY_RST:2>59 "));
  EXPECT_THAT(Record(row, adifExportLoTW).toStdString(), Not(HasSubstr("<NAME:")));
  EXPECT_THAT(Record(row, adifExportInternal).toStdString(), HasSubstr("<NAME:7>"));
}

TEST_F(AdifWriterTest, StatisticRowsAreNeverWritten)
{
  TLogRecord row;
  Set(row, "Call", QStringLiteral("CountryStatistic"));
  Set(row, "Address", QStringLiteral("[DL]\r\nALL=-1\r\n"));
  // Filled beforehand to show that a refused row also empties the text, so no caller can take an
  // earlier record for this one.
  QByteArray text = "old";
  EXPECT_FALSE(GetADIFRecord(row, text, adifExportInternal, FixtureSettings()));
  EXPECT_TRUE(text.isEmpty());
}

TEST_F(AdifWriterTest, DateTimeAndServiceTexts)
{
  QByteArray text;
  // The whole part of a serial number is the day and the fraction the time. The 0.75 must not move
  // the date, and 0.5 has no whole day, so it gives an empty text.
  DateToADIF(DateToSerial(QDate(1999, 1, 2)) + 0.75, text);
  EXPECT_EQ(text, "19990102");
  DateToADIF(0.5, text);
  EXPECT_EQ(text, "");
  TimeToADIF(TimeToSerial(QTime(7, 5, 9)), text);
  EXPECT_EQ(text, "070509");
  // The reverse for times: the 45000 days in front are dropped. They also cost digits of the
  // fraction, so the last second of the day must still come out as 235959 and not roll over.
  TimeToADIF(45000.0 + TimeToSerial(QTime(23, 59, 59)), text);
  EXPECT_EQ(text, "235959");

  const std::pair<TADIFExportType, const char*> names[] = {
      {adifExportInternal, ""},        {adifExportFile, ""},           {adifExportLoTW, "LoTW"},
      {adifExportEQSL, "eQSL"},        {adifExportClublog, "Clublog"}, {adifExportHamlog, "Hamlog"},
      {adifExportHRDlog, "HRDlognet"}, {adifExportQRZCOM, "QRZCOM"},   {adifExportMultiple + 4, "MultipleServices"}};
  for (const auto& [type, name] : names) {
    // Starts with another text, so that the targets without a service name are seen to clear it.
    QString result = QStringLiteral("old");
    GetQSLServiceName(type, result);
    EXPECT_EQ(result, QLatin1String(name)) << type;
  }
  QString field;
  GetQSLServiceSentField(adifExportHamlog, field);
  EXPECT_EQ(field, "HamlogS");
  // The field still holds HamlogS from the call before. HRDlog has a service name but no column
  // for sent records, so the result must be empty and not the old value.
  GetQSLServiceSentField(adifExportHRDlog, field);
  EXPECT_EQ(field, "");
}

// The records of the odd rows for each target, one writer per target, as
// the writer made them when they were pinned: a line per row, "-" for a row
// that is no QSO. The fields kept as ADIF text go to files only, as in an
// export.
TEST_F(AdifWriterTest, OddRowsWriteThePinnedBytes)
{
  TADIFWriterSettings settings = FixtureSettings();
  settings.EQSLMessage = QStringLiteral("Tnx [OP] [BAND] [MODE]");
  QByteArray written;
  for (TADIFExportType type : {adifExportFile, adifExportInternal, adifExportLoTW, adifExportEQSL}) {
    // One writer sees all odd rows of a target in turn, so values it remembers from one row meet
    // the next.
    TADIFWriter writer(settings);
    for (const TOddADIFQSO& qso : OddADIFQSOs()) {
      QByteArray record;
      const QByteArray kept = type == adifExportFile ? qso.Kept : QByteArray();
      written += writer.AppendADIFRecord(qso.Row, type, record, kept) ? record : QByteArray("-");
      written += "\r\n";
    }
  }
  // The pinned file holds targets in the order of the loop above and within each the rows in the
  // order of OddADIFQSOs. Adding, moving or changing a row or a target therefore needs the file
  // changed with it. It is opened without text mode, which could alter its CRLF line ends on
  // reading.
  QFile pinned(QStringLiteral(ZELQO_SOURCE_DIR "/tests/logstore/fixtures/WriterOddRows.adi"));
  ASSERT_TRUE(pinned.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.toStdString(), pinned.readAll().toStdString());
}

// A frequency's text is the shortest that reads back as the same number,
// as std::to_chars gives it: the frequencies of real logs, the edges of
// the number's range and of its digits, and a sweep of made-up ones.
TEST_F(AdifWriterTest, FrequencyTextIsTheShortestThatReadsBack)
{
  // Hand-picked edges: signed zero, the smallest positive double, values around 2 to the power of
  // 32 and, counted in millionths, around 2 to the power of 53, beyond which a double no longer
  // holds every whole number. 3.9999995 and 3.9999994999 lie about the point where rounding to six
  // decimals turns from 3.999999 to 4.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                7.0,
                                14.025,
                                14.0251234,
                                144.3,
                                0.1357,
                                0.000001,
                                1e-7,
                                5e-324,
                                1.0 / 3.0,
                                7.0749999999999993,
                                21.074000000000002,
                                10368.1234567891,
                                1296.0,
                                47088.1,
                                241000.000001,
                                4294.967295,
                                4294967295.0,
                                4294967296.0,
                                4294967296.5,
                                9007199254.740993,
                                1e15,
                                1e300,
                                -14.07,
                                -0.000001,
                                3.9999995,
                                3.9999994999,
                                29.6999999,
                                50.3135};
  // Division by 1000 and multiplication by 0.001 can differ in the last bit for the same kHz, and
  // both must be written as what they are. The added half of a millionth falls between two values
  // of six decimals.
  for (int kHz = 0; kHz <= 1000000; kHz += 7) {
    values.push_back(kHz / 1000.0);
    values.push_back(kHz / 1000.0 + 0.0000005);
    values.push_back(kHz * 0.001);
  }
  // The fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937_64 random(95);
  std::uniform_real_distribution<double> mhz(0, 300000);
  for (int i = 0; i < 100000; ++i) {
    const double value = mhz(random);
    values.push_back(value);
    values.push_back(std::round(value * 1e6) / 1e6);
    values.push_back(std::round(value * 1e3) / 1e3);
    // The neighbour of a rounded value, one step towards zero, needs many more digits than the
    // value itself. A shortcut that takes it for the round number would show here.
    values.push_back(std::nextafter(std::round(value * 1e6) / 1e6, 0.0));
  }
  int wrong = 0;
  QByteArray text;
  for (const double value : values) {
    // Large enough for fixed notation at both ends: 5e-324 takes 326 characters and 1e300 takes
    // 301.
    char expected[400];
    const auto end = std::to_chars(expected, expected + sizeof(expected), value, std::chars_format::fixed).ptr;
    FreqToADIF(value, text);
    // The count rises for each mismatch, but only the first ten are printed, so a broken
    // conversion does not flood the output with several hundred thousand lines.
    if (text != QByteArrayView(expected, end - expected) && ++wrong <= 10) {
      ADD_FAILURE() << "frequency " << std::string(expected, end) << " written as " << text.toStdString();
    }
  }
  EXPECT_EQ(wrong, 0);
  // Neither value is a number ADIF could hold. The text still has the last frequency in it, so
  // empty means it was cleared.
  for (const double none : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    FreqToADIF(none, text);
    EXPECT_TRUE(text.isEmpty());
  }
}

// ---- Round trip -------------------------------------------------------------

// A varied log row for QSO Number: every exported column holds a value.
TLogRecord RoundTripQSO(int Number)
{
  TLogRecord row;
  // Starts at 1: slot 0 stays null, as the query tests also want it for their inserts.
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    switch (tag.DataType) {
      case ftString:
      case ftMemo:
        // Upper case, as band, locator and IOTA are read upper-cased; brackets
        // and letters of several bytes test the lengths.
        row[size_t(i)] = QStringLiteral("V%1 <%2> \u00c4\u00d6 \u0416").arg(Number).arg(i);
        break;
      case ftInteger:
        // At least 1 for any QSO from number 0 on, since i starts at 1. A zone of 0 would not be
        // written and could not be compared.
        row[size_t(i)] = Number * 7 + i;
        break;
      case ftBoolean:
        // Alternates from one QSO to the next, so each boolean column is seen both set and unset.
        row[size_t(i)] = (Number + i) % 2 == 0;
        break;
      case ftFloat:
        row[size_t(i)] = 1.8 + Number * 0.0012345 + i;
        break;
      case ftDate:
        row[size_t(i)] = double(DateToSerial(QDate(2020, 1, 1)) + Number + i);
        break;
      case ftTime:
        // The remainders keep hour, minute and second in range for any number; QTime would be
        // invalid otherwise.
        row[size_t(i)] = TimeToSerial(QTime(Number % 24, i % 60, (Number + i) % 60));
        break;
      default:
        break;
    }
  }
  // The general text would have no entity code. DL gives 230 and the comma that the county checks
  // of the round trip expect.
  Set(row, "Country", QStringLiteral("DL"));
  Set(row, "Color", 123);
  // Whole on purpose: the writer rounds distances, so 100.5 would come back as 100 and fail the
  // comparison.
  Set(row, "Distance", double(100 + Number));
  for (const char* legend : {"QSLR_Legend", "QSLS_Legend"}) {
    Set(row, legend, QStringLiteral("Manager %1").arg(Number));
  }
  return row;
}

TEST_F(AdifWriterTest, RoundTripKeepsEveryExportedField)
{
  constexpr int Count = 25;
  std::vector<TLogRecord> rows;
  TADIFWriter writer(FixtureSettings());
  QByteArray file;
  GetADIFHeader(file);
  file += "\r\n";
  for (int i = 0; i < Count; ++i) {
    rows.push_back(RoundTripQSO(i));
    // Every record is added to the same text behind the header, so one wrong length would also
    // disturb the records that follow it.
    ASSERT_TRUE(writer.AppendADIFRecord(rows.back(), adifExportFile, file));
    file += "\r\n";
  }

  int record = 0;
  int compared = 0;
  TADIFReadResult result;
  ParseADIFText(
      file.constData(), file.size(),
      [&](TADIFRecord& Record, int, const char*, int) {
        // Relies on the reader handing over the records in the order they were written.
        const TLogRecord& row = rows[size_t(record++)];
        for (int i = 1; i < FieldTagCount; ++i) {
          const TFieldTag& tag = FieldTags[size_t(i)];
          const QVariant& written = row[size_t(i)];
          // A column that is not exported must come back empty; a value here would mean that
          // another column's tag was read into it.
          if (!tag.ExportToADIFFile || tag.ToADIFName.isEmpty()) {
            EXPECT_TRUE(Record[i].isEmpty()) << tag.FieldName.toStdString();
            continue;
          }
          const QString name = tag.FieldName;
          const QByteArray& read = Record[i];
          ++compared;
          if (name == "Country") {
            // The prefix DL is not in the file, just its code, so the reader's raw value is the
            // number.
            EXPECT_EQ(read, "230");
          } else if (name == "County") {
            EXPECT_EQ(DecodeText8(read), row[size_t(Index("State"))].toString() + "," + written.toString());
          } else if (name == "MyCounty") {
            EXPECT_EQ(DecodeText8(read), row[size_t(Index("MyState"))].toString() + "," + written.toString());
          } else if (name == "QSLR") {
            // Undoes the join of two columns: Y for a received card, else R for a request, else no
            // field at all.
            EXPECT_EQ(read, written.toBool() ? "Y" : (row[size_t(Index("QSLRequest"))].toBool() ? "R" : ""));
          } else if (tag.DataType == ftBoolean) {
            EXPECT_EQ(read, written.toBool() ? "Y" : "") << name.toStdString();
          } else if (name == "Freq" || name == "Freq_Rx" || name == "Distance") {
            // Exact equality is right for doubles here: a frequency's text reads back as the same
            // number, and the distance is whole.
            EXPECT_EQ(read.toDouble(), written.toDouble()) << name.toStdString();
          } else if (tag.DataType == ftDate) {
            EXPECT_EQ(ADIFToDate(read), written.toDouble()) << name.toStdString();
          } else if (tag.DataType == ftTime) {
            // The text holds whole seconds and the fraction of a day is computed anew, so the last
            // bits may differ. The tolerance is under a tenth of a millisecond, far less than one
            // second.
            EXPECT_NEAR(ADIFToTime(read), written.toDouble(), 1e-9) << name.toStdString();
          } else {
            EXPECT_EQ(DecodeText8(read), written.toString()) << name.toStdString();
          }
        }
        return true;
      },
      TADIFErrorLog(), &result);
  EXPECT_EQ(result.Records, Count);
  EXPECT_EQ(result.Bad, 0);
  // More than 60 columns per record must have been compared; otherwise a field table with few
  // exported columns would let the test pass almost unchecked.
  EXPECT_GT(compared, Count * 60);
}

// The export walks a log query; its rows must give the very records their
// values give, also for the rules that join two texts and for empty texts.
class AdifWriterQueryTest : public TLogStoreTest {};

TEST_F(AdifWriterQueryTest, QueryRowWritesTheSameRecordAsItsValues)
{
  ReadProgramVersion();
  ASSERT_TRUE(OpenLog1());
  std::vector<TLogRecord> rows;
  for (int i = 0; i < 5; ++i) {
    rows.push_back(RoundTripQSO(i));
  }
  TLogRecord emptyTexts = RoundTripQSO(5);
  // Both kinds of nothing are used, an empty text and a null one, as the database can return
  // either and the record must not differ.
  Set(emptyTexts, "County", QString(""));  // a state without a county: no CNTY
  Set(emptyTexts, "MyCounty", QString());
  Set(emptyTexts, "Name", QString(""));
  Set(emptyTexts, "Country", QString());
  rows.push_back(emptyTexts);
  for (const TLogRecord& row : rows) {
    FModule->InsertValues = row;
    // Cleared for each row, so that no row brings a key of its own to the insert.
    FModule->InsertValues[0] = QVariant();
    FModule->ExecuteInsertLogCommand();
  }
  TSqlStatement query = FModule->LogConnection.Prepare(FModule->SelectString + " ORDER BY KeyField");
  // Two writers, so that what one remembers from the query rows cannot help or spoil the records
  // made from values.
  TADIFWriter byQuery(FixtureSettings());
  TADIFWriter byValues(FixtureSettings());
  int count = 0;
  while (query.Step()) {
    TLogRecord values;
    // The first column of the query is the key, by which the same row is fetched as plain values.
    ASSERT_TRUE(FModule->Rows.FetchRecord(query.ColumnInt64(0), values));
    for (TADIFExportType type : {adifExportFile, adifExportEQSL}) {
      QByteArray fromQuery;
      QByteArray fromValues;
      ASSERT_TRUE(byQuery.AppendADIFRecord(query, type, fromQuery));
      ASSERT_TRUE(byValues.AppendADIFRecord(values, type, fromValues));
      EXPECT_EQ(fromQuery.toStdString(), fromValues.toStdString());
    }
    ++count;
  }
  // Without this the test would pass on a query that returns no rows.
  EXPECT_EQ(count, int(rows.size()));
  QByteArray last;
  TADIFWriter writer(FixtureSettings());
  // Descending keys bring the row inserted last, the one with the empty texts, to the front. Equal
  // records alone could both be wrong, so its missing fields are checked directly.
  TSqlStatement lastRow = FModule->LogConnection.Prepare(FModule->SelectString + " ORDER BY KeyField DESC");
  ASSERT_TRUE(lastRow.Step());
  writer.AppendADIFRecord(lastRow, adifExportFile, last);
  EXPECT_THAT(last.toStdString(), Not(HasSubstr("<CNTY:")));
  EXPECT_THAT(last.toStdString(), Not(HasSubstr("<MY_CNTY:")));
  EXPECT_THAT(last.toStdString(), Not(HasSubstr("<NAME:")));
  EXPECT_THAT(last.toStdString(), Not(HasSubstr("<DXCC:")));
}

// A value of another class than its column's (as a foreign tool may write
// into the log file) is written as SQLite converts it.
TEST_F(AdifWriterQueryTest, ValuesOfAnotherClassAreWrittenAsSQLiteConvertsThem)
{
  ReadProgramVersion();
  ASSERT_TRUE(OpenLog1());
  FModule->InsertValues = RoundTripQSO(0);
  FModule->InsertValues[0] = QVariant();
  FModule->ExecuteInsertLogCommand();
  // There is one row, so no condition is needed. SQLite keeps text that is no number as text even
  // in a numeric column. Read as a number, 7a gives its leading 7 and far gives 0, while the blob
  // is the bytes of Joe.
  FModule->LogConnection.Execute("UPDATE Log1 SET WAZ = '7a', Distance = 'far', Name = X'4A6F65'");
  TSqlStatement query = FModule->LogConnection.Prepare(FModule->SelectString);
  ASSERT_TRUE(query.Step());
  TADIFWriter writer(FixtureSettings());
  QByteArray record;
  ASSERT_TRUE(writer.AppendADIFRecord(query, adifExportFile, record));
  EXPECT_THAT(record.toStdString(), HasSubstr("<CQZ:1>7 "));
  // The 0 is written: the value left out as unknown is -1, not zero.
  EXPECT_THAT(record.toStdString(), HasSubstr("<DISTANCE:1>0 "));
  EXPECT_THAT(record.toStdString(), HasSubstr("<NAME:3>Joe "));
}

}  // namespace
