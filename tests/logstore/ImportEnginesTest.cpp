// The import engines as the import window runs them, on real files and a
// real log: ADIF and a LoTW confirmation download, Cabrillo logs, text files
// by column template, .xlsx sheets written by two other programs; and the
// ADIF export of a choice of QSOs read back through the import.

#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "logstore/ADIFExport.h"
#include "logstore/ADIFReader.h"
#include "logstore/CabrilloExport.h"
#include "logstore/DataBaseModule.h"
#include "logstore/ImportEngines.h"
#include "logstore/LogRows.h"
#include "logstore/LogWriteQueue.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLoader.h"
#include "refdata/Locator.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <gmock/gmock.h>
#include <xlsxwriter.h>

namespace {

using testing::HasSubstr;
using testing::Not;

QByteArray Slot(const char* Field)
{
  return LineRecord()[GetFieldTagIndex(QLatin1String(Field))];
}

class ImportEnginesTest : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    FModule->CreateTable("Main");
    ASSERT_TRUE(FModule->SetLogName("Main"));
  }
  TImportRunResult Run(TImportType Type, const QString& File, TImportRunOptions Options = {},
                       const TExcelColumnMap& Map = {})
  {
    Options.Type = Type;
    return RunImport(*FModule, File, Options, TImportProgress(), Map);
  }
  QString WriteFile(const QString& Name, const QByteArray& Text)
  {
    QFile file(FDir.path() + "/" + Name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
    return file.fileName();
  }
  QStringList Column(const QString& Field)
  {
    QStringList values;
    TSqlStatement rows = FModule->LogConnection.Prepare("SELECT " + Field + " FROM " + FModule->LogName() +
                                                        " WHERE Call <> '' ORDER BY KeyField");
    while (rows.Step()) {
      values << rows.ColumnText(0);
    }
    return values;
  }
};

// A real log of another program goes in whole; the same file again is all
// dupes with "Check dupes"; its LoTW confirmations then mark QSOs, list the
// unmatched ones in the download's error file, and report what LoTW newly
// confirmed.
TEST_F(ImportEnginesTest, RealAdifLogAndItsLoTWDownload)
{
  TImportRunOptions options;
  // The country file has no DXCC numbers: countries come from the calls.
  options.Setup.IgnoreDXCC = false;
  options.Setup.CheckNew[NewItemsBox(nakCountry, nkNew)] = true;
  options.Setup.CheckNew[NewItemsBox(nakCountry, nkBand)] = true;
  const TImportRunResult first = Run(importADIF, TestDataFile("adif/farmergreg_Log4OM.adi"), options);
  EXPECT_EQ(first.Counters.TotalRecords, 122);
  EXPECT_EQ(first.Counters.AddRecords, 122);
  EXPECT_EQ(first.Counters.BadRecords, 0);
  ASSERT_FALSE(first.NewItems.empty());
  // One row per country marked new; further rows of a country only for a new band.
  QStringList newCountries;
  for (const TNewAreaRow& row : first.NewItems) {
    EXPECT_EQ(row.NewAreaIdent, "Country");
    if (row.NewOne) {
      EXPECT_FALSE(newCountries.contains(row.NewAreaName)) << row.NewAreaName.toStdString();
      newCountries << row.NewAreaName;
    } else {
      EXPECT_TRUE(newCountries.contains(row.NewAreaName));
      EXPECT_TRUE(row.NewBand);
    }
  }

  options.Setup.DoubleCheck = true;
  options.Setup.CheckNew = {};
  const TImportRunResult again = Run(importADIF, TestDataFile("adif/farmergreg_Log4OM.adi"), options);
  EXPECT_EQ(again.Counters.DupeRecords, 122);
  EXPECT_EQ(again.Counters.AddRecords, 0);
  EXPECT_EQ(Column("Call").size(), 122);
  // Nothing the log kept out is lost: every duplicate is in the duplicates
  // file whole, which reads back as the file's 122 QSOs.
  EXPECT_THAT(ImportResultText(again).toStdString(),
              HasSubstr("122 duplicate records written to:\r\n" + again.DupesFile.toStdString()));
  FModule->CreateTable("Dupes");
  ASSERT_TRUE(FModule->SetLogName("Dupes"));
  EXPECT_EQ(Run(importADIF, again.DupesFile).Counters.AddRecords, 122);
  ASSERT_TRUE(FModule->SetLogName("Main"));

  TImportRunOptions synch;
  synch.Setup = LoadImportSetup(nullptr, synchLoTW, QString(), QString());
  synch.Setup.CheckNew[NewItemsBox(nakCountry, nkNew)] = true;
  const TImportRunResult lotw = Run(synchLoTW, TestDataFile("adif/farmergreg_lotwreport.adi"), synch);
  EXPECT_EQ(lotw.Counters.TotalRecords, 438);
  EXPECT_EQ(Column("Call").size(), 122) << "a download inserts nothing unless asked";
  QFile notFound(FDir.path() + "/Downloads/NotFoundRecords_SynchLoTW.adi");
  ASSERT_TRUE(notFound.open(QIODevice::ReadOnly));
  const QByteArray unmatched = notFound.readAll();
  // 53 records confirm QSOs of the log; each of the others is listed.
  EXPECT_EQ(lotw.Counters.ImportRecords, 53);
  EXPECT_EQ(Column("LoTWR").count("1"), 53);
  EXPECT_THAT(unmatched.toStdString(), HasSubstr("<CALL:"));
}

TEST_F(ImportEnginesTest, UnreadableAdifFileSaysSoAndShowsNoCounts)
{
  const TImportRunResult result = Run(importADIF, FDir.path() + "/missing.adi");
  EXPECT_FALSE(result.FileRead);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not read file:"));
}

