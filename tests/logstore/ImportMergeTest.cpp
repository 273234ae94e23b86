#include "logstore/ImportMerge.h"

#include "Utils/GlobalVariable.h"
#include "logstore/ADIFReader.h"
#include "logstore/QSOSave.h"
#include "platform/CodePage.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "tests/logstore/CollectedImportEntries.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"

#include <gmock/gmock.h>

#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <map>

using testing::HasSubstr;
using testing::Not;

namespace {

using TTagMap = std::map<QByteArray, QByteArray>;

QVariant Field(const TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

// The record the tests hand to the merge.
TADIFRecord& Slots()
{
  static TADIFRecord record;
  return record;
}

// Fills the record as a reader does: each tag into the fields that read it.
void FillSlots(const TTagMap& Record)
{
  Slots().Clear();
  for (const auto& [tag, value] : Record) {
    for (int i = 1; i < FieldTagCount; ++i) {
      if (FieldTags[size_t(i)].FromADIFName == tag) {
        Slots()[i] = value;
      }
    }
  }
}

QByteArray RawText(const TTagMap& Record)
{
  QByteArray text;
  for (const auto& [tag, value] : Record) {
    text += "<" + tag + ":" + QByteArray::number(value.size()) + ">" + value;
  }
  return text + "<EOR>";
}

TTagMap BaseRecord()
{
  return {{"CALL", "K1ABC"}, {"QSO_DATE", "20240315"}, {"TIME_ON", "1234"}, {"BAND", "20M"}, {"MODE", "CW"}};
}

class ImportMergeTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  }
  void TearDown() override
  {
    Slots().Clear();
    FreeCountryTables();
    TLogStoreTest::TearDown();
  }

  std::unique_ptr<TImportMerge> NewMerge(const TImportOptions& Options = {}, const TImportProgress& Progress = {})
  {
    auto merge = std::make_unique<TImportMerge>(*FModule, Options, Progress);
    merge->Errors = &FErrorEntries;
    return merge;
  }
  // Imports each record with one merge and commits.
  TImportCounters Import(const std::vector<TTagMap>& Records, const TImportOptions& Options = {})
  {
    auto merge = NewMerge(Options);
    for (const TTagMap& record : Records) {
      FillSlots(record);
      const QByteArray raw = RawText(record);
      EXPECT_TRUE(merge->AddImportedQSOToLog(Slots(), 0, raw.constData(), int(raw.size())));
    }
    merge->Commit();
    return merge->Counters;
  }
  int QSOCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(); }
  // Imports Records and then the cases of the duplicate compare, with the
  // QSO "logged" in the log already.
  void ExpectDupesOfLoggedAndImportedQSOs(std::vector<TTagMap> Records);
  TLogRecord LastQSO()
  {
    TLogRecord values;
    const qint64 key = FModule->LogConnection.QueryValue("SELECT MAX(KeyField) FROM Log1").toLongLong();
    EXPECT_TRUE(ReadLogRow(*FModule, key, values));
    return values;
  }

  QByteArray FErrors;
  TCollectedImportEntries FErrorEntries{FErrors};
};

