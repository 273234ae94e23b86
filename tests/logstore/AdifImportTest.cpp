// ADIF files through the whole road into a log: the reader, the record
// handler of the import and a real log database, with the shipped reference
// database (state/county separators, sub-modes) and the system's country
// file. Damaged files must lose no record without a word; a file exported
// from a log must read back into the very same rows.

#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "logstore/ADIFReader.h"
#include "logstore/ADIFWriter.h"
#include "logstore/DataBaseModule.h"
#include "logstore/ImportMerge.h"
#include "logstore/QSOSave.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLoader.h"
#include "tests/logstore/CollectedImportEntries.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/RecordingMessageSink.h"

#include <QFile>

#include <gmock/gmock.h>

#include <random>

namespace {

using testing::HasSubstr;

const QString RoundTripFixture = QStringLiteral(ZELQO_SOURCE_DIR "/tests/logstore/fixtures/RoundTrip.adi");

int Index(const char* Name)
{
  return GetFieldTagIndex(QLatin1String(Name));
}

// A whole record of Call at 10:00, with the fields of Extra.
QByteArray QSO(const QByteArray& Call, const QByteArray& Extra = QByteArray())
{
  return "<CALL:" + QByteArray::number(Call.size()) + ">" + Call +
         " <QSO_DATE:8>20240315 <TIME_ON:4>1000 <BAND:3>20M <MODE:2>CW " + Extra + "<EOR>\r\n";
}

class AdifImportTest : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    FOldMyData = MyData;
    MyData.FCountry = QStringLiteral("K");
    MyData.FCountySeparator = QStringLiteral(",");
  }
  void TearDown() override
  {
    MyData = FOldMyData;
    TImportTest::TearDown();
  }

  // Imports FileName into a new log Table as the import window does: every
  // record through the record handler, one transaction, the error file
  // filled by the reader and the handler.
  TImportCounters ImportInto(const QString& Table, const QString& FileName)
  {
    FModule->CreateTable(Table);
    EXPECT_TRUE(FModule->SetLogName(Table));
    return Import(FileName, TImportOptions());
  }
  // The same into the active log; a confirmation download (ImportType 4 to
  // 7) goes through its own record handler.
  TImportCounters Import(const QString& FileName, const TImportOptions& Options)
  {
    TImportMerge merge(*FModule, Options);
    TCollectedImportEntries errors(FErrors);
    merge.Errors = &errors;
    const bool confirms = Options.ImportType >= 4;
    ImportADIFFile(
        FileName,
        [&merge, confirms](TADIFRecord& Record, int Percent, const char* Text, int Length) {
          return confirms ? merge.ConfirmQSOFromServiceRecord(Record, Percent, Text, Length)
                          : merge.AddImportedQSOToLog(Record, Percent, Text, Length);
        },
        merge.ReaderErrorLog(), &FRead);
    merge.Commit();
    return merge.Counters;
  }
  QString WriteFile(const QString& Name, const QByteArray& Text)
  {
    const QString path = FDir.path() + "/" + Name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return path;
  }
  // The active log as an ADIF file, as the export writes it.
  QByteArray Export()
  {
    QByteArray text;
    GetADIFHeader(text);
    text += "\r\n";
    TADIFWriter writer;
    TSqlStatement rows = FModule->LogConnection.Prepare(FModule->SelectString + " ORDER BY KeyField");
    while (rows.Step()) {
      EXPECT_TRUE(writer.AppendADIFRecord(rows, adifExportFile, text));
      text += "\r\n";
    }
    return text;
  }
  std::vector<TLogRecord> Rows()
  {
    std::vector<TLogRecord> rows;
    TSqlStatement keys =
        FModule->LogConnection.Prepare("SELECT KeyField FROM " + FModule->LogName() + " ORDER BY KeyField");
    while (keys.Step()) {
      rows.emplace_back();
      EXPECT_TRUE(ReadLogRow(*FModule, keys.ColumnInt64(0), rows.back()));
    }
    return rows;
  }
  QStringList Calls()
  {
    QStringList calls;
    for (const TLogRecord& row : Rows()) {
      calls << row[size_t(Index("Call"))].toString();
    }
    return calls;
  }

  TMyData FOldMyData;
  TADIFReadResult FRead;
  QByteArray FErrors;
};

QString Text(const TLogRecord& Row, const char* Field)
{
  return Row[size_t(Index(Field))].toString();
}

