// The import engines as the import window runs them, on real files and a
// real log: ADIF and a LoTW confirmation download, Cabrillo logs, text files
// by column template, .xlsx sheets written by two other programs; and the
// ADIF export of a choice of QSOs read back through the import.

#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "logstore/ADIFExport.h"
#include "logstore/ADIFReader.h"
#include "logstore/DataBaseModule.h"
#include "logstore/ImportEngines.h"
#include "logstore/LogRows.h"
#include "logstore/LogWriteQueue.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLoader.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gmock/gmock.h>
#include <xlsxwriter.h>

namespace {

using testing::HasSubstr;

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
    return RunImport(*FModule, File, Options, TImportRunHooks(), Map);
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

// Real Cabrillo logs: every QSO line becomes a QSO, header lines and the
// X-QSO line do not; PH is SSB, the transmitter number is ignored.
TEST_F(ImportEnginesTest, CabrilloLogsOfOtherPrograms)
{
  struct TCase {
    const char* File;
    int QSOs;
    const char* FirstCall;
    const char* FirstMode;
  };
  const TCase cases[] = {{"cabrillo/ftl_cqww.v3.cabrillo", 5, "K9QZO", "SSB"},
                         {"cabrillo/ftl_rdxc.v3.cabrillo", 3, nullptr, nullptr},
                         {"cabrillo/thxo_iaru.log", 1, "EI0HQ", "CW"}};
  for (const TCase& c : cases) {
    const QString table = QString::fromLatin1(c.File).section(u'/', 1).section(u'.', 0, 0);
    FModule->CreateTable(table);
    ASSERT_TRUE(FModule->SetLogName(table));
    const TImportRunResult result = Run(importCabrillo, TestDataFile(c.File));
    EXPECT_EQ(result.Counters.AddRecords, c.QSOs) << c.File;
    if (c.FirstCall != nullptr) {
      EXPECT_EQ(Column("Call").value(0), c.FirstCall) << c.File;
      EXPECT_EQ(Column("Mode").value(0), c.FirstMode) << c.File;
    }
  }
  EXPECT_EQ(Column("ContestNrReceive").value(0), "IRTS");
  EXPECT_EQ(Column("ContestNrSend").value(0), "28");
}

TEST_F(ImportEnginesTest, CabrilloLineFields)
{
  ASSERT_TRUE(ParseCabrilloLine("QSO: 14025 RY 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"));
  EXPECT_EQ(Slot("Freq"), "14.025");
  EXPECT_EQ(Slot("Mode"), "RTTY");
  EXPECT_EQ(Slot("DateQSO"), "20210305");
  EXPECT_EQ(Slot("TimeQSO"), "1432");
  EXPECT_EQ(Slot("Operator"), "DL1ABC");
  EXPECT_EQ(Slot("ContestNrReceive"), "123");
  EXPECT_FALSE(ParseCabrilloLine("QSO: 14O25 CW 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"));
  EXPECT_FALSE(ParseCabrilloLine("qso: 14025 CW 2021-03-05 1432 DL1ABC 599 001 K1XYZ 579 123"));
  EXPECT_FALSE(ParseCabrilloLine("CALLSIGN: DL1ABC"));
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
  FModule->LogConnection.Execute("UPDATE " + log + " SET Operator = CASE WHEN KeyField % 3 = 0 THEN 'K1O''X' "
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

// A QSO that another program sends while an import runs (here at the
// import's first abort poll, when the window lets events in) waits for the
// import's end: the import keeps every record of its file and the QSO is
// stored after it, each once.
TEST_F(ImportEnginesTest, QSOArrivingDuringAnImportIsStoredAfterItAndBothAreWhole)
{
  constexpr int Records = 20000;
  QByteArray text = "<EOH>\r\n";
  for (int i = 0; i < Records; ++i) {
    text += "<CALL:6>DL" + QByteArray::number(1000 + i % 9000) + "<QSO_DATE:8>" +
            QByteArray::number(20200101 + i / 9000) + "<TIME_ON:4>" +
            QByteArray::number(i % 24 * 100 + i % 60).rightJustified(4, '0') + "<BAND:3>20M<MODE:2>CW<EOR>\r\n";
  }
  const QString file = WriteFile("big.adi", text);
  const QByteArray intake = "<CALL:5>K1ABC<QSO_DATE:8>20240315<TIME_ON:4>1000<BAND:3>40M<MODE:3>FT8<EOR>";
  TIntakeResult written;
  int polls = 0;
  TImportRunHooks hooks;
  hooks.Aborted = [&] {
    if (++polls == 1) {
      RunLogWrite([&] { written = MergeIntakeADIF(*FModule, {intake}); });
      EXPECT_EQ(PendingLogWrites(), 1);
    }
    return false;
  };
  TImportRunOptions options;
  options.Type = importADIF;
  const TImportRunResult result = RunImport(*FModule, file, options, hooks);
  ASSERT_GE(polls, 1) << "the import ended before its first poll";
  EXPECT_EQ(result.Counters.ImportRecords, Records);
  EXPECT_EQ(result.Counters.BadRecords, 0);
  EXPECT_EQ(PendingLogWrites(), 0);
  EXPECT_EQ(written.Stored, 1);
  EXPECT_EQ(Column("Call").size(), Records + 1);
  EXPECT_EQ(Column("Call").count("K1ABC"), 1);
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

}  // namespace