// Real Cabrillo logs read row by row by the layout their CONTEST: tag
// picks: header lines and the X-QSO line are no QSOs, PH is SSB, the
// transmitter number is dropped, and the exchange words land in their own
// fields however many there are (with "Check dupes" on, none is a dupe of
// another). The WPX log of bad style gives its CONTEST: tag only after its
// first QSO line.
TEST_F(ImportEnginesTest, CabrilloLogsReadByTheirContestLayout)
{
  struct TCase {
    const char* File;
    QStringList Rows;  // Call|RSTS|ContestNrSend|RSTR|ContestNrReceive|Freq|Mode
  };
  const TCase cases[] = {
      {"cabrillo/ftl_arrl_sweepstakes.v3.cabrillo",
       {"K8MM||1 M 38 CT||1 Q 92 MI|14|CW", "K3TX||2 M 38 CT||1 A 59 EPA|14|CW", "W4DAN||3 M 38 CT||1 A 77 TN|14|CW",
        "K1BG||4 M 38 CT||2 U 68 WMA|14|CW", "K5AF||5 M 38 CT||10 A 60 STX|14|CW"}},
      {"cabrillo/cqvhf_layout.cbr",
       {"K1ABC||FN31||FN21|50|SSB", "VE2XYZ||FN31||FN35|50|CW", "N3QQ/R||FN31||FM19|50|DG", "N2DEF||FN31||FN20|144|SSB",
        "KB1GHI||FN31||FN42|144|CW"}},
      {"cabrillo/ftl_cqww.v3.cabrillo",
       {"K9QZO|59|05|59|04|3.799|SSB", "P29AS|59|05|59|28|14.256|SSB", "4S7TWG|59|05|59|22|21.25|SSB",
        "JT1FAX|59|05|59|23|28.53|SSB", "WA6MIC|59|05|59|03|7.25|SSB"}},
      {"cabrillo/ftl_cqwpx.v3.cabrillo", {"S50A|599|1|599|4|7.005|CW", "EF8M|599|2|599|34|7.006|CW"}},
      {"cabrillo/thxo_CQWPX_bad_style.log", {"S50A|599|1|599|4|7.005|CW", "EF8M|599|2|599|34|7.006|CW"}},
      {"cabrillo/thxo_iaru.log", {"EI0HQ|599|28|599|IRTS|21|CW"}},
      {"cabrillo/ftl_rdxc.v3.cabrillo",
       {"PA0ADT|599|UL|599|001|14.045|CW", "RL3A|599|UL|599|MA|7.001|CW", "RA1AIP|599|UL|599|SP|7.001|CW"}},
  };
  const QString row =
      "Call||'|'||ifnull(RSTS,'')||'|'||ContestNrSend||'|'||ifnull(RSTR,'')||'|'||"
      "ContestNrReceive||'|'||printf('%g',Freq)||'|'||Mode";
  for (const TCase& c : cases) {
    const QString table = QString::fromLatin1(c.File).section(u'/', 1).section(u'.', 0, 0);
    FModule->CreateTable(table);
    ASSERT_TRUE(FModule->SetLogName(table));
    TImportRunOptions options;
    options.Setup.DoubleCheck = true;  // no QSO is taken for a dupe of another
    const TImportRunResult result = Run(importCabrillo, TestDataFile(c.File), options);
    EXPECT_EQ(result.Counters.AddRecords, c.Rows.size()) << c.File;
    EXPECT_EQ(result.Counters.DupeRecords, 0) << c.File;
    EXPECT_EQ(result.Counters.BadRecords, 0) << c.File;
    EXPECT_EQ(Column(row).join('\n').toStdString(), c.Rows.join('\n').toStdString()) << c.File;
  }
  // The band designators of the VHF log give the bands.
  ASSERT_TRUE(FModule->SetLogName("cqvhf_layout"));
  EXPECT_EQ(Column("BandADIF"), QStringList({"6M", "6M", "6M", "2M", "2M"}));
  EXPECT_TRUE(TestMessages().AllText().isEmpty()) << TestMessages().AllText().toStdString();
}

// The NAQP log: name and location each way, no RST.
TEST_F(ImportEnginesTest, CabrilloNAQPLogKeepsNameAndLocation)
{
  const TImportRunResult result = Run(importCabrillo, TestDataFile("cabrillo/ftl_naqb.v3.cabrillo"));
  EXPECT_EQ(result.Counters.AddRecords, 14);
  EXPECT_EQ(Column("Call").value(12), "KH6LC");
  EXPECT_EQ(Column("ContestNrSend"), QStringList(14, "TREY CA"));
  EXPECT_EQ(Column("ContestNrReceive").value(12), "LLOYD HI");
  EXPECT_EQ(Column("Freq").value(12), "21.048");
}

// A QSO line that fits neither its contest's layout nor the shape of a QSO
// line is counted bad and quoted with its line number, never stored with
// its words shifted; the good lines around it go in.
TEST_F(ImportEnginesTest, CabrilloLineThatFitsNoLayoutIsAnErrorEntry)
{
  const QString file = WriteFile("ww.log",
                                 "START-OF-LOG: 3.0\r\n"
                                 "CONTEST: CQ-WW-CW\r\n"
                                 "QSO: 14025 CW 2021-03-05 1432 DL1ABC 599 14 K1XYZ 599 05\r\n"
                                 "QSO: 14026 CW 2021-03-05 1433 DL1ABC 599 14 K2XYZ 599\r\n"
                                 "QSO: 14O27 CW 2021-03-05 1434 DL1ABC 599 14 K3XYZ 599 05\r\n"
                                 "QSO: 14028 CW 2021-13-05 1435 DL1ABC 599 14 K4XYZ 599 05\r\n"
                                 "QSO: 14029 CW 2021-03-05 1436 DL1ABC 599 14 05 599 K5XYZ\r\n"
                                 "QSO: 14030 CW 2021-03-05 1437 DL1ABC 599 14 K6XYZ 599 5 0\r\n"
                                 "END-OF-LOG:\r\n");
  const TImportRunResult result = Run(importCabrillo, file);
  EXPECT_EQ(Column("Call"), QStringList({"K1XYZ", "K6XYZ"}));
  EXPECT_EQ(Column("ContestNrReceive"), QStringList({"05", "5"}));
  EXPECT_EQ(result.Counters.BadRecords, 4);
  EXPECT_EQ(result.Counters.TotalRecords, 6);
  const std::string text = TestMessages().AllText().toStdString();
  EXPECT_THAT(text, HasSubstr("4 QSO lines do not fit the layout of CQ-WW-CW"));
  for (const char* line : {"Line 4: QSO: 14026", "Line 5: QSO: 14O27", "Line 6:", "Line 7:"}) {
    EXPECT_THAT(text, HasSubstr(line));
  }
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
}

