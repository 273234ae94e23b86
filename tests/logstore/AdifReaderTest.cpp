/*
 * Checks the ADIF reader against text held in memory, without a log or database. The fixture fills
 * the field table, feeds text to the reader and copies what its handler is given, so that a test
 * can compare values, record text, percent and error log after the walk is over. A table of short
 * texts covers tags, lengths and damage; the tests after it cover what a handler may do, what is
 * kept as written, and files that give nothing to read. The date and time readers are tested last,
 * on fixed results and then against Qt's calendar and clock.
 */
#include "logstore/ADIFReader.h"

#include "logstore/FieldTags.h"
#include "platform/DateTime.h"
#include "tests/support/RecordingMessageSink.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

using testing::HasSubstr;

// The non-empty values of one handed-over record, by field name, as bytes
// of their own: the record's values are views into the text walked.
using TSlots = QMap<QString, QByteArray>;

// Turns a record into a map that can be compared whole, so a test also fails on a value it did not
// expect. Slots are named through FieldTags, which must be filled before the first call.
TSlots SlotsOf(const TADIFRecord& Record)
{
  TSlots values;
  // The loop starts at 1, so a value in slot 0 would not show up in any comparison made with this
  // map.
  for (int i = 1; i < FieldTagCount; ++i) {
    // An empty slot and a field that was not in the file look the same here: both are absent from
    // the map.
    if (!Record[i].isEmpty()) {
      values.insert(FieldTags[size_t(i)].FieldName, QByteArray(Record[i].constData(), Record[i].size()));
    }
  }
  return values;
}

class AdifReaderTest : public testing::Test {
protected:
  // Each test that uses records needs the field table, for SlotsOf as well as for
  // GetFieldTagIndex. DataDir is a member and so exists before SetUp runs.
  void SetUp() override { InitFieldTags(DataDir.path()); }

  // Walks Text and keeps the values and text of every record handed over.
  TADIFReadResult Parse(const QByteArray& Text, std::function<bool(int)> Answer = nullptr)
  {
    TADIFReadResult result;
    // The collected vectors and ErrorLog are not cleared first, so a second Parse in one test
    // would add to the results of the first.
    ParseADIFText(
        Text.constData(), Text.size(),
        [&](TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength) {
          Records.push_back(SlotsOf(Record));
          // The record's text comes as a pointer into the whole text and is not ended by a zero
          // there, so the length decides what is copied.
          RecordTexts.push_back(QByteArray(RecordText, RecordLength));
          Percents.push_back(Percent);
          // Answer gets the number of records seen so far, counting this one from 1. Without an
          // Answer every record is accepted and the walk goes on.
          return Answer ? Answer(int(Records.size())) : true;
        },
        [&](const QByteArray& Lines) { ErrorLog += Lines; }, &result);
    return result;
  }

  QTemporaryDir DataDir;
  std::vector<TSlots> Records;
  std::vector<QByteArray> RecordTexts;
  std::vector<int> Percents;
  QByteArray ErrorLog;
};

// One text and what the reader must make of it. Only the first record is compared by value, later
// ones just by number, so a case about damage puts the good record where it is the first one
// handed over.
struct TReadCase {
  const char* Name;
  QByteArray Text;
  size_t Records;
  TSlots FirstRecord;
  qint64 Bad = 0;  // records not handed over
};

class AdifReaderCaseTest : public AdifReaderTest, public testing::WithParamInterface<TReadCase> {};

TEST_P(AdifReaderCaseTest, HandsOverTheRecordsWithTheirSlots)
{
  const TReadCase& c = GetParam();
  const TADIFReadResult result = Parse(c.Text);
  ASSERT_EQ(Records.size(), c.Records);
  EXPECT_EQ(result.Records, qint64(c.Records));
  EXPECT_EQ(result.Bad, c.Bad);
  // The error log and the bad count must agree: a bad record always leaves a text, and a text
  // without a bad record fails the case.
  EXPECT_EQ(ErrorLog.isEmpty(), c.Bad == 0) << ErrorLog.toStdString();
  // EmptyText hands over no record, and front() of an empty vector is undefined.
  if (c.Records > 0) {
    EXPECT_EQ(Records.front(), c.FirstRecord);
  }
}