TEST_F(ImportMergeTest, RecordValuesBecomeTheQSO)
{
  TTagMap record = BaseRecord();
  record.erase("BAND");
  record["FREQ"] = "14.074";
  record["TIME_ON"] = "2359";
  record["TIME_OFF"] = "0003";
  record["QSL_RCVD"] = "R";
  record["NAME"] = "Bob";
  record["CONT"] = "SA";
  record["LOTW_QSL_RCVD"] = "Y";
  const TImportCounters counters = Import({record});
  EXPECT_EQ(counters.AddRecords, 1);
  EXPECT_EQ(counters.BadRecords, 0);
  const TLogRecord qso = LastQSO();
  EXPECT_EQ(Field(qso, "DateQSO").toInt(), Day(2024, 3, 15));
  EXPECT_EQ(Field(qso, "DateQSO_Off").toInt(), Day(2024, 3, 15));  // the missing one takes the other
  EXPECT_NEAR(Field(qso, "TimeQSO").toDouble() * 1440, 23 * 60 + 59, 1e-6);
  EXPECT_NEAR(Field(qso, "TimeQSO_Off").toDouble() * 1440, 3, 1e-6);
  EXPECT_EQ(Field(qso, "BandADIF").toString(), "20M");
  EXPECT_EQ(Field(qso, "BandADIF_Rx").toString(), "20M");
  EXPECT_DOUBLE_EQ(Field(qso, "Freq_Rx").toDouble(), 14.074);
  EXPECT_TRUE(Field(qso, "QSLRequest").toBool());
  EXPECT_FALSE(Field(qso, "QSLR").toBool());
  EXPECT_TRUE(Field(qso, "LoTWR").toBool());
  EXPECT_EQ(Field(qso, "Name").toString(), "Bob");
  EXPECT_EQ(Field(qso, "Country").toString(), "K");  // country data of the call
  EXPECT_EQ(Field(qso, "WAZ").toInt(), 5);
  EXPECT_EQ(Field(qso, "Continent").toString(), "SA");  // the record's CONT wins
  EXPECT_EQ(Field(qso, "Color").toInt(), 0xFFFFFF);
}

