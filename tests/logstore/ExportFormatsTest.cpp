// The contest and list exports on a real log: Cabrillo lines and header held
// against the Cabrillo 3 tags, tlf's [CQWW] column table, TrustedQSL's mode
// table and read back by our import; EDI records and structure held against
// real REG1TEST logs; the text export by a column template; the .xlsx
// workbook read back by openpyxl; the QSL request and its marks.

#include "logstore/CabrilloExport.h"
#include "logstore/EDIExport.h"
#include "logstore/ImportEngines.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSLRequest.h"
#include "logstore/TextExcelExport.h"
#include "logstore/gui/ExportCabrilloSetupForm.h"
#include "logstore/gui/ExportCommands.h"
#include "logstore/gui/ExportEDISetupForm.h"
#include "logstore/gui/ExportForm.h"
#include "platform/DateTime.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestData.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// One contest QSO of the fixture log.
struct TContestQSO {
  const char* Call;
  double Freq;
  const char* Mode;
  QDate Date;
  QTime Time;
  const char* RSTS;
  const char* Sent;
  const char* RSTR;
  const char* Received;
  const char* WWLoc;
};

const TContestQSO ContestQSOs[] = {
    {"AB1CDE", 14.025, "CW", {2021, 3, 5}, {14, 32}, "599", "001", "599", "123", ""},
    {"DL2XYZ", 7.0255, "SSB", {2021, 3, 5}, {14, 40}, "59", "002", "57", "0456", "JO62QM"},
    {"OK1ABCDEFGHIJ", 144.300, "FT8", {2021, 3, 6}, {0, 1}, "-10", "003", "-12", "17", "JN79"},
    {"K9QZO", 28.4, "RTTY", {2021, 3, 6}, {23, 59}, "599", "004", "599", "05", "FN31PR12"},
};

QByteArray ReadAll(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Lines(const QString& FileName)
{
  QStringList lines = QString::fromUtf8(ReadAll(FileName)).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

class ExportFormatsTest : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    FModule->CreateTable("Contest");
    ASSERT_TRUE(FModule->SetLogName("Contest"));
    for (const TContestQSO& qso : ContestQSOs) {
      ResetInsertParameters();
      SetValue(*FModule, "Call", QString::fromLatin1(qso.Call));
      SetValue(*FModule, "Freq", qso.Freq);
      SetValue(*FModule, "Mode", QString::fromLatin1(qso.Mode));
      SetValue(*FModule, "DateQSO", DateToSerial(qso.Date));
      SetValue(*FModule, "TimeQSO", TimeToSerial(qso.Time));
      SetValue(*FModule, "RSTS", QString::fromLatin1(qso.RSTS));
      SetValue(*FModule, "ContestNrSend", QString::fromLatin1(qso.Sent));
      SetValue(*FModule, "RSTR", QString::fromLatin1(qso.RSTR));
      SetValue(*FModule, "ContestNrReceive", QString::fromLatin1(qso.Received));
      SetValue(*FModule, "WWLoc", QString::fromLatin1(qso.WWLoc));
      SetValue(*FModule, "BandADIF", QStringLiteral("20M"));
      FModule->ExecuteInsertLogCommand();
    }
  }
  QString File(const QString& Name) const { return FDir.path() + "/" + Name; }
  TExportQuery AllQSOs() { return ExportQuery(*FModule, TExportChoice()); }
  // The value of one column for every QSO in key order.
  QStringList Column(const QString& Field)
  {
    QStringList values;
    TSqlStatement rows =
        FModule->LogConnection.Prepare("SELECT " + Field + " FROM " + FModule->LogName() + " ORDER BY KeyField");
    while (rows.Step()) {
      values << rows.ColumnText(0);
    }
    return values;
  }
  static TCabrilloHeader Header()
  {
    TCabrilloHeader header;
    header.Location = QStringLiteral("VT ");
    header.Contest = QStringLiteral("CQ-WW-CW");
    header.Callsign = QStringLiteral("N0CALL");
    header.Name = QStringLiteral("Pat Doe");
    header.Assisted = QStringLiteral("NON-ASSISTED");
    header.Band = QStringLiteral("ALL");
    header.Mode = QStringLiteral("MIXED");
    header.Operator = QStringLiteral("SINGLE-OP");
    header.Power = QStringLiteral(" LOW");
    header.Station = QStringLiteral("FIXED");
    header.Time = QStringLiteral("24-HOURS");
    header.Transmitter = QStringLiteral("ONE");
    header.Overlay = QStringLiteral("CLASSIC");
    header.Operators = QStringLiteral("N0CALL");
    header.Club = QStringLiteral("Frankford RS");
    header.Address = QStringList{"1 Main St", "Springfield"};
    header.Soapbox = QStringList{"Great fun"};
    return header;
  }
  QStringList WriteCabrillo(const TExportQuery* Query)
  {
    TExportTextFile file(File("log.cbr"));
    EXPECT_TRUE(file.Open());
    EXPECT_TRUE(WriteCabrilloLog(*FModule, file, Header(), Query, false));
    return Lines(File("log.cbr"));
  }
};