const TSlots DL1A{{"Call", "DL1A"}};

// "<NOTES:54>" and a value that reads like the end of a record and another.
QByteArray NotesHoldingARecord()
{
  // The value is 54 bytes long. Its tag "<NOTES:54>" takes 10, which is the number the case below
  // cuts off with mid(10); a value of 100 bytes or more would need another number there.
  const QByteArray value = "x<EOR><CALL:5>D9ZZZ<QSO_DATE:8>20240101<TIME_ON:4>1200";
  return "<NOTES:" + QByteArray::number(value.size()) + ">" + value;
}

// Many damaged cases put the broken record before DL1A, which proves that the walk finds its way
// back to the next record. Lengths count bytes: the name in LengthCountsUTF8Bytes has six letters
// but is declared as 7, since its second letter takes two. Upper case is applied to the band and
// the QSO's locator, while MyLocator keeps the file's spelling.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, AdifReaderCaseTest,
    testing::Values(
        TReadCase{"UpperCaseHeader", "ADIF\r\n<CALL:4>HEAD <PROGRAMID:4>TEST<EOH>\r\n<CALL:4>DL1A<EOR>\r\n", 1, DL1A},
        TReadCase{"LowerCaseHeaderAndTags", "x <eoh> <call:4>DL1A <eor>", 1, DL1A},
        TReadCase{"MixedCaseTag", "<Call:4>DL1A<Eor>", 1, DL1A},
        TReadCase{"NoHeader", "<CALL:4>DL1A<EOR><CALL:4>DL2B<EOR>", 2, DL1A},
        TReadCase{"TypeIndicator", "<EOH><CALL:4:S>DL1A<EOR>", 1, DL1A},
        TReadCase{"ZeroAndBadLengthSkipped", "<NOTES:0><NOTES:x>abc<CALL:4>DL1A<EOR>", 1, DL1A},
        // Each repeat is a line of its own.
        TReadCase{"RepeatedMultiLineTextJoinedOnNewLines",
                  "<NOTES:3>abc<NOTES:3>def<NOTES:3>ghi<ADDRESS:1>x<ADDRESS:1>y<EOR>", 1,
                  TSlots{{"Info", "abc\r\ndef\r\nghi"}, {"Address", "x\r\ny"}}},
        // A repeat of any other field is an error, never a joined value.
        TReadCase{"RepeatedCallIsDamaged", "<CALL:5>G4DDD<CALL:5>G4DDD<EOR><CALL:4>DL1A<EOR>", 1, DL1A, 1},
        TReadCase{"RepeatedReportIsDamaged", "<RST_SENT:3>599<RST_SENT:3>579<CALL:4>DL2B<EOR><CALL:4>DL1A<EOR>", 1,
                  DL1A, 1},
        // A misspelt end tag merges two records: refused, not one QSO.
        TReadCase{"MisspeltEndTagMergesTwoRecords",
                  "<CALL:4>DL2B<QSO_DATE:8>20240101<EOX><CALL:4>DL3C<QSO_DATE:8>20240102<EOR><CALL:4>DL1A<EOR>", 1,
                  DL1A, 1},
        // The declared length holds "<EOR>" and a record's tags, and ends
        // on a tag: it is all the value, and the record is the real one.
        TReadCase{"EndTagInsideAValueOfTheRightLength", NotesHoldingARecord() + "<CALL:4>DL1A<EOR>", 1,
                  TSlots{{"Info", NotesHoldingARecord().mid(10)}, {"Call", "DL1A"}}},
        TReadCase{"BandAndLocatorUpperCase", "<BAND:3>20m<GRIDSQUARE:6>ko85ab<MY_GRIDSQUARE:6>ko85ab<EOR>", 1,
                  TSlots{{"BandADIF", "20M"}, {"WWLoc", "KO85AB"}, {"MyLocator", "ko85ab"}}},
        TReadCase{"FinalRecordWithoutEORNotHandedOverButCountedBad", "<CALL:4>DL1A<EOR><CALL:4>DL2B", 1, DL1A, 1},
        TReadCase{"LengthCountsUTF8Bytes", "<NAME:7>J\xC3\xBCrgen<CALL:4>DL1A<EOR>", 1,
                  TSlots{{"Name", "J\xC3\xBCrgen"}, {"Call", "DL1A"}}},
        TReadCase{"ValueMayHoldAngleBrackets", "<NOTES:5><a>bc<CALL:4>DL1A<EOR>", 1,
                  TSlots{{"Info", "<a>bc"}, {"Call", "DL1A"}}},
        TReadCase{"UnknownAndUserDefinedFieldsSkipped",
                  "<APP_OTHER_X:3>abc<MY_CITY:3>Foo<USERDEF1:4>TEST<CALL:4>DL1A<USER1:3>u-1<EOR>", 1,
                  TSlots{{"Call", "DL1A"}, {"User1", "u-1"}}},
        TReadCase{
            "OwnApplicationFields",
            "<APP_ZELQO_QSLREQUEST:1>Y<app_zelqo_color:3>255<APP_ZELQO_P150C:2>DL<APP_ZELQO_CONTESTPOINTS:1>3<EOR>", 1,
            TSlots{{"QSLRequest", "Y"}, {"Color", "255"}, {"P150C", "DL"}, {"ContestPoints", "3"}}},
        TReadCase{"ValueRunningAcrossTheEndOfRecordIsDamaged", "<CALL:4>DL1A<EOR><NOTES:99>abc<EOR>", 1, DL1A, 1},
        TReadCase{"HeaderFieldRunningPastTheEndOfHeaderIsDamaged",
                  "<PROGRAMID:60>X <EOH><CALL:4>DL2B<EOR><CALL:4>DL1A<EOR>", 1, DL1A, 1},
        TReadCase{"CommentIsInfoWithoutNotes", "<COMMENT:3>abc<CALL:4>DL1A<EOR>", 1,
                  TSlots{{"Info", "abc"}, {"Call", "DL1A"}}},
        TReadCase{"NotesWinOverComment", "<comment:3>abc<NOTES:3>def<EOR>", 1, TSlots{{"Info", "def"}}},
        TReadCase{"BareTagsPassedOver", "<CALL:4>DL1A<APP_LoTW_EOF><EOR><APP_LoTW_EOF>", 1, DL1A},
        TReadCase{"EmptyText", "", 0, {}}),
    [](const testing::TestParamInfo<TReadCase>& Info) { return std::string(Info.param.Name); });