// Layouts by contest, and the general rule: the first call sign behind the
// own call ends the sent exchange.
TEST_F(ImportEnginesTest, CabrilloLineFields)
{
  ASSERT_EQ(ParseCabrilloLine("QSO: 14025 RY 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"), clQSO);
  EXPECT_EQ(Slot("Freq"), "14.025");
  EXPECT_EQ(Slot("Mode"), "RTTY");
  EXPECT_EQ(Slot("DateQSO"), "20210305");
  EXPECT_EQ(Slot("TimeQSO"), "1432");
  EXPECT_EQ(Slot("Operator"), "DL1ABC");
  EXPECT_EQ(Slot("RSTR"), "579");
  EXPECT_EQ(Slot("ContestNrReceive"), "123");
  EXPECT_EQ(ParseCabrilloLine("QSO: 14O25 CW 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"), clBadQSO);
  EXPECT_TRUE(Slot("Call").isEmpty());
  EXPECT_EQ(ParseCabrilloLine("qso: 14025 CW 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"), clOther);
  EXPECT_EQ(ParseCabrilloLine("X-QSO: 14025 CW 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"), clOther);
  EXPECT_EQ(ParseCabrilloLine("CALLSIGN: DL1ABC"), clOther);

  struct TCase {
    const char* Contest;
    const char* Line;
    const char* Expected;  // Call|RSTS|ContestNrSend|RSTR|ContestNrReceive|Freq, or "" for a bad line
  };
  const TCase cases[] = {
      // The general rule for a contest not in the table, and for none.
      {"", "QSO: 14000 CW 2009-11-07 2100 W1AW 1 M 38 CT K8MM 1 Q 92 MI", "K8MM||1 M 38 CT||1 Q 92 MI|14"},
      {"ARRL-VHF-JUN", "QSO: 144 PH 2009-06-13 1800 W1AW FN31 K1ABC FN21", "K1ABC||FN31||FN21|144"},
      {"ARRL-FD", "QSO: 7000 CW 2020-06-27 1800 W1AW 3A CT K1ABC 10A EMA", "K1ABC||3A CT||10A EMA|7"},
      {"JIDX-CW", "QSO: 7010 CW 2021-04-10 0700 DL1ABC 599 14 JA1XYZ 599 10 1", "JA1XYZ|599|14|599|10|7.01"},
      {"", "QSO: 14000 CW 2009-11-07 2100 W1AW 599 CT 14", ""},
      // The table: editions of a contest share its layout.
      {"CQ-WW-SSB", "QSO: 3799 PH 2000-10-26 0711 AA1ZZZ 59 05 K9QZO 59 4 1", "K9QZO|59|05|59|4|3.799"},
      {"CQ-WW-RTTY", "QSO: 14080 RY 2019-09-28 0000 K1ZZ 599 05 MA DL1ABC 599 14 DX",
       "DL1ABC|599|05 MA|599|14 DX|14.08"},
      {"CQ-WPX-RTTY", "QSO: 14080 RY 2019-02-09 0000 K1ZZ 599 1 DL1ABC 599 12", "DL1ABC|599|1|599|12|14.08"},
      {"ARRL-DX-CW", "QSO: 14025 CW 2021-02-20 0000 DL1ABC 599 100 W1AW 599 CT", "W1AW|599|100|599|CT|14.025"},
      {"ARRL-SS-SSB", "QSO: 14250 PH 2009-11-21 2100 W1AW 1 M 38 CT K8MM 1 Q 92", ""},
      {"DARC-WAEDC-CW", "QSO: 14025 CW 2021-08-14 0000 K1ZZ 599 1 DL1ABC 599 123", "DL1ABC|599|1|599|123|14.025"},
      {"CQ-VHF", "QSO: 50 PH 2009-07-18 1800 W1AW FN31 K1ABC FN21", "K1ABC||FN31||FN21|50"},
      {"CQ-VHF", "QSO: 50 PH 2009-07-18 1800 W1AW FN31 FN21 K1ABC", ""},
      {"CQ-VHF", "QSO: 50 PH 2009-07-18 1800 W1AW FN31 K1ABC", ""},
      {"IARU-HF", "QSO: 21000 CW 2016-07-09 1354 DJ3EI 599 28 EI0HQ 599 IRTS", "EI0HQ|599|28|599|IRTS|21"},
      {"NAQP-SSB", "QSO: 14250 PH 2014-01-18 1800 N5KO TREY CA N4PN PAUL", ""},
  };
  for (const TCase& c : cases) {
    const TCabrilloLineKind kind = ParseCabrilloLine(c.Line, CabrilloLayout(c.Contest));
    const QString fields = QStringList({Slot("Call"), Slot("RSTS"), Slot("ContestNrSend"), Slot("RSTR"),
                                        Slot("ContestNrReceive"), Slot("Freq")})
                               .join(u'|');
    EXPECT_EQ(kind, *c.Expected ? clQSO : clBadQSO) << c.Contest << " / " << c.Line;
    EXPECT_EQ(kind == clQSO ? fields : QString(), c.Expected) << c.Contest << " / " << c.Line;
  }
}

// Cabrillo's band designators from 50 MHz up: written instead of kHz, read
// back into the band.
TEST_F(ImportEnginesTest, CabrilloBandDesignators)
{
  const std::pair<double, const char*> written[] = {
      {14.025, "14025"}, {49.99, "49990"},     {50.125, "50"},   {70.2, "70"},     {144.3, "144"},   {222.1, "222"},
      {432.2, "432"},    {903.1, "902"},       {1296.2, "1.2G"}, {2304.1, "2.3G"}, {3400.1, "3.4G"}, {5760.1, "5.7G"},
      {10368.1, "10G"},  {24048.1, "24G"},     {47088.1, "47G"}, {76032.1, "75G"}, {122250, "122G"}, {134928, "134G"},
      {241920, "241G"},  {474000000, "LIGHT"}, {60.0, "60000"}};
  for (const auto& [MHz, field] : written) {
    EXPECT_EQ(CabrilloFrequency(MHz), field) << MHz;
    const std::optional<double> read = CabrilloFieldMHz(QLatin1String(field));
    ASSERT_TRUE(read.has_value()) << field;
    if (MHz >= 50 && MHz != 60.0) {
      EXPECT_EQ(CabrilloBandDesignator(*read), field) << field << " reads " << *read;
    }
  }
  EXPECT_EQ(CabrilloFieldMHz("1.2g"), 1240.0);
  EXPECT_EQ(CabrilloFieldMHz("137"), 0.137);
  EXPECT_FALSE(CabrilloFieldMHz("2M").has_value());
  EXPECT_FALSE(CabrilloFieldMHz("-7000").has_value());
}