// Import, export, import: the second log holds the first one's rows, and on
// the way states and counties are split and joined by their entity's rule,
// modes take the log's spelling, a lower-case call finds its country, a
// comment without notes becomes the QSO's info and a station without an
// entity writes no zone.
TEST_F(AdifImportTest, ExportedLogReadsBackIntoTheSameRows)
{
  const TImportCounters first = ImportInto("Log1", RoundTripFixture);
  ASSERT_EQ(first.AddRecords, 6) << FErrors.toStdString();
  EXPECT_EQ(first.BadRecords, 0);
  const std::vector<TLogRecord> imported = Rows();
  struct TStored {
    size_t Row;
    const char* Field;
    const char* Value;
  };
  // Row 1 takes its state from the county and keeps its notes, not its
  // comment; row 5 (/MM) has no entity.
  const TStored stored[] = {
      {0, "State", "OH"},         {0, "County", "WAYNE"},    {0, "MyState", "WI"},
      {0, "MyCounty", "PIERCE"},  {0, "Mode", "SSB"},        {0, "SubMode", "USB"},
      {0, "Info", "POTA K-8269"}, {1, "State", "OK"},        {1, "County", "OKLAHOMA"},
      {1, "MyState", "AK"},       {1, "MyCounty", "Bethel"}, {1, "Info", "via LoTW"},
      {2, "Mode", "FT4"},         {2, "SubMode", ""},        {2, "State", "AK"},
      {2, "County", "Bethel"},    {3, "Mode", "FT8"},        {4, "Call", "G5O"},
      {4, "Country", "G"},        {4, "WAZ", "14"},          {4, "Info", "tnx fer QSO! 73 J\xC3\xBCrgen"},
      {5, "Mode", "CW"},          {5, "WAZ", "0"},
  };
  for (const TStored& s : stored) {
    EXPECT_EQ(Text(imported[s.Row], s.Field), QString::fromUtf8(s.Value)) << s.Row << " " << s.Field;
  }

  const QByteArray exported = Export();
  const QList<QByteArray> records = exported.split('\n').mid(8);
  ASSERT_GE(records.size(), 6) << exported.toStdString();
  struct TWritten {
    int Record;
    const char* Field;
    bool Present;
  };
  const TWritten written[] = {
      {0, "<CNTY:8>OH,WAYNE ", true},
      {0, "<MY_CNTY:9>WI,PIERCE ", true},
      {1, "<CNTY:11>OK,OKLAHOMA ", true},
      {1, "<MY_CNTY:9>AK,Bethel ", true},
      {2, "<CNTY:9>AK,Bethel ", true},
      {2, "<MODE:4>MFSK <SUBMODE:3>FT4 ", true},
      {4, "<CQZ:2>14 ", true},
      {5, "<CQZ:", false},
      {5, "<ITUZ:", false},
  };
  for (const TWritten& w : written) {
    EXPECT_EQ(records[w.Record].contains(w.Field), w.Present) << records[w.Record].toStdString();
  }

  const TImportCounters second = ImportInto("Log2", WriteFile("export.adi", exported));
  EXPECT_EQ(second.AddRecords, 6);
  EXPECT_EQ(second.BadRecords, 0);
  const std::vector<TLogRecord> reread = Rows();
  ASSERT_EQ(reread.size(), imported.size());
  for (size_t row = 0; row < imported.size(); ++row) {
    for (int i = 1; i < FieldTagCount; ++i) {
      EXPECT_EQ(reread[row][size_t(i)], imported[row][size_t(i)])
          << "row " << row << " " << FieldTags[size_t(i)].FieldName.toStdString();
    }
  }
  EXPECT_TRUE(FErrors.isEmpty()) << FErrors.toStdString();
}

// A confirmation download and the completion of a duplicate take a county
// split as a new QSO does: by the rule of the logged QSO's entity.
TEST_F(AdifImportTest, DownloadsAndDuplicatesSplitTheCountyToo)
{
  ImportInto("Log1", WriteFile("logged.adi", QSO("N5ILQ") + QSO("K9CTS")));
  TImportOptions lotw;
  lotw.HasImportWindow = true;
  lotw.ImportType = 4;
  Import(WriteFile("lotw.adi",
                   "<CALL:5>n5ilq <QSO_DATE:8>20240315 <TIME_ON:6>101000 <BAND:3>20m <MODE:2>CW "
                   "<QSL_RCVD:1>Y <CNTY:11>OK,OKLAHOMA <EOR>"),
         lotw);
  TImportOptions dupes;
  dupes.HasImportWindow = true;
  dupes.CheckForDoubleQSO = true;
  dupes.AddInfoForDupeQSO = true;
  const TImportCounters counters =
      Import(WriteFile("again.adi", QSO("K9CTS", "<STATE:2>WI <CNTY:9>WI,PIERCE <MY_CNTY:9>AK,Bethel ")), dupes);
  EXPECT_EQ(counters.DupeRecords, 1);
  const std::vector<TLogRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0][size_t(Index("LoTWR"))].toBool());
  EXPECT_EQ(Text(rows[0], "State"), "OK");
  EXPECT_EQ(Text(rows[0], "County"), "OKLAHOMA");
  EXPECT_EQ(Text(rows[1], "State"), "WI");
  EXPECT_EQ(Text(rows[1], "County"), "PIERCE");
  EXPECT_EQ(Text(rows[1], "MyState"), "AK");
  EXPECT_EQ(Text(rows[1], "MyCounty"), "Bethel");
  EXPECT_TRUE(FErrors.isEmpty()) << FErrors.toStdString();
}

struct TDamagedCase {
  const char* Name;
  QByteArray Text;
  QStringList Imported;
  qint64 Bad;             // by the reader and the handler together
  const char* ErrorText;  // in the error file; empty when none
};

class AdifDamagedFileTest : public AdifImportTest, public testing::WithParamInterface<TDamagedCase> {};