// The distance goes from the own position to the locator, else to the
// entity's position; without a known own position none is stored, as a QSO
// entered by hand stores none.
TEST_F(ImportMergeTest, DistanceOnlyFromAKnownOwnPosition)
{
  const TMyData oldMyData = MyData;
  const auto restore = qScopeGuard([&oldMyData] { MyData = oldMyData; });
  TCountryData usa;
  GetCountryDataForCall(QStringLiteral("K1ABC"), Day(2024, 3, 15), usa);
  const TGeoPosition berlin{52.5, 13.4};
  struct TCase {
    const char* Name;
    TGeoPosition Home;
    const char* Locator;
    double Low;
    double High;  // NaN: no distance stored
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double toEntity = GetDistance(berlin.Lat, berlin.Lon, usa.Lat, usa.Lon);
  const TCase cases[] = {
      {"home unknown, locator", {0, 0}, "FN42", 0, none},
      {"home unknown, no locator", {0, 0}, "ZZ", 0, none},
      {"near locator", berlin, "JO62QM", 0, 30},
      {"far locator", berlin, "FN42", 5500, 6500},
      {"same far locator again", berlin, "FN42", 5500, 6500},
      {"text that is no locator: the entity", berlin, "ZZ", toEntity - 0.01, toEntity + 0.01},
  };
  std::vector<double> stored;
  for (const TCase& c : cases) {
    MyData.HomeCoordinate = c.Home;
    TTagMap record = BaseRecord();
    record["GRIDSQUARE"] = c.Locator;
    record["TIME_ON"] = QByteArray::number(1000 + stored.size());
    ASSERT_EQ(Import({record}).AddRecords, 1) << c.Name;
    const QVariant distance = Field(LastQSO(), "Distance");
    stored.push_back(distance.isNull() ? none : distance.toDouble());
    if (std::isnan(c.High)) {
      EXPECT_TRUE(distance.isNull()) << c.Name << " " << distance.toDouble();
    } else {
      EXPECT_GE(distance.toDouble(), c.Low) << c.Name;
      EXPECT_LE(distance.toDouble(), c.High) << c.Name;
    }
  }
  EXPECT_EQ(stored[3], stored[4]);
}

TEST_F(ImportMergeTest, BandWithoutFrequencyAndWindowOverrides)
{
  TImportOptions options;
  options.HasImportWindow = true;
  options.SetOperator = "DL1OP";
  options.SetContestName = "CQ-WW-CW";
  TTagMap record = BaseRecord();
  record["BAND"] = "40M";
  record["OPERATOR"] = "K9XX";
  record["CONTEST_ID"] = "OTHER";
  Import({record}, options);
  const TLogRecord qso = LastQSO();
  EXPECT_DOUBLE_EQ(Field(qso, "Freq").toDouble(), 7);
  EXPECT_DOUBLE_EQ(Field(qso, "BandType").toDouble(), 7);
  EXPECT_EQ(Field(qso, "Operator").toString(), "DL1OP");
  EXPECT_EQ(Field(qso, "ContestName").toString(), "CQ-WW-CW");
}

TEST_F(ImportMergeTest, DXCCCodeAndTheIgnoreOption)
{
  TTagMap record = BaseRecord();
  record["DXCC"] = "230";  // DL, for a K call
  TImportOptions window;
  window.HasImportWindow = true;
  Import({record}, window);
  EXPECT_EQ(Field(LastQSO(), "Country").toString(), "K");
  EXPECT_TRUE(Field(LastQSO(), CountryByHandField).toBool());  // the code disagrees with the call

  window.IgnoreDXCC = true;
  Import({record}, window);
  EXPECT_EQ(Field(LastQSO(), "Country").toString(), "DL");
  EXPECT_FALSE(Field(LastQSO(), CountryByHandField).toBool());
}

TEST_F(ImportMergeTest, RejectedRecordsReachTheErrorFileWithTheirReason)
{
  struct TCase {
    const char* Tag;
    QByteArray Value;  // empty: the tag is removed
    const char* Reason;
  };
  const TCase cases[] = {
      {"QSO_DATE", "", "DateQSO Error:"},
      {"QSO_DATE", "2024-03-15", "DateQSO Error:"},
      {"TIME_ON", "123", "TimeQSO Error (except):"},
      {"TIME_ON", "2567", "TimeQSO Error:"},
      {"CQZ", "AB", "'AB' is not a valid integer value: <CQZ:2> AB"},
      {"DXCC", "X", "'X' is not a valid integer value: <DXCC:1> X"},
      {"CALL", "CountryStatistic", "Statistics record skipped:"},
      {"CALL", "DupeQSO", "Statistics record skipped:"},
      {"CALL", "DXCCStatisticList", "Statistics record skipped:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tag) + "=" + c.Value.toStdString());
    FErrors.clear();
    TTagMap record = BaseRecord();
    if (c.Value.isEmpty()) {
      record.erase(c.Tag);
    } else {
      record[c.Tag] = c.Value;
    }
    const TImportCounters counters = Import({record});
    EXPECT_EQ(counters.TotalRecords, 1);
    EXPECT_EQ(counters.BadRecords, 1);
    EXPECT_EQ(counters.AddRecords, 0);
    EXPECT_EQ(QSOCount(), 0);
    const QByteArray rule(40, '-');
    EXPECT_THAT(FErrors.toStdString(), HasSubstr((rule + "\r\n" + c.Reason).toStdString()));
    EXPECT_THAT(FErrors.toStdString(), HasSubstr(("\r\n \r\n" + RawText(record) + "\r\n" + rule).toStdString()));
  }
}

TEST_F(ImportMergeTest, BadValueOfAnOtherFieldIsReportedAndTheQSOInsertedWithoutIt)
{
  TTagMap record = BaseRecord();
  record["SFI"] = "AB";
  record["K_INDEX"] = "3";
  const TImportCounters counters = Import({record});
  EXPECT_EQ(counters.AddRecords, 1);
  EXPECT_EQ(counters.ImportRecords, 1);
  EXPECT_EQ(counters.BadRecords, 1);
  EXPECT_THAT(FErrors.toStdString(), HasSubstr("not a valid integer value: <SFI:2> AB"));
  EXPECT_TRUE(Field(LastQSO(), "SFIindex").isNull());
  EXPECT_EQ(Field(LastQSO(), "Kindex").toInt(), 3);
}

// Texts go to the log as the decoder reads them, whether the import binds
// the slot's bytes or a decoded value, and the statistic hook sees the QSO
// as the log holds it.
TEST_F(ImportMergeTest, TextsReachTheLogAndTheHookAsTheDecoderReadsThem)
{
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct TCase {
    QByteArray Name;
    QString Stored;
  };
  const std::vector<TCase> cases = {
      {"J\xC3\xBCrgen", QString::fromUtf8("J\xC3\xBCrgen")},
      {"Ren\xE9", QString::fromUtf8("Ren\xC3\xA9")},  // Windows-1252
      {"\xEF\xBB\xBF"
       "Bob",
       "Bob"},  // a leading byte-order mark goes
      {"a\xC0\xAF"
       "b",
       QString::fromUtf8("a\xC3\x80\xC2\xAF"
                         "b")},                                            // overlong: not UTF-8
      {QByteArray(253, 'Q') + emoji.toUtf8(), QString(253, 'Q') + emoji},  // 255 units, the field's size
      {QByteArray(300, 'x'), QString(255, 'x')},
      // A character that would be split at the size is left out whole.
      {QByteArray(254, 'Q') + emoji.toUtf8(), QString(254, 'Q')},
  };
  TImportOptions counted;
  counted.CountInStatistic = true;
  auto merge = NewMerge(counted);
  std::vector<QString> hookNames;
  QObject::connect(FModule.get(), &TLogDataModule::IntakeQSOMerged,
                   [&hookNames](const TLogRecord& Values) { hookNames.push_back(Field(Values, "Name").toString()); });
  int minute = 0;
  for (const TCase& test : cases) {
    TTagMap record = BaseRecord();
    record["TIME_ON"] = QByteArray::number(1000 + minute++);
    record["NAME"] = test.Name;
    record["ADDRESS"] = test.Name + "\r\n" + test.Name;  // a memo is never cut
    FillSlots(record);
    ASSERT_TRUE(merge->AddImportedQSOToLog(Slots(), 0, nullptr, 0));
  }
  merge->Commit();
  ASSERT_EQ(QSOCount(), int(cases.size()));
  ASSERT_EQ(hookNames.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    TLogRecord qso;
    ASSERT_TRUE(ReadLogRow(*FModule, qint64(i + 1), qso));
    EXPECT_EQ(Field(qso, "Name").toString(), cases[i].Stored) << i;
    EXPECT_EQ(hookNames[i], cases[i].Stored) << i;
    // Only a leading byte-order mark goes; one inside stays.
    EXPECT_EQ(Field(qso, "Address").toString(), DecodeText8(cases[i].Name + "\r\n" + cases[i].Name)) << i;
  }
}

// A value of one record never stays for the next one, also when a record
// between them was rejected after its values were set.
TEST_F(ImportMergeTest, NoValueOfOneRecordStaysForTheNext)
{
  TTagMap named = BaseRecord();
  named["NAME"] = "Bob";
  named["NOTES"] = "note";
  named["RST_SENT"] = "599";
  TTagMap rejected = BaseRecord();
  rejected["TIME_ON"] = "1235";
  rejected["CQZ"] = "x";
  rejected["QTH"] = "Town";
  TTagMap plain = BaseRecord();
  plain["TIME_ON"] = "1236";
  const TImportCounters counters = Import({named, rejected, plain});
  EXPECT_EQ(counters.AddRecords, 2);
  const TLogRecord qso = LastQSO();
  for (const char* field : {"Name", "Info", "RSTS", "QTH"}) {
    EXPECT_TRUE(Field(qso, field).toString().isEmpty()) << field;
  }
  EXPECT_EQ(Field(qso, "Call").toString(), "K1ABC");
}

TEST_F(ImportMergeTest, DupesAreCountedAndOptionallyCompleted)
{
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  TTagMap first = BaseRecord();
  first["NOTES"] = "kept";
  TTagMap nextMinute = BaseRecord();
  nextMinute["TIME_ON"] = "1235";
  TImportCounters counters = Import({first, first, nextMinute}, options);
  EXPECT_EQ(counters.AddRecords, 2);
  EXPECT_EQ(counters.DupeRecords, 1);
  EXPECT_EQ(QSOCount(), 2);

  // A second import of the same record, completing the logged QSO: its own
  // values win, empty texts and false flags take the record's.
  options.AddInfoForDupeQSO = true;
  TTagMap again = BaseRecord();
  again["BAND"] = "20m";
  again["NOTES"] = "replaced?";
  again["NAME"] = "Bob";
  again["QSL_RCVD"] = "Y";
  again["FREQ"] = "14.010";
  counters = Import({again}, options);
  EXPECT_EQ(counters.DupeRecords, 1);
  EXPECT_EQ(QSOCount(), 2);
  TLogRecord qso;
  ASSERT_TRUE(ReadLogRow(*FModule, 1, qso));
  EXPECT_EQ(Field(qso, "Info").toString(), "kept");
  EXPECT_EQ(Field(qso, "Name").toString(), "Bob");
  EXPECT_TRUE(Field(qso, "QSLR").toBool());
  EXPECT_DOUBLE_EQ(Field(qso, "Freq").toDouble(), 14);  // band and frequency stay the QSO's
}

TEST_F(ImportMergeTest, WithoutCommitOrOnAFailureMidImportTheLogIsUnchanged)
{
  Import({BaseRecord()});
  ASSERT_EQ(QSOCount(), 1);
  {
    int records = 0;
    TImportProgress failing;
    failing.Aborted = [&records]() -> bool {
      if (++records == 3) {
        throw std::runtime_error("disk gone");
      }
      return false;
    };
    auto merge = NewMerge({}, failing);
    const auto importAll = [&] {
      for (const char* call : {"DL1AA", "DL1BB", "DL1CC"}) {
        TTagMap record = BaseRecord();
        record["CALL"] = call;
        FillSlots(record);
        merge->AddImportedQSOToLog(Slots(), 0, nullptr, 0);
      }
      merge->Commit();
    };
    EXPECT_THROW(importAll(), std::runtime_error);
  }
  EXPECT_EQ(QSOCount(), 1);
  // Another connection sees the same: nothing of the import was written.
  TSqlConnection other;
  ASSERT_TRUE(other.Open(FModule->LogConnection.FileName(), somExisting));
  EXPECT_EQ(other.QueryValue("SELECT COUNT(*) FROM Log1").toInt(), 1);
}

// An error that ends the transaction itself, met by the writing thread in the
// middle of a long import: the import fails whole, the log keeps its
// indexes, and nothing is written after the error outside the transaction.
TEST_F(ImportMergeTest, AnErrorThatEndsTheTransactionMidImportStoresNothing)
{
  FModule->LogConnection.Execute(
      "CREATE TRIGGER EndAll BEFORE INSERT ON Log1 WHEN NEW.Call = 'DL600AB'"
      " BEGIN SELECT RAISE(ROLLBACK, 'transaction ended for the test'); END");
  const QString indexes = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Log1'";
  const int indexCount = FModule->LogConnection.QueryValue(indexes).toInt();
  {
    auto merge = NewMerge();
    for (int i = 0; i < 1000; ++i) {
      TTagMap record = BaseRecord();
      record["CALL"] = "DL" + QByteArray::number(i) + "AB";
      record["TIME_ON"] = QString::asprintf("%02d%02d", i / 60, i % 60).toLatin1();
      FillSlots(record);
      merge->AddImportedQSOToLog(Slots(), 0, nullptr, 0);
    }
    EXPECT_THROW(merge->Commit(), TSqlError);
  }
  EXPECT_EQ(QSOCount(), 0);
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
  EXPECT_EQ(FModule->LogConnection.QueryValue(indexes).toInt(), indexCount);
  TSqlConnection other;
  ASSERT_TRUE(other.Open(FModule->LogConnection.FileName(), somExisting));
  EXPECT_EQ(other.QueryValue("SELECT COUNT(*) FROM Log1").toInt(), 0);
}

TEST_F(ImportMergeTest, ServiceRecordConfirmsTheNearestQSO)
{
  // A downloaded record at 12:34 and logged QSOs 10 and 20 minutes away.
  TTagMap q10 = BaseRecord();
  q10["TIME_ON"] = "1244";
  TTagMap q20 = BaseRecord();
  q20["TIME_ON"] = "1214";
  q20["GRIDSQUARE"] = "FN42";
  Import({q20, q10});

  struct TCase {
    int ImportType;
    QByteArray QSLRcvd;
    const char* Sent;
    const char* Received;
    bool Confirmed;
  };
  const TCase cases[] = {
      {4, "N", "LoTWS", "LoTWR", false},
      {4, "Y", "LoTWS", "LoTWR", true},
      {6, "", "eQSLS", "eQSLR", true},
      {5, "", "ClublogS", "ClublogR", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ImportType);
    FModule->LogConnection.Execute("UPDATE Log1 SET LoTWS = 0, LoTWR = 0, eQSLS = 0, eQSLR = 0");
    TImportOptions options;
    options.HasImportWindow = true;
    options.ImportType = c.ImportType;
    auto merge = NewMerge(options);
    TTagMap record = BaseRecord();
    record["TIME_ON"] = "123400";
    record["GRIDSQUARE"] = "FN42AA";
    if (!c.QSLRcvd.isEmpty()) {
      record["QSL_RCVD"] = c.QSLRcvd;
    }
    FillSlots(record);
    EXPECT_TRUE(merge->ConfirmQSOFromServiceRecord(Slots(), 0, nullptr, 0));
    merge->Commit();
    TLogRecord near;
    TLogRecord far;
    ASSERT_TRUE(ReadLogRow(*FModule, 2, near));
    ASSERT_TRUE(ReadLogRow(*FModule, 1, far));
    EXPECT_TRUE(Field(near, c.Sent).toBool());
    EXPECT_EQ(Field(near, c.Received).toBool(), c.Confirmed);
    EXPECT_FALSE(Field(far, c.Sent).toBool());
    EXPECT_EQ(Field(near, "WWLoc").toString(), "FN42AA");  // a longer locator replaces none
    EXPECT_EQ(Field(far, "WWLoc").toString(), "FN42");
  }
}

TEST_F(ImportMergeTest, ServiceRecordWithoutQSOIsListedOrInserted)
{
  TTagMap record = BaseRecord();
  const QByteArray raw = RawText(record);
  TImportOptions options;
  options.HasImportWindow = true;
  options.ImportType = 6;
  {
    auto merge = NewMerge(options);
    FillSlots(record);
    EXPECT_TRUE(merge->ConfirmQSOFromServiceRecord(Slots(), 0, raw.constData(), int(raw.size())));
    merge->Commit();
    EXPECT_EQ(merge->Counters.TotalRecords, 1);
  }
  EXPECT_EQ(FErrors, raw + "\r\n");
  EXPECT_EQ(QSOCount(), 0);

  options.AddQSO = true;
  auto merge = NewMerge(options);
  FillSlots(record);
  EXPECT_TRUE(merge->ConfirmQSOFromServiceRecord(Slots(), 0, raw.constData(), int(raw.size())));
  merge->Commit();
  EXPECT_EQ(QSOCount(), 1);
}

TEST_F(ImportMergeTest, AbortStopsTheWalk)
{
  TImportProgress aborted;
  aborted.Aborted = [] { return true; };
  auto merge = NewMerge({}, aborted);
  FillSlots(BaseRecord());
  EXPECT_FALSE(merge->AddImportedQSOToLog(Slots(), 0, nullptr, 0));
  EXPECT_EQ(merge->Counters.TotalRecords, 0);
}

TEST_F(ImportMergeTest, DupeCheckComparesAsTheLogDoesWithTheLoggedAndTheImportedQSOs)
{
  // Logged before the import.
  TTagMap logged = BaseRecord();
  logged["CALL"] = "k1abc";
  logged["NOTES"] = "logged";
  Import({logged});
  // Run once as a short merge (each record looked up in the table) and once
  // after other QSOs, when the import has read the log into its index.
  for (int before : {0, 100}) {
    SCOPED_TRACE(before);
    std::vector<TTagMap> records;
    for (int i = 0; i < before; ++i) {
      TTagMap other = BaseRecord();
      other["CALL"] = "DL" + QByteArray::number(i) + "X";
      records.push_back(other);
    }
    ExpectDupesOfLoggedAndImportedQSOs(records);
    FModule->LogConnection.Execute(QStringLiteral("DELETE FROM Log1 WHERE coalesce(Info, '') <> 'logged'"));
  }
}

void ImportMergeTest::ExpectDupesOfLoggedAndImportedQSOs(std::vector<TTagMap> Records)
{
  const qint64 logged = QSOCount();
  const int others = int(Records.size());
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  TTagMap sameInOtherCase = BaseRecord();
  sameInOtherCase["BAND"] = "20m";
  sameInOtherCase["MODE"] = "cw";
  sameInOtherCase["TIME_ON"] = "123459";  // seconds do not count
  TTagMap otherDay = BaseRecord();
  otherDay["QSO_DATE"] = "20240316";
  TTagMap otherMode = BaseRecord();
  otherMode["MODE"] = "SSB";
  TTagMap otherCall = BaseRecord();
  otherCall["CALL"] = "K1ABD";
  // The second otherDay is a duplicate of the QSO this import inserted.
  Records.insert(Records.end(), {sameInOtherCase, otherDay, otherMode, otherCall, otherDay});
  const TImportCounters counters = Import(Records, options);
  EXPECT_EQ(counters.DupeRecords, 2);
  EXPECT_EQ(counters.AddRecords, others + 3);
  EXPECT_EQ(QSOCount(), logged + others + 3);
}

// The QSOs of one import go to the table several at a time. Each must be
// stored as if it had been imported on its own: the same values (also where
// the record before it gave a field this one leaves out, or gave it as text
// this one gives otherwise), the same KeyField, and the duplicates of QSOs
// still on their way to the table found.
TEST_F(ImportMergeTest, QSOsOfOneImportAreStoredAsIfImportedOneByOne)
{
  std::vector<TTagMap> records;
  for (int i = 0; i < 27; ++i) {
    TTagMap record = BaseRecord();
    record["CALL"] = "DL" + QByteArray::number(i % 9) + "AB";
    record["TIME_ON"] = QByteArray::number(1000 + i);
    if (i % 2 == 0) {
      record["NAME"] = "Name " + QByteArray::number(i);
    }
    if (i % 3 == 0) {
      record["NAME"] = "J\xfcrgen";  // not UTF-8: decoded, not given as bytes
      record["FREQ"] = "14.0" + QByteArray::number(i);
    }
    if (i % 4 == 1) {
      record["CQZ"] = i % 8 == 1 ? "14" : "x";  // x: the record is rejected
      record["QSL_RCVD"] = "Y";
    }
    if (i % 5 == 2) {
      record["STATE"] = "MA";
      record["NOTES"] = QByteArray(i * 10, 'n');
    }
    // Values that repeat from one QSO to the next, come and go, and go back
    // to what a QSO without them has.
    if (i % 6 == 0 || i % 6 == 3) {
      record["DXCC"] = i % 6 == 0 ? "230" : "291";
    }
    if (i % 7 < 3) {
      record["GRIDSQUARE"] = "JO62QM";
    }
    if (i % 4 == 2) {
      record["QSL_RCVD"] = "R";
    }
    if (i % 3 == 1) {
      record["FREQ"] = "14.025";
      record["ITUZ"] = "28";
    }
    if (i % 5 == 4) {
      record["TIME_OFF"] = "1300";
      record["QSO_DATE"] = "20240316";
    }
    records.push_back(record);
  }
  records.push_back(records[3]);  // a duplicate of a QSO of this import
  records.push_back({{"NAME", "no call"}});
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  const TImportCounters together = Import(records, options);
  FModule->CreateTable("Log2");
  ASSERT_TRUE(FModule->SetLogName("Log2"));
  for (const TTagMap& record : records) {
    Import({record}, options);
  }
  EXPECT_EQ(together.AddRecords, 24);
  EXPECT_EQ(together.DupeRecords, 1);
  EXPECT_EQ(together.BadRecords, 4);  // three zones x and the record without a call
  const auto rows = [this](const QString& Table) {
    std::vector<QVariantList> all;
    TSqlStatement query = FModule->LogConnection.Prepare("SELECT * FROM " + Table + " ORDER BY KeyField");
    while (query.Step()) {
      QVariantList row;
      for (int column = 0; column < query.ColumnCount(); ++column) {
        row << query.ColumnValue(column);
      }
      all.push_back(row);
    }
    return all;
  };
  EXPECT_EQ(rows("Log1"), rows("Log2"));
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT seq FROM sqlite_sequence WHERE name = 'Log1'").toInt(), 24);
}

// Times as files write them: four or six digits, read from the bytes; any
// other text as the number reader takes it.
TEST_F(ImportMergeTest, TimesOfTheRecordsAsTheQSOsKeepThem)
{
  const struct {
    const char* Time;
    int Minute;  // -1: the record is rejected
  } cases[] = {{"0000", 0},   {"0930", 570}, {"093059", 570}, {"2359", 1439}, {"1200", 720},
               {" 930", 570}, {"+930", 570}, {"09 30", 543},  {"2400", -1},   {"1260", -1},
               {"12a4", -1},  {"-100", -1},  {"123", -1}};
  for (const auto& [time, minute] : cases) {
    TTagMap record = BaseRecord();
    record["TIME_ON"] = time;
    const qint64 before = QSOCount();
    Import({record});
    ASSERT_EQ(QSOCount(), before + (minute >= 0 ? 1 : 0)) << time;
    if (minute >= 0) {
      EXPECT_NEAR(Field(LastQSO(), "TimeQSO").toDouble() * 1440, minute, 1e-6) << time;
      FModule->LogConnection.Execute("DELETE FROM Log1");
    }
  }
}

// A QSO the table refuses is counted bad and reported with the place of its
// own record; the QSOs before and after it go in, whether the refusal undoes
// its whole statement (ABORT) or keeps the rows before it (FAIL), in an
// import long enough for its QSOs to be written on the load's own thread
// while the next are read.
TEST_F(ImportMergeTest, AQSOTheTableRefusesIsLeftOutAndTheOthersGoIn)
{
  for (const char* kind : {"FAIL", "ABORT"}) {
    SCOPED_TRACE(kind);
    FModule->LogConnection.Execute("DELETE FROM Log1; DROP TRIGGER IF EXISTS Refuse");
    FModule->LogConnection.Execute(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON Log1 WHEN NEW.Call = 'DL7AB'"
                                                  " BEGIN SELECT RAISE(%1, 'refused for the test'); END")
                                       .arg(QLatin1String(kind)));
    FErrors.clear();
    constexpr int Records = 1005;
    auto merge = NewMerge();
    for (int i = 0; i < Records; ++i) {
      TTagMap record = BaseRecord();
      record["CALL"] = "DL" + QByteArray::number(i % 10) + "AB";
      record["TIME_ON"] = QString::asprintf("%02d%02d", i / 60, i % 60).toLatin1();
      FillSlots(record);
      Slots().Offset = 1000 * i;
      ASSERT_TRUE(merge->AddImportedQSOToLog(Slots(), 0, nullptr, 0));
    }
    merge->Commit();
    const int refused = Records / 10;  // every record of DL7AB
    EXPECT_EQ(merge->Counters.AddRecords, Records - refused);
    EXPECT_EQ(merge->Counters.ImportRecords, Records - refused);
    EXPECT_EQ(merge->Counters.BadRecords, refused);
    EXPECT_EQ(QSOCount(), Records - refused);
    EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT count(*) FROM Log1 WHERE Call = 'DL8AB'").toInt(),
              Records / 10);
    EXPECT_EQ(FErrors.count("refused for the test"), refused);
    for (int i : {7, 507, 997}) {
      EXPECT_THAT(FErrors.toStdString(), HasSubstr("(record at byte " + std::to_string(1000 * i) + ")"));
    }
    EXPECT_THAT(FErrors.toStdString(), Not(HasSubstr("(record at byte 8000)")));
    EXPECT_THAT(FErrors.toStdString(), Not(HasSubstr("UNIQUE")));
  }
}

}  // namespace