// Template, data line, slot, expected slot text.
TEST_F(ImportEnginesTest, TextTemplateCases)
{
  struct TCase {
    const char* Template;
    const char* Line;
    const char* Field;
    const char* Expected;
  };
  const TCase cases[] = {
      {"DDMMYY hhmm CCCCCCCC", "050321 1432 AB1CDE", "DateQSO", "20210305"},
      {"DDMMYY hhmm CCCCCCCC", "050321 1432 AB1CDE", "TimeQSO", "1432"},
      {"DDMMYY hhmm CCCCCCCC", "050321 1432 AB1CDE", "Call", "AB1CDE"},
      {"DDMMYY", "010185", "DateQSO", "19850101"},
      {"DDMMYY", "010105", "DateQSO", "20050101"},
      {"DDMMYYYY", "01012005", "DateQSO", "20050101"},
      {"DD MMM YY", "07 mar 21", "DateQSO", "20210307"},
      {"DD MMM YY", "07 MAR 21", "DateQSO", "20210307"},
      {"DD MMM YY", "07 xyz 21", "DateQSO", "20210107"},
      {"CCCCCC hhmm", "AB1CDE", "TimeQSO", ""},
      {"CCCCCC", "AB1CDE", "DateQSO", "19800101"},
      {"fffffff", "14025,5", "Freq", "14.0255"},
      {"FFFFFFFFF", "14.025.3", "Freq", "14.0253"},
      {"OOOOO", "phone", "Mode", "SSB"},
      {"OOOOO", " CW  ", "Mode", "CW"},
      {"NNNNNNNN+-", "Fred    YN", "Name", "Fred"},
      {"NNNNNNNN+-", "Fred    YN", "QSLR", "Y"},
      {"NNNNNNNN+-", "Fred    YN", "QSLS", "N"},
  };
  for (const TCase& c : cases) {
    ParseTextLine(ParseTextTemplate(QString::fromLatin1(c.Template)), QString::fromLatin1(c.Line));
    EXPECT_EQ(Slot(c.Field), c.Expected) << c.Template << " / " << c.Line;
  }
}

// A bad date ends the import with the line's number; the lines before stay.
TEST_F(ImportEnginesTest, TextImportReportsBadDateLineAndKeepsRowsBefore)
{
  const QString file = WriteFile("log.txt",
                                 "DDMMYY hhmm CCCCCC OOO\r\n"
                                 "050321 1432 AB1CDE CW\r\n"
                                 "060321 1500 K1ABC  SSB\r\n"
                                 "0X0321 1501 K2ABC  CW\r\n"
                                 "070321 1502 K3ABC  CW\r\n");
  const TImportRunResult result = Run(importText, file);
  EXPECT_EQ(Column("Call"), QStringList({"AB1CDE", "K1ABC"}));
  EXPECT_EQ(result.Counters.AddRecords, 2);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Line 4"));
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
}

TEST_F(ImportEnginesTest, MissingLineFilesSayErrorOpenFile)
{
  EXPECT_FALSE(Run(importCabrillo, FDir.path() + "/none.log").FileRead);
  EXPECT_FALSE(Run(importText, FDir.path() + "/none.txt").FileRead);
  EXPECT_EQ(TestMessages().AllText().count("Error open file!"), 2);
}

// The two sheets as other programs write them: libxlsxwriter with date and
// time cells formatted as such, python3-openpyxl from Python dates and times.
void WriteSheetWithLibxlsxwriter(const QString& Path)
{
  lxw_workbook* book = workbook_new(Path.toLocal8Bit().constData());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format* time = workbook_add_format(book);
  format_set_num_format(time, "hh:mm");
  const char* heads[] = {"Call", "Date", "Time", "Freq", "Mode"};
  for (lxw_col_t column = 0; column < 5; ++column) {
    worksheet_write_string(sheet, 0, column, heads[column], nullptr);
  }
  struct TRow {
    const char* Call;
    lxw_datetime Date;
    lxw_datetime Time;
    double Freq;
    const char* Mode;
  };
  const TRow rows[] = {{"K1ABC", {2021, 3, 5, 0, 0, 0}, {0, 0, 0, 14, 32, 0}, 14.025, "CW"},
                       {"DL2XYZ", {2022, 12, 31, 0, 0, 0}, {0, 0, 0, 23, 59, 0}, 7.01, "SSB"}};
  lxw_row_t r = 1;
  for (TRow row : rows) {
    worksheet_write_string(sheet, r, 0, row.Call, nullptr);
    worksheet_write_datetime(sheet, r, 1, &row.Date, date);
    worksheet_write_datetime(sheet, r, 2, &row.Time, time);
    worksheet_write_number(sheet, r, 3, row.Freq, nullptr);
    worksheet_write_string(sheet, r, 4, row.Mode, nullptr);
    ++r;
  }
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

void WriteSheetWithOpenpyxl(const QString& Path)
{
  const char* script = R"(
import sys, datetime, openpyxl
book = openpyxl.Workbook(); sheet = book.active
sheet.append(("Call", "Date", "Time", "Freq", "Mode"))
sheet.append(("K1ABC", datetime.date(2021, 3, 5), datetime.time(14, 32), 14.025, "CW"))
sheet.append(("DL2XYZ", datetime.date(2022, 12, 31), datetime.time(23, 59), 7.01, "SSB"))
book.save(sys.argv[1])
)";
  ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", script, Path}), 0) << "install python3-openpyxl";
}

TEST_F(ImportEnginesTest, ExcelSheetsOfTwoWriters)
{
  const TExcelColumnMap map = {{"Call", 1}, {"DateQSO", 2}, {"TimeQSO", 3}, {"Freq", 4}, {"Mode", 5}};
  const std::pair<const char*, void (*)(const QString&)> writers[] = {{"libxlsxwriter", WriteSheetWithLibxlsxwriter},
                                                                      {"openpyxl", WriteSheetWithOpenpyxl}};
  for (const auto& [name, write] : writers) {
    const QString table = QStringLiteral("Sheet_") + name;
    FModule->CreateTable(table);
    ASSERT_TRUE(FModule->SetLogName(table));
    const QString path = FDir.path() + "/" + name + ".xlsx";
    write(path);
    const TImportRunResult result = Run(importExcel, path, {}, map);
    EXPECT_EQ(result.Counters.AddRecords, 2) << name;
    EXPECT_EQ(Column("Call"), QStringList({"K1ABC", "DL2XYZ"})) << name;
    EXPECT_EQ(Column("DateQSO"), QStringList({"44260.0", "44926.0"})) << name;
    EXPECT_EQ(Column("round(TimeQSO*1440)"), QStringList({"872.0", "1439.0"})) << name;
    EXPECT_EQ(Column("Mode").value(1), "SSB") << name;
  }
}