// The header and the line break between two records belong to no record's text. The second record
// ends with the last byte, hence its 100 percent.
TEST_F(AdifReaderTest, RecordTextRunsFromFirstTagToEndOfRecordAndPercentReaches100)
{
  Parse("<EOH>\r\n<CALL:4>DL1A <EOR>\r\n<CALL:4>DL2B <eor>");
  ASSERT_EQ(RecordTexts.size(), 2u);
  EXPECT_EQ(RecordTexts[0], "<CALL:4>DL1A <EOR>");
  EXPECT_EQ(RecordTexts[1], "<CALL:4>DL2B <eor>");
  EXPECT_LT(Percents[0], 100);
  EXPECT_EQ(Percents[1], 100);
}

TEST_F(AdifReaderTest, HandlerReturningFalseStopsAtOnce)
{
  const TADIFReadResult result =
      Parse("<CALL:4>DL1A<EOR><CALL:4>DL2B<EOR><CALL:4>DL3C<EOR>", [](int) { return false; });
  // The handler saw one record, but the reader counts only those it accepted, so the two numbers
  // differ.
  EXPECT_EQ(Records.size(), 1u);
  EXPECT_EQ(result.Records, 0);
}

// The values are views into the text: a handler that changes one in place
// changes its record only, never the text (a mapped file is read-only), and
// a field it fills is gone again for the next record.
TEST_F(AdifReaderTest, HandlerChangesStayInTheirRecord)
{
  const QByteArray text = "<CALL:4>dl1a<MODE:2>CW<EOR><CALL:4>DL2B<EOR>";
  const QByteArray before = text;
  const int call = GetFieldTagIndex(QStringLiteral("Call"));
  const int qth = GetFieldTagIndex(QStringLiteral("QTH"));
  ParseADIFText(text.constData(), text.size(), [&](TADIFRecord& Record, int, const char*, int) {
    for (char& c : Record[call]) {
      c = char(std::toupper(c));
    }
    Records.push_back(SlotsOf(Record));
    // Filled after the copy was taken, so Berlin could only show up in the second record, if the
    // slot were not emptied in between.
    Record[qth] = "Berlin";
    return true;
  });
  EXPECT_EQ(text, before);
  ASSERT_EQ(Records.size(), 2u);
  EXPECT_EQ(Records[0].value("Call"), "DL1A");
  EXPECT_EQ(Records[1], (TSlots{{"Call", "DL2B"}}));
}

