// Real ADIF files of other programs: a logging program's export and a LoTW
// confirmation download (see tests/data/SOURCES.md for what each holds).

#include "logstore/ADIFReader.h"

#include "logstore/FieldTags.h"
#include "tests/support/TestData.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TSlots = QMap<QString, QByteArray>;

class AdifRealFilesTest : public testing::Test {
protected:
  void SetUp() override { InitFieldTags(DataDir.path()); }

  TADIFReadResult Import(const char* Name)
  {
    TADIFReadResult result;
    const QString file = TestDataFile(QStringLiteral("adif/") + QLatin1String(Name));
    EXPECT_TRUE(ImportADIFFile(
        file,
        [this](TADIFRecord& Record, int, const char*, int) {
          TSlots values;
          for (int i = 1; i < FieldTagCount; ++i) {
            // Bytes of their own: the values are views into the mapped file.
            if (!Record[i].isEmpty()) {
              values.insert(FieldTags[size_t(i)].FieldName, QByteArray(Record[i].constData(), Record[i].size()));
            }
          }
          Records.push_back(values);
          return true;
        },
        [this](const QByteArray& Text) { ErrorLog += Text; }, &result));
    return result;
  }

  // Every record has a call, a date and a time that convert: a length misread
  // anywhere would shift the values behind it.
  void ExpectEveryRecordWhole()
  {
    for (const TSlots& record : Records) {
      EXPECT_FALSE(record.value(QStringLiteral("Call")).isEmpty());
      EXPECT_GT(ADIFToDate(record.value(QStringLiteral("DateQSO"))), 0) << record.value(QStringLiteral("Call")).data();
      EXPECT_GE(ADIFToTime(record.value(QStringLiteral("TimeQSO"))), 0) << record.value(QStringLiteral("Call")).data();
    }
  }

  QTemporaryDir DataDir;
  std::vector<TSlots> Records;
  QByteArray ErrorLog;
};

TEST_F(AdifRealFilesTest, LoggingProgramExport)
{
  const TADIFReadResult result = Import("farmergreg_Log4OM.adi");
  EXPECT_EQ(result.Records, 122);
  EXPECT_EQ(result.Bad, 0);
  EXPECT_TRUE(ErrorLog.isEmpty());
  ASSERT_EQ(Records.size(), 122u);
  ExpectEveryRecordWhole();

  const TSlots& first = Records.front();
  EXPECT_EQ(first.value("Call"), "KE8LVA");
  EXPECT_EQ(first.value("BandADIF"), "40M");
  EXPECT_EQ(first.value("Mode"), "SSB");
  EXPECT_EQ(first.value("SubMode"), "LSB");
  EXPECT_EQ(first.value("DateQSO"), "20210130");
  EXPECT_EQ(first.value("TimeQSO"), "150739");
  EXPECT_EQ(first.value("Freq"), "7.278000");
  EXPECT_EQ(first.value("WWLoc"), "EN80WS");
  EXPECT_EQ(first.value("MyLocator"), "EN34qu");
  // The comment behind the value lies outside its length.
  EXPECT_EQ(first.value("County"), "OH,WAYNE");
  EXPECT_EQ(first.value("State"), "OH");
  EXPECT_EQ(first.value("Country"), "291");
  // 34 bytes are written; the closing x of the text lies outside them.
  EXPECT_EQ(first.value("Address"), "x" + QByteArray(33, '='));
  EXPECT_EQ(first.value("Name"), "Aaron M Frazier");
  EXPECT_EQ(first.value("Distance"), "966.24");
  EXPECT_EQ(first.value("WAZ"), "4");
  EXPECT_EQ(first.value("ITU"), "8");
  EXPECT_EQ(first.value("QSLR"), "N");
  EXPECT_EQ(first.value("QSLS_Legend"), "D");
  EXPECT_EQ(first.value("LoTWR"), "Y");
  EXPECT_EQ(first.value("StationCallsign"), "K9CTS");
  // A header field of the file is no record field.
  EXPECT_FALSE(first.contains("ContestName"));

  const TSlots& last = Records.back();
  EXPECT_EQ(last.value("Call"), "WA0PYW");
  EXPECT_EQ(last.value("Freq"), "7.171000");
  EXPECT_EQ(last.value("DateQSO"), "20210225");
  EXPECT_EQ(last.value("WWLoc"), "EM29PI");
}

TEST_F(AdifRealFilesTest, LoTWConfirmationDownload)
{
  const TADIFReadResult result = Import("farmergreg_lotwreport.adi");
  // The download says how many records it holds: <APP_LoTW_NUMREC:3>438.
  EXPECT_EQ(result.Records, 438);
  EXPECT_EQ(result.Bad, 0);
  ASSERT_EQ(Records.size(), 438u);
  ExpectEveryRecordWhole();

  const TSlots first{{"StationCallsign", "K9CTS"},
                     {"MyLocator", "EN34QU"},
                     {"MyState", "WI"},
                     {"MyCounty", "WI,PIERCE"},
                     {"Call", "N5ILQ"},
                     {"BandADIF", "20M"},
                     {"Freq", "14.06100"},
                     {"Mode", "CW"},
                     {"DateQSO", "20220602"},
                     {"TimeQSO", "182054"},
                     {"QSLR", "Y"},
                     {"QSLR_Date", "20220602"},
                     {"Country", "291"},
                     {"Prefix", "N5"},
                     {"WWLoc", "EM15"},
                     {"State", "OK"},
                     {"County", "OK,OKLAHOMA"},
                     {"WAZ", "04"},
                     {"ITU", "07"}};
  EXPECT_EQ(Records.front(), first);
  EXPECT_EQ(Records.back().value("Call"), "WA9LEY");
  EXPECT_EQ(Records.back().value("County"), "IL,COOK");
  EXPECT_EQ(Records.back().value("Freq"), "7.21000");
}

}  // namespace