// Selected QSOs of some operators in a date range leave as ADIF and come
// back through the import as the same QSOs; quotes in an operator's call
// stay a value.
TEST_F(ImportEnginesTest, ExportChoiceRoundTripsThroughImport)
{
  ASSERT_EQ(Run(importADIF, TestDataFile("adif/farmergreg_Log4OM.adi")).Counters.AddRecords, 122);
  const QString log = FModule->LogName();
  FModule->LogConnection.Execute("UPDATE " + log +
                                 " SET Operator = CASE WHEN KeyField % 3 = 0 THEN 'K1O''X' "
                                 "WHEN KeyField % 3 = 1 THEN 'W2OP' ELSE '' END, SelectField = (KeyField % 2)");
  TExportChoice choice;
  choice.SelectedOnly = true;
  choice.AllOperators = false;
  choice.Operators = {"K1O'X", "W2OP"};
  const QStringList dates = Column("DateQSO");
  choice.UseTimeStamp = true;
  choice.FromDate = dates.first().toDouble();
  choice.ToDate = dates.at(dates.size() / 2).toDouble();
  EXPECT_EQ(ExportCondition(*FModule, choice).FilterStr,
            "(SelectField = 1) AND (DateQSO >= :ExportBeginDateQSO) AND (DateQSO <= :ExportEndDateQSO) AND "
            "(Operator IN (:ExportOperator0,:ExportOperator1))");
  const TExportQuery query = ExportQuery(*FModule, choice);
  const int expected = query.RowCount(*FModule);
  ASSERT_GT(expected, 5);
  const QString file = FDir.path() + "/export.adi";
  ASSERT_TRUE(ExportLogToADIF(*FModule, file, query, false, adifExportFile));

  FModule->CreateTable("Back");
  ASSERT_TRUE(FModule->SetLogName("Back"));
  const TImportRunResult back = Run(importADIF, file);
  EXPECT_EQ(back.Counters.AddRecords, expected);
  EXPECT_THAT(Column("Operator").filter("K1O'X").size() + Column("Operator").filter("W2OP").size(), expected);

  choice.Operators.clear();
  FModule->SetLogName(log);
  EXPECT_EQ(ExportQuery(*FModule, {false, false, 0, 0, false, {}, false}).RowCount(*FModule),
            Column("Operator").count(QString()));
}

TEST_F(ImportEnginesTest, AnExportThatCannotBeWrittenIsAFailureNotATotal)
{
  ASSERT_EQ(Run(importADIF, TestDataFile("adif/farmergreg_Log4OM.adi")).Counters.AddRecords, 122);
  TestMessages().Clear();
  EXPECT_FALSE(ExportLogViewToADIF(*FModule, "/dev/full", QString(), true, adifExportFile));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Error write to file: /dev/full"));
  EXPECT_THAT(TestMessages().AllText().toStdString(), Not(HasSubstr("Export records")));
}

TEST_F(ImportEnginesTest, EQSLUploadFileIsOwnerOnly)
{
  FSettings->WriteString("eQSL", "Login", "ME");
  FSettings->WriteString("eQSL", "Password", "secret");
  SetMainIniFile(FSettings.get());
  const QString file = FDir.path() + "/upload.adi";
  const bool written = ExportLogViewToADIF(*FModule, file, QString(), false, adifExportEQSL);
  SetMainIniFile(nullptr);
  ASSERT_TRUE(written);
  EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
            QFileDevice::Permissions());
  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_TRUE(text.readLine().startsWith("<EQSL_USER:2>ME <EQSL_PSWD:6>secret"));
  text.close();

  // Without a password nothing is written: the earlier upload file stays.
  const qint64 size = QFileInfo(file).size();
  FSettings->WriteString("eQSL", "Password", "");
  SetMainIniFile(FSettings.get());
  const bool again = ExportLogViewToADIF(*FModule, file, QString(), false, adifExportEQSL);
  SetMainIniFile(nullptr);
  EXPECT_FALSE(again);
  EXPECT_EQ(QFileInfo(file).size(), size);
}

// An ADIF file of Records QSOs, no two alike.
QByteArray ManyQSOs(int Records)
{
  QByteArray text = "<EOH>\r\n";
  for (int i = 0; i < Records; ++i) {
    text += "<CALL:6>DL" + QByteArray::number(1000 + i % 9000) + "<QSO_DATE:8>" +
            QByteArray::number(20200101 + i / 9000) + "<TIME_ON:4>" +
            QByteArray::number(i % 24 * 100 + i % 60).rightJustified(4, '0') + "<BAND:3>20M<MODE:2>CW<EOR>\r\n";
  }
  return text;
}