TEST_F(AdifReaderTest, RejectedRecordGoesToErrorLogCountsBadAndLeaksNothing)
{
  TADIFReadResult result;
  int calls = 0;
  // The first record takes 8 + 4 + 5 = 17 bytes, so the rejected one starts at byte 17, the
  // position its log entry must name.
  const QByteArray text = "<CALL:4>DL1A<EOR><CALL:4>DL2B<CQZ:2>99<NOTES:4>keep<EOR><CALL:4>DL3C<EOR>";
  ParseADIFText(
      text.constData(), text.size(),
      [&](TADIFRecord& Record, int, const char*, int) {
        ++calls;
        Records.push_back(SlotsOf(Record));
        if (calls == 2) {
          // Throwing rejects this record alone and the walk goes on, unlike returning false, which
          // ends it.
          throw EADIFRecordRejected("Bad CQ zone");
        }
        return true;
      },
      [&](const QByteArray& Text) { ErrorLog += Text; }, &result);
  EXPECT_EQ(result.Records, 2);
  EXPECT_EQ(result.Bad, 1);
  const QByteArray rule(40, '-');
  // An entry holds the reason with the position, a line with a single blank and the record as
  // written, between two rules of 40 dashes.
  EXPECT_EQ(ErrorLog, rule + "\r\nBad CQ zone (record at byte 17)\r\n \r\n<CALL:4>DL2B<CQZ:2>99<NOTES:4>keep<EOR>\r\n" +
                          rule + "\r\n");
  // The copy is made before the throw, so the rejected record is in this list too, though not in
  // result.Records.
  ASSERT_EQ(Records.size(), 3u);
  EXPECT_EQ(Records[2], (TSlots{{"Call", "DL3C"}}));
}