// The QSO lines of the fixture log, column for column: 14.025 MHz as 14025,
// 7.0255 MHz right-aligned as 7025, 144.3 MHz as the band designator 144,
// RST 59 padded, the dialog's call on every line, mode codes of Cabrillo 3.
TEST_F(ExportFormatsTest, CabrilloGoldenLog)
{
  const TExportQuery query = AllQSOs();
  const QStringList lines = WriteCabrillo(&query);
  const QStringList expected = {
      "START-OF-LOG: 3.0",
      "LOCATION: VT",
      "CONTEST: CQ-WW-CW",
      "CREATED-BY: Zelqo https://zelqo.org",
      "CALLSIGN: N0CALL",
      "CATEGORY-ASSISTED: NON-ASSISTED",
      "CATEGORY-BAND: ALL",
      "CATEGORY-MODE: MIXED",
      "CATEGORY-OPERATOR: SINGLE-OP",
      "CATEGORY-POWER: LOW",
      "CATEGORY-STATION: FIXED",
      "CATEGORY-TIME: 24-HOURS",
      "CATEGORY-TRANSMITTER: ONE",
      "CATEGORY-OVERLAY: CLASSIC",
      "CLAIMED-SCORE: 0",
      "OPERATORS: N0CALL",
      "CLUB: Frankford RS",
      "NAME: Pat Doe",
      "",
      "ADDRESS: 1 Main St",
      "ADDRESS: Springfield",
      "SOAPBOX: Great fun",
      "QSO: 14025 CW 2021-03-05 1432 N0CALL        599 001    AB1CDE        599 123    0",
      "QSO:  7025 PH 2021-03-05 1440 N0CALL        59  002    DL2XYZ        57  0456   0",
      "QSO:   144 DG 2021-03-06 0001 N0CALL        -10 003    OK1ABCDEFGHIJ -12 17     0",
      "QSO: 28400 RY 2021-03-06 2359 N0CALL        599 004    K9QZO         599 05     0",
      "END-OF-LOG:",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(ReadAll(File("log.cbr")).endsWith("END-OF-LOG:\r\n"));
}

// Cancelling the QSO choice still gives a log: header and closing tag.
TEST_F(ExportFormatsTest, CabrilloWithoutChoiceIsHeaderAndEnd)
{
  const QStringList lines = WriteCabrillo(nullptr);
  EXPECT_EQ(lines.first(), "START-OF-LOG: 3.0");
  EXPECT_EQ(lines.last(), "END-OF-LOG:");
  EXPECT_EQ(lines.filter(QRegularExpression("^QSO:")).size(), 0);
}

// Every tag is a Cabrillo 3 tag, every QSO line fits the [CQWW] column
// table of tlf (widths, one blank between columns), and our own import
// reads the file back as the same QSOs.
TEST_F(ExportFormatsTest, CabrilloMatchesTheFormatAndReadsBack)
{
  const TExportQuery query = AllQSOs();
  const QStringList lines = WriteCabrillo(&query);
  const QStringList tags = {"START-OF-LOG",
                            "END-OF-LOG",
                            "LOCATION",
                            "CONTEST",
                            "CREATED-BY",
                            "CALLSIGN",
                            "CATEGORY-ASSISTED",
                            "CATEGORY-BAND",
                            "CATEGORY-MODE",
                            "CATEGORY-OPERATOR",
                            "CATEGORY-POWER",
                            "CATEGORY-STATION",
                            "CATEGORY-TIME",
                            "CATEGORY-TRANSMITTER",
                            "CATEGORY-OVERLAY",
                            "CLAIMED-SCORE",
                            "OPERATORS",
                            "CLUB",
                            "NAME",
                            "ADDRESS",
                            "SOAPBOX",
                            "QSO"};
  for (const QString& line : lines) {
    if (!line.isEmpty()) {
      EXPECT_TRUE(tags.contains(line.section(u':', 0, 0))) << line.toStdString();
    }
  }
  const QString fmt = QString::fromUtf8(ReadAll(TestDataFile("cabrillo/tlf_cabrillo.fmt")));
  const qsizetype section = fmt.indexOf("[CQWW]");
  ASSERT_GE(section, 0);
  const QString table = fmt.mid(section).section(u'\n', 1, 1).mid(4);
  ASSERT_EQ(table, "FREQ,5;MODE,2;DATE,10;TIME,4;MYCALL,13;RST_S,3;EXC_S,6;HISCALL,13;RST_R,3;EXCH,6;TX,1");
  for (const QString& line : lines.filter(QRegularExpression("^QSO:"))) {
    int position = 5;  // behind "QSO: "
    for (const QString& column : table.split(u';')) {
      const int width = column.section(u',', 1).toInt();
      const QString text = line.mid(position, width);
      EXPECT_FALSE(text.trimmed().isEmpty()) << column.toStdString() << " in " << line.toStdString();
      EXPECT_EQ(line.mid(position - 1, 1), " ") << column.toStdString() << " in " << line.toStdString();
      position += width + 1;
    }
    EXPECT_EQ(line.size(), position - 1) << line.toStdString();
  }
  FModule->CreateTable("Back");
  ASSERT_TRUE(FModule->SetLogName("Back"));
  TImportRunOptions options;
  options.Type = importCabrillo;
  const TImportRunResult back = RunImport(*FModule, File("log.cbr"), options, TImportProgress());
  EXPECT_EQ(back.Counters.AddRecords, 4);
  EXPECT_THAT(Column("Call"), ElementsAre("AB1CDE", "DL2XYZ", "OK1ABCDEFGHIJ", "K9QZO"));
  const QStringList modes = Column("Mode");
  EXPECT_EQ(modes.value(0), "CW");
  EXPECT_EQ(modes.value(1), "SSB");
  EXPECT_EQ(modes.value(3), "RTTY");
  EXPECT_THAT(Column("ContestNrReceive"), ElementsAre("123", "0456", "17", "05"));
  EXPECT_THAT(Column("BandADIF"), ElementsAre("20M", "40M", "2M", "10M"));
}

// Cabrillo's five modes as TrustedQSL maps them to ADIF modes, and the
// modes that are neither.
TEST_F(ExportFormatsTest, CabrilloModesMatchTrustedQSL)
{
  const QStringList table =
      QString::fromUtf8(ReadAll(TestDataFile("cabrillo/trustedqsl_cab_modes.dat"))).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(table.size(), 5);
  for (const QString& row : table) {
    EXPECT_EQ(CabrilloMode(row.section(u',', 1).trimmed()), row.section(u',', 0, 0)) << row.toStdString();
  }
  for (const char* digital : {"FT8", "PSK31", "MFSK", "JT65", ""}) {
    EXPECT_EQ(CabrilloMode(QLatin1String(digital)), "DG") << digital;
  }
  EXPECT_EQ(CabrilloMode("AM"), "PH");
  EXPECT_EQ(CabrilloRSTExch("59", "1"), "59  1     ");
}

TEST_F(ExportFormatsTest, CabrilloContestListAndBandCategories)
{
  QString error;
  EXPECT_TRUE(LoadCabrilloContests(File("none.dat"), &error).isEmpty());
  EXPECT_THAT(error.toStdString(), HasSubstr("none.dat"));
  const QStringList shipped =
      LoadCabrilloContests(QStringLiteral(ZELQO_SOURCE_DIR "/data/DATA/ContestCabrillo.dat"), &error);
  EXPECT_TRUE(shipped.contains("CQ-WW-CW"));
  EXPECT_TRUE(shipped.contains("ARRL-DX-SSB"));
  EXPECT_TRUE(CabrilloBandCategories().contains("VHF-3-BAND"));
  EXPECT_TRUE(CabrilloBandCategories().contains("VHF-FM-ONLY"));
  EXPECT_TRUE(CabrilloLocations().contains("VT"));
  EXPECT_EQ(CabrilloLocations().size(), 51);
}

// The record of the CW case, a digital mode with an empty code, and the
// received locator in field 10 (6 characters; 4 kept; 8 cut to 6).
TEST_F(ExportFormatsTest, EDIGoldenRecordsAndHeader)
{
  TExportTextFile file(File("log.edi"));
  ASSERT_TRUE(file.Open());
  QStringList values = QStringList(36, QString());
  values[0] = "Test contest";
  values[2] = "N0CALL";
  const TExportQuery query = AllQSOs();
  ASSERT_TRUE(WriteEDILog(*FModule, file, values, {"Remark one"}, &query, false));
  const QStringList lines = Lines(File("log.edi"));
  ASSERT_EQ(lines.size(), 1 + 36 + 2 + 1 + 4);
  EXPECT_EQ(lines[0], "[REG1TEST;1]");
  EXPECT_EQ(lines[1], "TName=Test contest");
  EXPECT_EQ(lines[2], "TDate=");
  EXPECT_EQ(lines[36], "CODXC=");
  EXPECT_THAT(lines.mid(37, 3), ElementsAre("[Remarks]", "Remark one", "[QSORecords;4]"));
  EXPECT_THAT(lines.mid(40), ElementsAre("210305;1432;AB1CDE;2;599;001;599;123;;;;;;;",
                                         "210305;1440;DL2XYZ;1;59;002;57;0456;;JO62QM;;;;;",
                                         "210306;0001;OK1ABCDEFGHIJ;;-10;003;-12;17;;JN79;;;;;",
                                         "210306;2359;K9QZO;7;599;004;599;05;;FN31PR;;;;;"));
}

// Our file has the build of the real logs: the same keys in the same order,
// the sections in order, a record count that counts, 15 fields a record and
// CR LF line ends.
TEST_F(ExportFormatsTest, EDIStructureMatchesRealLogs)
{
  TExportTextFile file(File("log.edi"));
  ASSERT_TRUE(file.Open());
  const TExportQuery query = AllQSOs();
  ASSERT_TRUE(WriteEDILog(*FModule, file, QStringList(36, "x"), {}, &query, false));
  const auto structure = [](const QString& FileName) {
    const QByteArray bytes = ReadAll(FileName);
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << FileName.toStdString();
    QStringList keys;
    QStringList sections;
    int records = 0;
    int declared = -1;
    for (const QString& line : QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts)) {
      if (line.startsWith(u'[')) {
        sections << line.section(u';', 0, 0).remove(u']');
        if (line.startsWith("[QSORecords;")) {
          declared = line.section(u';', 1).remove(u']').toInt();
        }
      } else if (sections.size() == 1) {
        keys << line.section(u'=', 0, 0);
      } else if (sections.size() == 3) {
        EXPECT_EQ(line.count(u';'), 14) << line.toStdString();
        ++records;
      }
    }
    EXPECT_EQ(records, declared) << FileName.toStdString();
    return std::make_pair(keys, sections);
  };
  const auto ours = structure(File("log.edi"));
  for (const char* real : {"edi/logXchecker_E71W_144.edi", "edi/logXchecker_LZ2SK_1296.edi"}) {
    const auto theirs = structure(TestDataFile(QLatin1String(real)));
    // Some logs close with an [END] section, which the format does not ask for.
    EXPECT_EQ(ours.second, theirs.second.mid(0, 3)) << real;
  }
  // The keys of a log written by another program (the other one misspells
  // CExcs as CsExcs).
  EXPECT_EQ(ours.first, structure(TestDataFile("edi/logXchecker_E71W_144.edi")).first);
  EXPECT_THAT(ours.second, ElementsAre("[REG1TEST", "[Remarks", "[QSORecords"));
}