// The import runs on a thread of its own: while it runs the main thread
// answers (the polls and the counters come to it) and its own connection
// holds no transaction. A QSO that another program sends meanwhile (here at
// the first poll) waits for the import's end: the import keeps every record
// of its file and the QSO is stored after it, each once.
TEST_F(ImportEnginesTest, QSOArrivingDuringAnImportIsStoredAfterItAndBothAreWhole)
{
  constexpr int Records = 20000;
  const QString file = WriteFile("big.adi", ManyQSOs(Records));
  const QByteArray intake = "<CALL:5>K1ABC<QSO_DATE:8>20240315<TIME_ON:4>1000<BAND:3>40M<MODE:3>FT8<EOR>";
  const QThread* mainThread = QThread::currentThread();
  TIntakeResult written;
  int polls = 0;
  bool mainThreadFree = true;
  bool countersOnMainThread = true;
  TImportProgress progress;
  progress.Aborted = [&] {
    mainThreadFree =
        mainThreadFree && QThread::currentThread() == mainThread && !FModule->LogConnection.InTransaction();
    if (++polls == 1) {
      RunLogWrite([&] { written = MergeIntakeADIF(*FModule, {intake}); });
      EXPECT_EQ(PendingLogWrites(), 1);
    }
    return false;
  };
  progress.ShowCounters = [&](int, const TImportCounters&) {
    countersOnMainThread = countersOnMainThread && QThread::currentThread() == mainThread;
  };
  TImportRunOptions options;
  options.Type = importADIF;
  const TImportRunResult result = RunImport(*FModule, file, options, progress);
  ASSERT_GE(polls, 1) << "the import ended before its first poll";
  EXPECT_TRUE(mainThreadFree);
  EXPECT_TRUE(countersOnMainThread);
  EXPECT_EQ(result.Counters.ImportRecords, Records);
  EXPECT_EQ(result.Counters.BadRecords, 0);
  EXPECT_EQ(PendingLogWrites(), 0);
  EXPECT_EQ(written.Stored, 1);
  EXPECT_EQ(Column("Call").size(), Records + 1);
  EXPECT_EQ(Column("Call").count("K1ABC"), 1);
}

// "Abort" stops the import after the record it is at: what it took so far is
// committed whole, as its counters say, with the log's indexes in place.
TEST_F(ImportEnginesTest, AnAbortedImportKeepsWhatItTookSoFar)
{
  constexpr int Records = 20000;
  const QString file = WriteFile("big.adi", ManyQSOs(Records));
  const QString indexes = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Main'";
  const int indexCount = FModule->LogConnection.QueryValue(indexes).toInt();
  TImportProgress progress;
  progress.Aborted = [] { return true; };
  TImportRunOptions options;
  options.Type = importADIF;
  const TImportRunResult result = RunImport(*FModule, file, options, progress);
  EXPECT_LT(result.Counters.TotalRecords, Records);
  EXPECT_EQ(result.Counters.AddRecords, result.Counters.ImportRecords);
  EXPECT_EQ(Column("Call").size(), result.Counters.AddRecords);
  EXPECT_EQ(FModule->LogConnection.QueryValue(indexes).toInt(), indexCount);
  EXPECT_TRUE(FModule->LogFunctionEnabled());
}

// A QSO an intake merges counts in the statistics as a saved one does; the
// same QSO sent again is a duplicate and counts nothing.
TEST_F(ImportEnginesTest, AnIntakeQSOCountsInTheStatisticsOnce)
{
  QStringList counted;
  QObject::connect(FModule.get(), &TLogDataModule::IntakeQSOMerged, [&counted](const TLogRecord& Values) {
    counted << Values[size_t(GetFieldTagIndex("Call"))].toString();
  });
  const QByteArray intake = "<CALL:5>K1ABC<QSO_DATE:8>20240315<TIME_ON:4>1000<BAND:3>40M<MODE:3>FT8<EOR>";
  TIntakeResult first;
  TIntakeResult again;
  RunLogWrite([&] { first = MergeIntakeADIF(*FModule, {intake}); });
  RunLogWrite([&] { again = MergeIntakeADIF(*FModule, {intake}); });
  EXPECT_EQ(first.Stored, 1);
  EXPECT_EQ(again.Dupes, 1);
  EXPECT_EQ(counted, QStringList{QStringLiteral("K1ABC")});
}

// The fields of each record of an ADIF file behind its header, by upper-case
// name: what a reader of the file sees, the order of fields aside.
std::vector<QMap<QByteArray, QByteArray>> FieldsOfRecords(const QString& FileName)
{
  QFile file(FileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FileName.toStdString();
  const QByteArray text = file.readAll();
  std::vector<QMap<QByteArray, QByteArray>> records(1);
  qsizetype at = text.toUpper().indexOf("<EOH>");
  at = at < 0 ? 0 : at + 5;
  while ((at = text.indexOf('<', at)) >= 0) {
    const qsizetype close = text.indexOf('>', at);
    const QList<QByteArray> parts = text.mid(at + 1, close - at - 1).split(':');
    const qsizetype length = parts.size() > 1 ? parts[1].toLongLong() : 0;
    if (parts[0].toUpper() == "EOR") {
      records.emplace_back();
    } else {
      records.back().insert(parts[0].toUpper(), text.mid(close + 1, length));
    }
    at = close + 1 + length;
  }
  records.pop_back();
  return records;
}

// The whole active log as an ADIF file in Folder.
QString ExportActiveLog(TLogDataModule& Module, const QString& Folder)
{
  const QString exported = Folder + "/exported.adi";
  EXPECT_TRUE(ExportLogViewToADIF(Module, exported, QString(), false, adifExportFile));
  return exported;
}

// Every column of every row of a log table but its key, in key order.
std::vector<std::string> RowsOf(TSqlConnection& Connection, const QString& Table)
{
  std::vector<std::string> rows;
  TSqlStatement select = Connection.Prepare("SELECT * FROM \"" + Table + "\" ORDER BY KeyField");
  while (select.Step()) {
    for (int column = 1; column < select.ColumnCount(); ++column) {
      rows.push_back(QString::number(column).toStdString() + " " +
                     (select.IsNull(column) ? std::string("NULL") : select.ColumnText(column).toStdString()));
    }
  }
  return rows;
}

// A file with every kind of field a log may meet goes in and comes out
// without losing a byte: fields the log has no column for, times with
// seconds, QSL letters other than Y, services' dates, a user-defined field,
// decimals of a distance, DXCC 0, a note longer than its column, COMMENT
// beside NOTES; records with a band only get no frequency outside it. The
// export holds each record's fields as the file did, and imported again it
// gives the same rows.
TEST_F(ImportEnginesTest, EveryFieldOfAFileComesBackOnExport)
{
  const QString source = TestDataFile("adif/zelqo_every_kind_of_field.adi");
  TImportRunOptions options;
  ASSERT_EQ(Run(importADIF, source, options).Counters.AddRecords, 6);
  const QString exported = ExportActiveLog(*FModule, FDir.path());
  const auto expected = FieldsOfRecords(source);
  const auto written = FieldsOfRecords(exported);
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    for (auto field = expected[i].cbegin(); field != expected[i].cend(); ++field) {
      // A time of hours and minutes is written with its seconds, 00.
      const bool shortTime = field.key().startsWith("TIME_") && field.value().size() == 4;
      EXPECT_EQ(written[i].value(field.key(), "(missing)"), field.value() + (shortTime ? "00" : ""))
          << "record " << i << " " << field.key().toStdString();
    }
    for (auto field = written[i].cbegin(); field != written[i].cend(); ++field) {
      EXPECT_TRUE(expected[i].contains(field.key()))
          << "record " << i << " gained " << field.key().toStdString() << " " << field.value().toStdString();
    }
  }

  // The user-defined field is defined again in the header, and the version
  // is that of the fields written.
  QFile exportedFile(exported);
  ASSERT_TRUE(exportedFile.open(QIODevice::ReadOnly));
  const QByteArray header = exportedFile.readAll().split('\n').mid(0, 8).join('\n');
  EXPECT_THAT(header.toStdString(), HasSubstr("<ADIF_VER:5>3.1.6\r\n<USERDEF1:3:N>EPC\r\n<EOH>"));

  FModule->CreateTable("Again");
  ASSERT_TRUE(FModule->SetLogName("Again"));
  ASSERT_EQ(Run(importADIF, exported, options).Counters.AddRecords, 6);
  const std::vector<std::string> first = RowsOf(FModule->LogConnection, "Main");
  const std::vector<std::string> again = RowsOf(FModule->LogConnection, "Again");
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i], first[i]);
  }
}