// What a column cannot hold is kept as the file wrote it: a user-defined
// field with its definition from the header, so that an export can define
// it again, and notes given more than once. A record that the end of the
// text cuts off says so.
TEST_F(AdifReaderTest, ValuesAColumnCannotHoldAreKeptAsWritten)
{
  std::vector<QByteArray> extras;
  TADIFReadResult result;
  // Five records: four are handed over and the last has no end tag. The second definition's
  // length, 19, covers the name and its list of choices: 11 + 1 + 7.
  const QByteArray text = QByteArray(
                              "<USERDEF1:3:N>EPC <USERDEF2:19:E>SweaterSize,{S,M,L} <EOH>"
                              "<CALL:4>DL1A <K_INDEX:1>3 <epc:4>1234 <SWEATERSIZE:1>M <OTHER:1>x <EOR>"
                              "<CALL:4>DL2B <SFI:2>12 <EOR>"
                              "<CALL:4>DL4D <NOTES:200>") +
                          QByteArray(200, 'n') + " <NOTES:200>" + QByteArray(200, 'n') +
                          "<EOR><CALL:4>DL5E <NOTES:300>" + QByteArray(300, 'n') +
                          "<NOTES:1>x<EOR><CALL:4>DL3C <QSO_DATE:8>2024";
  ParseADIFText(
      text.constData(), text.size(),
      [&](TADIFRecord& Record, int, const char*, int) {
        extras.push_back(QByteArray(Record.Extra.constData(), Record.Extra.size()));
        return true;
      },
      [&](const QByteArray& Lines) { ErrorLog += Lines; }, &result);
  ASSERT_EQ(extras.size(), 4u);
  // A definition stands before the field that uses it and is found whatever the case of the name,
  // while the field keeps the record's own spelling. K_INDEX is not among the kept text, and the
  // blanks between fields are dropped.
  EXPECT_EQ(extras[0].toStdString(),
            "<USERDEF1:3:N>EPC<epc:4>1234<USERDEF2:19:E>SweaterSize,{S,M,L}<SWEATERSIZE:1>M<OTHER:1>x");
  EXPECT_EQ(extras[1], "");
  // Notes given twice that the column cannot hold together are kept joined;
  // once their first part is kept, each part is.
  const QByteArray part(200, 'n');
  // 200 + 2 + 200 = 402: the joining line break is counted in the new length.
  EXPECT_EQ(extras[2], "<NOTES:402>" + part + "\r\n" + part);
  EXPECT_EQ(extras[3], "<NOTES:300>" + QByteArray(300, 'n') + "<NOTES:1>x");
  EXPECT_EQ(result.Bad, 1);
  EXPECT_TRUE(result.LastRecordCut);
  // The position is searched for, not written as a number, because the long notes before it would
  // make a fixed one hard to keep right.
  EXPECT_THAT(ErrorLog.toStdString(),
              HasSubstr("(record at byte " + std::to_string(text.indexOf("<CALL:4>DL3C")) + ")"));
}

TEST_F(AdifReaderTest, StatisticRowsAreNeverHandedOverAsQSOs)
{
  // The reader refuses these rows by their call, in any case of letters, before the handler is
  // asked. The address is 6 bytes long because its line break belongs to the value.
  const TADIFReadResult result =
      Parse("<CALL:16>CountryStatistic<ADDRESS:6>[DL]\r\n<EOR><CALL:7>dupeqso<EOR><CALL:4>DL1A<EOR>");
  ASSERT_EQ(Records.size(), 1u);
  EXPECT_EQ(Records[0], DL1A);
  EXPECT_EQ(result.Bad, 2);
  EXPECT_THAT(ErrorLog.toStdString(), HasSubstr("statistics row"));
  EXPECT_THAT(ErrorLog.toStdString(), HasSubstr("<CALL:16>CountryStatistic"));
}

TEST_F(AdifReaderTest, UnreadableOrEmptyFileIsReportedNotTakenAsNoQSOs)
{
  const QString empty = DataDir.filePath(QStringLiteral("empty.adi"));
  // Opening for writing creates the file with no bytes in it; the temporary QFile closes it at the
  // end of the statement.
  QFile(empty).open(QIODevice::WriteOnly);
  for (const QString& name : {empty, DataDir.filePath(QStringLiteral("missing.adi"))}) {
    // Cleared for each name, so that the count of one below holds for each file by itself.
    TestMessages().Clear();
    TADIFReadResult result;
    bool called = false;
    EXPECT_FALSE(ImportADIFFile(
        name, [&](TADIFRecord&, int, const char*, int) { return called = true; }, TADIFErrorLog(), &result));
    EXPECT_FALSE(result.FileRead);
    EXPECT_FALSE(called);
    ASSERT_EQ(TestMessages().Count(), 1u);
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not read file:"));
    EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error convert from ADIF!"));
  }
}