TEST_F(ExportFormatsTest, EDIHeaderValuesAreKeptInTheSettings)
{
  TQZIniFile settings(File("EDI.ini"));
  QStringList values = QStringList(36, QString());
  values[3] = "JO62QM";
  SaveEDIHeaderValues(settings, values);
  TQZIniFile again(File("EDI.ini"));
  EXPECT_EQ(LoadEDIHeaderValues(again), values);
  EXPECT_EQ(EDIModeCode("ft8"), "");
  EXPECT_EQ(EDIModeCode("atv"), "9");
}

// Call at 1 and the date at 12, a header name with a blank: the header, the
// dashes as long, the call from column 1 and the date from 12; a long call
// is cut where the date is written over it.
TEST_F(ExportFormatsTest, TextExportByColumnTemplate)
{
  QDir().mkpath(File("Forms"));
  const QString format = ExportFormatFileName(FDir.path(), false);
  ASSERT_TRUE(WriteExportFormatFile(format, {{"Call", "Call", "1"}, {"DateQSO", "QSO date", "12"}}));
  TExportFieldList fields;
  QString error;
  ASSERT_TRUE(ReadExportFormatFile(format, false, fields, error)) << error.toStdString();
  TExportTextFile file(File("log.txt"));
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(WriteTextExport(*FModule, file, fields, "dd-MMM-yy", AllQSOs(), false));
  EXPECT_THAT(Lines(File("log.txt")),
              ElementsAre("Call       QSO date ", "--------------------", "AB1CDE     05-Mar-21",
                          "DL2XYZ     05-Mar-21", "OK1ABCDEFGH06-Mar-21", "K9QZO      06-Mar-21"));
}