// A real log of another program: every field of each record comes back on
// export, whether the log has a column for it or not.
TEST_F(ImportEnginesTest, EveryFieldNameOfARealLogComesBackOnExport)
{
  const QString source = TestDataFile("adif/farmergreg_Log4OM.adi");
  ASSERT_EQ(Run(importADIF, source).Counters.AddRecords, 122);
  const QString exported = ExportActiveLog(*FModule, FDir.path());
  // The export is in the log's order: records are matched by call and time.
  const auto key = [](const QMap<QByteArray, QByteArray>& Fields) {
    return Fields.value("CALL") + Fields.value("QSO_DATE") + Fields.value("TIME_ON").left(4);
  };
  QMap<QByteArray, QMap<QByteArray, QByteArray>> written;
  for (const auto& fields : FieldsOfRecords(exported)) {
    written.insert(key(fields), fields);
  }
  const auto expected = FieldsOfRecords(source);
  ASSERT_EQ(size_t(written.size()), expected.size());
  for (const auto& fields : expected) {
    for (const QByteArray& name : fields.keys()) {
      EXPECT_TRUE(written.value(key(fields)).contains(name))
          << key(fields).toStdString() << " lost " << name.toStdString();
    }
  }
}

// A record the reader refuses (a length that runs across the record's end)
// counts as an error of the import, with its byte offset in the error file;
// a file cut inside its last record says so. The error file keeps the bad
// records of every import, each import's under its heading, and the
// summary names it.
TEST_F(ImportEnginesTest, RecordsTheReaderRefusesAreErrorsOfTheImport)
{
  const QString source = TestDataFile("adif/log4om_cut_damaged.adi");
  const TImportRunResult whole = Run(importADIF, source);
  EXPECT_EQ(whole.Counters.TotalRecords, 4);
  EXPECT_EQ(whole.Counters.ImportRecords, 3);
  EXPECT_EQ(whole.Counters.BadRecords, 1);
  EXPECT_FALSE(whole.LastRecordCut);
  EXPECT_TRUE(ImportHadErrors(whole));
  const QString errorFile = FDir.path() + "/Errors/ConvertFromADIF_BadRecords.adi";
  EXPECT_EQ(whole.ErrorFile, errorFile);
  QFile original(source);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray text = original.readAll();
  const qsizetype damaged = text.indexOf("<CALL:5>W3SPC");
  const std::string summary = ImportResultText(whole).toStdString();
  EXPECT_THAT(summary, HasSubstr("Total records : 4\r\nImport records: 3\r\n"));
  EXPECT_THAT(summary, HasSubstr("Bad records   : 1\r\n"));
  EXPECT_THAT(summary, HasSubstr("Bad records written to:\r\n" + errorFile.toStdString()));

  // The same file cut inside its last record, into a log of its own.
  const QString cut = WriteFile("cut.adi", text.left(text.lastIndexOf("<RST_RCVD")));
  FModule->CreateTable("Cut");
  ASSERT_TRUE(FModule->SetLogName("Cut"));
  const TImportRunResult partial = Run(importADIF, cut);
  EXPECT_EQ(partial.Counters.TotalRecords, 4);
  EXPECT_EQ(partial.Counters.AddRecords, 2);
  EXPECT_EQ(partial.Counters.BadRecords, 2);
  EXPECT_TRUE(partial.LastRecordCut);
  EXPECT_THAT(ImportResultText(partial).toStdString(),
              HasSubstr("The file ends inside its last record: that record was cut off and not imported."));

  QFile errors(errorFile);
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  const std::string entries = errors.readAll().toStdString();
  EXPECT_THAT(entries, HasSubstr("Import of " + QDir::toNativeSeparators(source).toStdString()));
  EXPECT_THAT(entries, HasSubstr("Import of " + QDir::toNativeSeparators(cut).toStdString()));
  EXPECT_THAT(entries, HasSubstr("runs across the end of the record (record at byte " + std::to_string(damaged) + ")"));
  EXPECT_THAT(entries,
              HasSubstr("<EOR> is missing (record at byte " + std::to_string(text.indexOf("<CALL:5>K9KMV")) + ")"));
  EXPECT_EQ(QString::fromStdString(entries).count("runs across the end of the record"), 2);
}