TEST_F(AdifReaderTest, ClearAndSetValuesByFieldName)
{
  TADIFRecord record;
  record.SetByFieldName(QStringLiteral("Name"), QStringLiteral("J\u00fcrgen"));
  // A name in another case changes nothing and raises no error: the first value stays.
  record.SetByFieldName(QStringLiteral("name"), QStringLiteral("x"));
  EXPECT_EQ(SlotsOf(record), (TSlots{{"Name", "J\xC3\xBCrgen"}}));
  record.Clear();
  EXPECT_TRUE(SlotsOf(record).isEmpty());
}

TEST(AdifDateTimeTest, DatesAndTimesFromADIFText)
{
  EXPECT_EQ(ADIFToDate("20240305"), int(DateToSerial(QDate(2024, 3, 5))));
  // Day 2 for 1 January 1900 puts day 0 at 30 December 1899.
  EXPECT_EQ(ADIFToDate("19000101"), 2);
  // In turn: too short, too long, a day the month does not have, a letter, month 13 and no text.
  for (const char* bad : {"2024035", "202403051", "20240230", "2024a305", "20241305", ""}) {
    EXPECT_EQ(ADIFToDate(bad), -1) << bad;
  }
  EXPECT_DOUBLE_EQ(ADIFToTime("123456"), (12 * 3600 + 34 * 60 + 56) / 86400.0);
  EXPECT_DOUBLE_EQ(ADIFToTime("1234"), (12 * 3600 + 34 * 60) / 86400.0);
  // Midnight is 0.0, a good time, so a caller must test for -1 and not for zero.
  EXPECT_DOUBLE_EQ(ADIFToTime("000000"), 0.0);
  for (const char* bad : {"12345", "1234567", "250000", "126000", "12a456", ""}) {
    EXPECT_EQ(ADIFToTime(bad), -1) << bad;
  }
}

// The readers work on the digits alone: they must give what the calendar
// and the day serial give, at the ends of months, centuries and the range.
TEST(AdifDateTimeTest, DigitReadersAgreeWithTheCalendar)
{
  // 18991230 is day 0 of the serial; the others sit at month ends, around leap days and at the
  // first and last year of four digits.
  for (const char* text : {"00010101", "15821015", "18991230", "18991231", "19000228", "19000301", "19991231",
                           "20000229", "20000301", "20210228", "20231231", "20240229", "21000228", "99991231"}) {
    const QDate date = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(date.isValid()) << text;
    EXPECT_EQ(ADIFToDate(text), int(DateToSerial(date))) << text;
  }
  // 1900 and 2100 are no leap years although 4 divides them, while 2000 above is one. Year, month
  // and day 0 are refused as well.
  for (const char* bad : {"00000101", "19000229", "21000229", "20230229", "20240431", "20240001", "20240100"}) {
    EXPECT_EQ(ADIFToDate(bad), -1) << bad;
  }
  for (const char* text : {"000001", "000059", "005900", "120000", "235959", "0001", "2359"}) {
    // Six digits carry seconds and four do not, so the length picks the format Qt reads the same
    // text with.
    const QTime time =
        QTime::fromString(QString::fromLatin1(text), QString::fromLatin1(strlen(text) == 6 ? "HHmmss" : "HHmm"));
    ASSERT_TRUE(time.isValid()) << text;
    // Compared exactly, without the tolerance of the test above: both ways must give the same
    // double.
    EXPECT_EQ(ADIFToTime(text), TimeToSerial(time)) << text;
  }
  // 24 o'clock is refused and not read as the next midnight, and neither a minute nor a second may
  // be 60.
  for (const char* bad : {"240000", "2400", "006000", "000060"}) {
    EXPECT_EQ(ADIFToTime(bad), -1) << bad;
  }
}

}  // namespace