TEST_F(ExportFormatsTest, BadFormatLinesStopTheExport)
{
  struct TCase {
    const char* Line;
    bool Excel;
    bool Good;
  };
  const TCase cases[] = {
      {"Call;Call;1", false, true},         {"\"Call\";\"Call; sign\";1", true, true},  // a quoted header with ";"
      {"Call;Call", false, false},                                                      // two parts
      {"Call;Call;1;2", true, false},                                                   // four parts
      {"Call;Call;x", false, false},                                                    // position not a number
      {"NoSuchField;Call;1", false, false},                                             // not a log field
  };
  for (const TCase& c : cases) {
    QFile file(File("format.frm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(ExportFormatHeader) + "\r\n" + c.Line + "\r\n");
    file.close();
    TExportFieldList fields;
    QString error;
    EXPECT_EQ(ReadExportFormatFile(File("format.frm"), c.Excel, fields, error), c.Good) << c.Line;
    if (!c.Good) {
      EXPECT_THAT(error.toStdString(), HasSubstr("Error in record: ")) << c.Line;
      EXPECT_TRUE(fields.empty());
    }
  }
  TExportFieldList fields;
  QString error;
  EXPECT_FALSE(ReadExportFormatFile(File("missing.frm"), false, fields, error));
  EXPECT_THAT(error.toStdString(), HasSubstr("missing.frm"));
}

// openpyxl reads the header row, the frequency as a number, the date as a
// date cell and the country as its name when the grid shows names.
TEST_F(ExportFormatsTest, ExcelWorkbookReadsBackInOpenpyxl)
{
  FModule->LogConnection.Execute("UPDATE Contest SET Country = 'DL'");
  const TExportFieldList fields = {{"Call", 0, "Call sign"},
                                   {"Freq", 0, "Freq"},
                                   {"DateQSO", 0, "Date"},
                                   {"TimeQSO", 0, "Time"},
                                   {"Country", 0, "Country"}};
  const auto name = [](const QString& Prefix) { return Prefix == "DL" ? QStringLiteral("Germany") : Prefix; };
  ASSERT_TRUE(WriteExcelExport(*FModule, File("log.xlsx"), fields, AllQSOs(), false, name));
  QProcess python;
  python.start("/usr/bin/python3", {"-c",
                                    "import sys, openpyxl\n"
                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                    "for row in ws.iter_rows(max_row=3):\n"
                                    "  print('|'.join(type(c.value).__name__ + '=' + str(c.value) for c in row))\n"
                                    "print(ws.cell(1, 1).font.b, ws.cell(1, 1).alignment.horizontal, ws.max_row)\n",
                                    File("log.xlsx")});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString() << " (install python3-openpyxl)";
  const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_THAT(out, ElementsAre("str=Call sign|str=Freq|str=Date|str=Time|str=Country",
                               "str=AB1CDE|float=14.025|datetime=2021-03-05 00:00:00|time=14:32:00|str=Germany",
                               "str=DL2XYZ|float=7.0255|datetime=2021-03-05 00:00:00|time=14:40:00|str=Germany",
                               "True center 5"));
}

// The request text, and the QSOs marked only once the file is in place: a
// file that cannot be written marks nothing.
TEST_F(ExportFormatsTest, QSLRequestWritesThenMarks)
{
  TExportChoice choice;
  choice.UseTimeStamp = true;
  choice.FromDate = choice.ToDate = DateToSerial(QDate(2021, 3, 5));
  const TExportQuery query = ExportQuery(*FModule, choice);
  TestMessages().Clear();
  EXPECT_FALSE(WriteQSLRequest(*FModule, File("no/such/folder/req.txt"), "N0CALL", query, false));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not create file:"));
  EXPECT_THAT(Column("QSLRequest"), ElementsAre("0", "0", "0", "0"));

  ASSERT_TRUE(WriteQSLRequest(*FModule, File("req.txt"), "N0CALL", query, false));
  EXPECT_THAT(Lines(File("req.txt")),
              ElementsAre("Please CFM my QSOs:", "-------------------", "My call: N0CALL", "-------------------",
                          "AB1CDE    05-Mar-2021 14:32 20M   CW    599", "DL2XYZ    05-Mar-2021 14:40 20M   SSB   59"));
  EXPECT_THAT(Column("QSLRequest"), ElementsAre("1", "1", "0", "0"));

  // A break after the first QSO keeps what was listed: its line and its mark.
  FModule->LogConnection.Execute("UPDATE Contest SET QSLRequest = 0");
  TWaitWindowAnswers breakAtOnce;
  breakAtOnce.BreakFromStep = 1;
  FModule->SetQuestions(&breakAtOnce);
  const bool whole = WriteQSLRequest(*FModule, File("req2.txt"), "N0CALL", AllQSOs(), false);
  FModule->SetQuestions(nullptr);
  EXPECT_FALSE(whole);
  EXPECT_EQ(Lines(File("req2.txt")).size(), 5);
  EXPECT_THAT(Column("QSLRequest"), ElementsAre("1", "0", "0", "0"));
}

// The menu commands as an operator runs them: the file, the set-up dialog
// and the QSO choice, each answered in turn.
TEST_F(ExportFormatsTest, MenuCommandsWriteCabrilloAndEDI)
{
  QString folder = FDir.path();
  QDir().mkpath(File("INI"));
  const TExportCommandContext context{*FModule, QStringLiteral(ZELQO_SOURCE_DIR "/data"), FDir.path(), folder, nullptr,
                                      nullptr};
  const auto answerFile = [this](const QString& Name, std::function<void()> Next) {
    WhenModalShown<QFileDialog>([this, Name, Next](QFileDialog& Dialog) {
      Next();
      Dialog.selectFile(File(Name));
      static_cast<QDialog&>(Dialog).accept();
    });
  };
  const auto answerChoice = [] { WhenModalShown<TExportForm>([](TExportForm& Form) { Form.OKButton->click(); }); };
  answerFile("menu.cbr", [answerChoice] {
    WhenModalShown<TExportCabrilloSetupForm>([answerChoice](TExportCabrilloSetupForm& Setup) {
      EXPECT_GT(Setup.ContestEdit->count(), 0);
      Setup.CallEdit->setText("N0CALL");
      answerChoice();
      Setup.CreateButton->click();
    });
  });
  ExportCabrilloMenuClick(context);
  const QStringList cabrillo = Lines(File("menu.cbr"));
  EXPECT_EQ(cabrillo.filter(QRegularExpression("^QSO: .* N0CALL ")).size(), 4);
  EXPECT_EQ(cabrillo.value(cabrillo.size() - 1), "END-OF-LOG:");

  answerFile("menu.edi", [answerChoice] {
    WhenModalShown<TExportEDISetupForm>([answerChoice](TExportEDISetupForm& Setup) {
      Setup.Edits[2]->setText("N0CALL");
      answerChoice();
      Setup.OKButton->click();
    });
  });
  ExportEDIMenuClick(context);
  const QStringList edi = Lines(File("menu.edi"));
  EXPECT_TRUE(edi.contains("PCall=N0CALL"));
  EXPECT_TRUE(edi.contains("[QSORecords;4]"));
  EXPECT_EQ(folder, FDir.path());
}

}  // namespace