// Without "Check dupes" (its default) the summary says so; with it, every
// duplicate goes whole to a duplicates file of that import, which the
// summary names with the count.
TEST_F(ImportEnginesTest, TheSummarySaysWhetherDuplicatesWereChecked)
{
  const QString source = TestDataFile("adif/log4om_cut_values_kept.adi");
  const TImportRunResult first = Run(importADIF, source);
  EXPECT_FALSE(first.DupeCheck);
  EXPECT_THAT(ImportResultText(first).toStdString(), HasSubstr("Dupe records  : 0 (Dupe check off)\r\n"));
  EXPECT_TRUE(first.ErrorFile.isEmpty());
  EXPECT_TRUE(first.DupesFile.isEmpty());
  EXPECT_FALSE(ImportHadErrors(first));
  EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/Errors/ConvertFromADIF_BadRecords.adi"));

  TImportRunOptions options;
  options.Setup.DoubleCheck = true;
  const TImportRunResult again = Run(importADIF, source, options);
  EXPECT_EQ(again.Counters.DupeRecords, 4);
  const std::string summary = ImportResultText(again).toStdString();
  EXPECT_THAT(summary, HasSubstr("Dupe records  : 4\r\n"));
  EXPECT_THAT(summary, Not(HasSubstr("Dupe check off")));
  EXPECT_THAT(again.DupesFile.toStdString(),
              testing::MatchesRegex(".*/Errors/ConvertFromADIF_Duplicates_[0-9_]+\\.adi"));
  EXPECT_THAT(summary, HasSubstr("4 duplicate records written to:\r\n" + again.DupesFile.toStdString()));
  QFile dupes(again.DupesFile);
  ASSERT_TRUE(dupes.open(QIODevice::ReadOnly));
  const QByteArray written = dupes.readAll();
  QFile original(source);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  for (const QByteArray& line : original.readAll().split('\n').mid(2)) {
    EXPECT_TRUE(line.isEmpty() || written.contains(line)) << line.toStdString();
  }
  // A second import in the same second gets a file of its own.
  const TImportRunResult third = Run(importADIF, source, options);
  EXPECT_NE(third.DupesFile, again.DupesFile);
  EXPECT_TRUE(QFileInfo::exists(again.DupesFile));
}

// What other programs' exports hold and a column cannot: an A_INDEX with
// decimals, a STATE beside a CNTY whose first part is no state, a repeated
// NOTES, user-defined fields. Each is kept, and the export writes it back
// with its definition.
TEST_F(ImportEnginesTest, ValuesOfOtherProgramsAreKeptAndWrittenBack)
{
  const TImportRunResult result = Run(importADIF, TestDataFile("adif/log4om_cut_values_kept.adi"));
  EXPECT_EQ(result.Counters.AddRecords, 4);
  EXPECT_EQ(result.Counters.BadRecords, 0);
  EXPECT_EQ(Column("Call"), QStringList({"KE8LVA", "KA5CRL", "AC4SH", "W9MXC"}));
  EXPECT_EQ(Column("Aindex"), QStringList({"250", "", "", ""}));
  EXPECT_EQ(Column("State"), QStringList({"OH", "VA", "GA", "IL"}));
  EXPECT_EQ(Column("County"), QStringList({"WAYNE", "Fairfax, City of", "COBB", "MADISON"}));
  EXPECT_EQ(Column("MyState"), QStringList({"WI", "WI", "WI", "WI"}));
  EXPECT_EQ(Column("MyCounty"), QStringList({"Pierce", "Pierce, County of", "Pierce", "Pierce"}));
  EXPECT_EQ(Column("Info").value(0), "POTA K-8269\r\nSecond line");

  const QString exported = FDir.path() + "/kept.adi";
  ASSERT_TRUE(ExportLogViewToADIF(*FModule, exported, QString(), false, adifExportFile));
  QFile file(exported);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string text = file.readAll().toStdString();
  EXPECT_THAT(text, HasSubstr("<ADIF_VER:5>3.1.6\r\n<USERDEF1:3:N>EPC\r\n<USERDEF2:19:E>SweaterSize,{S,M,L}\r\n<EOH>"));
  for (const char* field :
       {"<A_INDEX:5>250.5", "<NOTES:24>POTA K-8269\r\nSecond line", "<EPC:4>1234", "<SweaterSize:1>M", "<STATE:2>VA",
        "<CNTY:19>VA,Fairfax, City of", "<MY_CNTY:17>Pierce, County of", "<STATE:2>GA", "<CNTY:7>GA,COBB"}) {
    EXPECT_THAT(text, HasSubstr(field));
  }
  EXPECT_EQ(QString::fromStdString(text).count("USERDEF"), 2);
}

// A duplicate that brings a locator the logged QSO lacks gets its distance
// in the same merge, so an export after one import and after two are the
// same; the duplicate's own values (its TIME_OFF, reports, comment) are in
// the duplicates file.
TEST_F(ImportEnginesTest, AMergedLocatorGivesItsDistanceAtOnce)
{
  MyData.HomeCoordinate = {52.5, 13.4};
  const auto home = qScopeGuard([] { MyData.HomeCoordinate = {}; });
  const QString logged = WriteFile("logged.adi",
                                   "<EOH><CALL:5>K1ABC <QSO_DATE:8>20240315 <TIME_ON:4>1234 <BAND:3>20M "
                                   "<MODE:3>FT8 <RST_SENT:3>-12 <EOR>");
  ASSERT_EQ(Run(importADIF, logged).Counters.AddRecords, 1);
  TImportRunOptions options;
  options.Setup.DoubleCheck = true;
  options.Setup.AddInfoForDupeQSO = true;
  const QString jtdx = TestDataFile("adif/jtdx_layout_grid_merge.adi");
  const TImportRunResult merged = Run(importADIF, jtdx, options);
  EXPECT_EQ(merged.Counters.DupeRecords, 1);
  EXPECT_EQ(merged.Counters.AddRecords, 1);
  EXPECT_EQ(Column("WWLoc"), QStringList({"FN42", "PM95"}));
  const QStringList distances = Column("Distance");
  ASSERT_EQ(distances.size(), 2);
  EXPECT_NEAR(distances[0].toDouble(), GetDistanceFromLocator(QStringLiteral("FN42"), 0, 0, 52.5, 13.4), 0.5);
  EXPECT_EQ(Column("RSTS").value(0), "-12") << "the logged QSO's own values stand";
  QFile dupes(merged.DupesFile);
  ASSERT_TRUE(dupes.open(QIODevice::ReadOnly));
  EXPECT_THAT(dupes.readAll().toStdString(), HasSubstr("<call:5>K1ABC <gridsquare:4>FN42 <mode:3>FT8 <rst_sent:3>-10"));

  const auto records = [this] {
    QFile file(ExportActiveLog(*FModule, FDir.path()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    return text.mid(text.indexOf("<EOH>")).toStdString();
  };
  const std::string once = records();
  EXPECT_THAT(once, HasSubstr("<DISTANCE:"));
  EXPECT_EQ(Run(importADIF, jtdx, options).Counters.DupeRecords, 2);
  EXPECT_EQ(records(), once);
}

}  // namespace