// Every record that does not become a QSO is counted bad and written to
// the error file with the reason; the good records around it are kept.
TEST_P(AdifDamagedFileTest, NoRecordIsLostWithoutAWord)
{
  const TDamagedCase& c = GetParam();
  const TImportCounters counters = ImportInto("Log1", WriteFile("damaged.adi", c.Text));
  EXPECT_EQ(Calls(), c.Imported);
  EXPECT_EQ(FRead.Bad + counters.BadRecords, c.Bad);
  if (*c.ErrorText != 0) {
    EXPECT_THAT(FErrors.toStdString(), HasSubstr(c.ErrorText));
  } else {
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.toStdString();
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, AdifDamagedFileTest,
    testing::Values(TDamagedCase{"LastRecordCutOff",
                                 QSO("DL1A") + "<CALL:4>DL2B <QSO_DATE:8>20240315 ",
                                 {"DL1A"},
                                 1,
                                 "its <EOR> is missing (record at byte 80)\r\n \r\n<CALL:4>DL2B"},
                    TDamagedCase{"LengthRunsPastTheEnd",
                                 QSO("DL1A") + "<CALL:4>DL2B <NAME:40>Bob",
                                 {"DL1A"},
                                 1,
                                 "A field's length runs past the end of the file (record at byte 80)"},
                    TDamagedCase{"EndOfRecordWithoutBracket",
                                 "<CALL:4>DL2B <QSO_DATE:8>20240315 <TIME_ON:4>1200 <EOR\r\n" + QSO("DL3C"),
                                 {"DL3C"},
                                 1,
                                 "The end-of-record tag has no \">\" (record at byte 0)"},
                    TDamagedCase{"LengthAcrossTheEndOfRecord",
                                 QSO("DL1A") + QSO("DL2B", "<NAME:500>Bob ") + QSO("DL3C") + QSO("DL4D"),
                                 {"DL1A", "DL3C", "DL4D"},
                                 1,
                                 "The field <NAME:500> runs across the end of the record"},
                    TDamagedCase{"TagWithoutBracket",
                                 QSO("DL1A") + QSO("DL2B", "<NAME:3 Bob ") + QSO("DL3C"),
                                 {"DL1A", "DL3C"},
                                 1,
                                 "A tag has no \">\""},
                    TDamagedCase{"EndOfHeaderInAValueOfAFileWithoutHeader",
                                 QSO("DL1A") + QSO("DL2B", "<NOTES:5><EOH> ") + QSO("DL3C"),
                                 {"DL1A", "DL2B", "DL3C"},
                                 0,
                                 ""},
                    TDamagedCase{"RecordsWithoutCall",
                                 QSO("DL1A") + "<CALL:0><QSO_DATE:8>20240315 <TIME_ON:4>1200 <EOR>" +
                                     "<CALL:4 <QSO_DATE:8>20240315 <TIME_ON:4>1200 <EOR>" + QSO("DL3C"),
                                 {"DL1A", "DL3C"},
                                 2,
                                 "Call Error: the record has no call (record at byte 80)"},
                    TDamagedCase{"RecordWithABadDate",
                                 QSO("DL1A") + "<CALL:4>DL2B <QSO_DATE:8>2024x315 <TIME_ON:4>1200 <EOR>",
                                 {"DL1A"},
                                 1,
                                 "DateQSO Error: (record at byte 80)"},
                    TDamagedCase{
                        "EndOfRecordInsideAValueOfTheRightLength",
                        QSO("DL1A") + QSO("DL2B", "<NOTES:54>x<EOR><CALL:5>D9ZZZ<QSO_DATE:8>20240101<TIME_ON:4>1200 "),
                        {"DL1A", "DL2B"},
                        0,
                        ""}),
    [](const testing::TestParamInfo<TDamagedCase>& Info) { return std::string(Info.param.Name); });

// A file without a single record says so instead of ending as an import of
// nothing.
TEST_F(AdifImportTest, FileWithoutAnyRecordSaysSo)
{
  std::mt19937 generator(19);
  QByteArray randomBytes(4096, '\0');
  for (char& byte : randomBytes) {
    byte = char(generator());
  }
  const QString utf16 = QString::fromUtf8(QSO("DL1A") + QSO("DL2B"));
  const std::pair<const char*, QByteArray> files[] = {
      {"HeaderOnly", "ADIF export\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>TEST <EOH>\r\n"},
      {"PlainText", "CALL DL1A 20240315 1200 20M CW\r\nCALL DL2B 20240315 1201 20M CW\r\n"},
      {"Utf16", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)},
      {"RandomBytes", randomBytes},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    TestMessages().Clear();
    FErrors.clear();
    const TImportCounters counters = ImportInto(name, WriteFile(QString::fromLatin1(name) + ".adi", text));
    EXPECT_EQ(counters.TotalRecords, 0);
    EXPECT_EQ(FRead.Bad, 0);
    EXPECT_TRUE(FErrors.isEmpty());
    ASSERT_EQ(TestMessages().Count(), 1u);
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("No QSO found in file"));
  }
}

}  // namespace
