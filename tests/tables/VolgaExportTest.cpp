// The exports read back by tools that share no code with ours: xmllint
// (libxml2-utils), dbfread (python3-dbfread) and openpyxl (python3-openpyxl).

#include "tables/VolgaExp.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exports a nine-field table with three awkward records to XML, DBF and XLSX, then judges each
// file by what an outside program reads from it. The fixture builds the table and a temporary
// folder afresh for each test. A test exports into that folder, runs xmllint or a Python script on
// the result and compares the answer with literal text; the Python answers travel as JSON on
// standard output. Where a reader would hide a difference, as with XML entities or the header of
// an empty DBF, the raw bytes are checked too.
const QString KXmllint = QStringLiteral("/usr/bin/xmllint");
const QString KPython = QStringLiteral("/usr/bin/python3");

class VolgaExport : public ::testing::Test {
protected:
  void SetUp() override
  {
    Table.SetName("Export");
    // The order matters, because the tests address fields by position. 2nd has index 7, and its
    // leading digit makes it unfit as an XML attribute name.
    Table.SetFieldDefs({{"Call", vftSmallStr, 10},
                        {"Name", vftString, 40},
                        {"Small", vftSmallInt, 0},
                        {"N", vftInteger, 0},
                        {"F", vftDouble, 0},
                        {"D", vftDate, 0},
                        {"B", vftBoolean, 0},
                        {"2nd", vftSmallStr, 5},
                        {"Remark", vftMemo, 0}});
    Table.Open();
    // The values sit on edges the formats must bear: the smallest 16-bit and the largest 32-bit
    // integer, a leap day, outer blanks, and markup and quote characters.
    AddRecord("  DL1ABC ", "Tom & \"Jerry\" <x>", -32768, 2147483647, -1234567.8912, QDate(2024, 2, 29), true, "a'b");
    // The 1e15 decides the width of column F in the DBF, and the null QDate leaves D empty.
    AddRecord("W1AW", QStringLiteral(u"Ünïcödé Ж"), 0, -5, 1e15, QDate(), false, "");
    AddRecord("0123456789", "", 32767, 0, 0.5, QDate(1999, 12, 31), false, "x\ty");
    Table.First();
  }
  void AddRecord(const QString& Call, const QString& Name, int Small, int N, double F, const QDate& D, bool B,
                 const QString& Second)
  {
    Table.Append();
    Table.FieldByName("Call")->SetAsString(Call);
    Table.FieldByName("Name")->SetAsString(Name);
    Table.FieldByName("Small")->SetAsInteger(Small);
    Table.FieldByName("N")->SetAsInteger(N);
    Table.FieldByName("F")->SetAsFloat(F);
    Table.FieldByName("D")->SetValue(D);
    Table.FieldByName("B")->SetAsBoolean(B);
    Table.FieldByName("2nd")->SetAsString(Second);
    Table.FieldByName("Remark")->SetAsString("memo text");
    Table.Post();
  }
  // Runs a Python read-back script on File; its standard output as JSON.
  QJsonValue PythonJson(const QString& Module, const QString& Package, const QString& Script, const QString& File)
  {
    if (!HasPythonModule(Module)) {
      // ADD_FAILURE records the failure and carries on, since FAIL needs a function returning
      // void. The null value turns into an empty object in the callers, whose ASSERT on the number
      // of fields or rows then ends the test before anything is indexed.
      ADD_FAILURE() << "read-back needs the Debian package " << Package.toStdString() << " (" << Module.toStdString()
                    << " for /usr/bin/python3)";
      return QJsonValue();
    }
    const TToolRun Run = RunTool(KPython, {"-c", Script, File});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(Run.Out.toUtf8(), &Error);
    EXPECT_EQ(Error.error, QJsonParseError::NoError) << Run.Out.toStdString();
    // Output that is not JSON gives a null document, which leaves here as an empty object.
    return Doc.isArray() ? QJsonValue(Doc.array()) : QJsonValue(Doc.object());
  }
  QString Xpath(const QString& File, const QString& Expression)
  {
    // The expression yields the decoded value, so expected texts are written without XML entities.
    const TToolRun Run = RunTool(KXmllint, {"--xpath", Expression, File});
    // xmllint ends its answer with a line break.
    return Run.Out.endsWith(QLatin1Char('\n')) ? Run.Out.chopped(1) : Run.Out;
  }
  // Members are destroyed in reverse order, so the table goes first, then the folder with the
  // exported files in it.
  TCLocaleGuard Locale;
  QTemporaryDir Dir;
  TVolgaTable Table;
};

TEST_F(VolgaExport, XmlIsWellFormedUtf8WithEveryTextEscaped)
{
  if (!QFile::exists(KXmllint)) {
    FAIL() << "XML read-back needs the Debian package libxml2-utils (" << KXmllint.toStdString() << ")";
  }
  const QString File = Dir.filePath("out.xml");
  QList<int> Progress;
  // The callback refers to a local list, so no export may run on this table once the test body has
  // ended.
  Table.OnCallback = [&](TVolgaDataset*, int Percent) { Progress << Percent; };
  // Starting on the middle record makes the later check meaningful: an export that stopped at
  // either end would show.
  Table.SetRecNo(2);
  Table.ExportToXML(File);
  // There is one call per record, with the share done rounded to the nearest whole number: 1 of 3
  // gives 33 and 2 of 3 gives 67.
  EXPECT_EQ(Progress, (QList<int>{33, 67, 100}));
  EXPECT_EQ(Table.RecNo(), 2) << "the record number is restored";

  const TToolRun Check = RunTool(KXmllint, {"--noout", File});
  ASSERT_TRUE(Check.Started);
  EXPECT_EQ(Check.ExitCode, 0) << Check.Err.toStdString();
  // Matching on the local name works whatever namespace prefix the element carries, as xmllint
  // --xpath has no option for binding prefixes.
  const QString Row = "//*[local-name()='row']";
  EXPECT_EQ(Xpath(File, "string(" + Row + "[1]/@Name)"), "Tom & \"Jerry\" <x>");
  EXPECT_EQ(Xpath(File, "string(" + Row + "[2]/@Name)"), QStringLiteral(u"Ünïcödé Ж"));
  EXPECT_EQ(Xpath(File, "string(" + Row + "[3]/@c7)"), "x\ty") << "a name that is no XML name, tab kept";
  // XPath counts from 1, so [8] is the field with index 7. Its real name is kept in the second
  // name attribute, while the number attribute checked next counts from 0.
  EXPECT_EQ(Xpath(File, "string(//*[local-name()='AttributeType'][8]/@*[local-name()='name'][2])"), "2nd");
  EXPECT_EQ(Xpath(File, "string(//*[local-name()='AttributeType'][1]/@*[local-name()='number'])"), "0");
  EXPECT_EQ(Xpath(File, "count(" + Row + "[1]/@Remark)"), "0") << "memo fields are left out of rows";

  QFile Raw(File);
  ASSERT_TRUE(Raw.open(QIODevice::ReadOnly));
  // xmllint decodes entities before it answers, so the exact escapes, the encoding and the CRLF
  // line ends can only be seen in the raw bytes.
  const QByteArray Bytes = Raw.readAll();
  EXPECT_TRUE(Bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  EXPECT_TRUE(Bytes.contains("Name=\"Tom &amp; &quot;Jerry&quot; &lt;x&gt;\""));
  EXPECT_TRUE(Bytes.contains(QStringLiteral(u"Ünïcödé").toUtf8()));
  EXPECT_TRUE(Bytes.endsWith("</xml>\r\n"));
}

TEST_F(VolgaExport, EmptyDatasetGivesSchemaAndEmptyData)
{
  Table.EmptyTable();
  TVolgaXMLConverter Converter;
  Converter.SetDataset(&Table);
  Converter.XMLToFile(Dir.filePath("empty.xml"));
  const QStringList& Lines = Converter.XMLText();
  // Guards the indexing from the end of the list below.
  ASSERT_GE(Lines.size(), 3);
  EXPECT_EQ(Lines[Lines.size() - 3], "<rs:data>");
  EXPECT_EQ(Lines[Lines.size() - 2], "</rs:data>");
  EXPECT_TRUE(
      Lines.contains("<s:datatype dt:type=\"i2\" dt:maxLength=\"2\" rs:precision=\"5\" rs:fixedlength=\"true\"/>"));
  EXPECT_TRUE(Lines.contains("<s:datatype dt:type=\"string\" dt:maxLength=\"10\"/>"));

  Table.ExportToDBF(Dir.filePath("empty.dbf"), false);
  QFile Dbf(Dir.filePath("empty.dbf"));
  ASSERT_TRUE(Dbf.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Dbf.readAll();
  // A DBF header has 32 bytes, then 32 for each of the nine fields and a closing 0x0D. That byte
  // is therefore at offset 32 + 9 * 32 = 320, and the file must be at least 321 bytes long.
  ASSERT_GE(Bytes.size(), 32 + 9 * 32 + 1);
  EXPECT_EQ(Bytes[0], 3);
  // Bytes 4 to 7 of the header hold the record count.
  EXPECT_EQ(Bytes.mid(4, 4), QByteArray(4, '\0')) << "no records";
  EXPECT_EQ(Bytes[32 + 9 * 32], '\x0D');
}

TEST_F(VolgaExport, DbfReadBackByDbfread)
{
  const QString File = Dir.filePath("OUT.DBF");
  Table.ExportToDBF(File, true);
  // This call must leave no file and raise no error. The extension is accepted in either case:
  // OUT.DBF is read back here and empty.dbf in the test above.
  Table.ExportToDBF(Dir.filePath("out.txt"), true);
  EXPECT_FALSE(QFile::exists(Dir.filePath("out.txt"))) << "only a .DBF name is written";
  // Without ignore_missing_memofile, dbfread refuses a table with a memo field whose memo file is
  // absent. Each value passes through str(), so an empty date or memo arrives as the text None.
  const QString Script = QStringLiteral(
      "import json, sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='utf-8', ignore_missing_memofile=True)\n"
      "print(json.dumps({'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],\n"
      "  'records': [[str(v) for v in r.values()] for r in t]}))\n");
  const QJsonObject Result = PythonJson("dbfread", "python3-dbfread", Script, File).toObject();
  const QJsonArray Fields = Result["fields"].toArray();
  ASSERT_EQ(Fields.size(), 9);
  const auto FieldText = [&](int I) {
    QStringList Parts;
    for (const QJsonValue& V : Fields[I].toArray()) {
      // Name and type are JSON strings but length and decimals are numbers, for which
      // QJsonValue::toString() would give an empty text. QVariant converts both.
      Parts << V.toVariant().toString();
    }
    return Parts.join(' ');
  };
  EXPECT_EQ(FieldText(0), "CALL C 10 0");
  EXPECT_EQ(FieldText(2), "SMALL N 6 0") << "wide enough for -32768";
  EXPECT_EQ(FieldText(3), "N N 11 0");
  // 1000000000000000.0000 has 16 digits, a point and 4 decimals, which makes 21.
  EXPECT_EQ(FieldText(4), "F N 21 4") << "widened for 1e15";
  EXPECT_EQ(FieldText(5), "D D 8 0");
  EXPECT_EQ(FieldText(6), "B L 1 0");
  EXPECT_EQ(FieldText(7), "2ND C 5 0");
  EXPECT_EQ(FieldText(8), "REMARK M 10 0");
  const QJsonArray Records = Result["records"].toArray();
  ASSERT_EQ(Records.size(), 3);
  const auto RecordText = [&](int I) {
    QStringList Parts;
    for (const QJsonValue& V : Records[I].toArray()) {
      Parts << V.toString();
    }
    return Parts.join('|').toStdString();
  };
  // The blanks around DL1ABC are gone on this path, whereas the workbook test finds them kept.
  EXPECT_EQ(RecordText(0),
            std::string("DL1ABC|Tom & \"Jerry\" <x>|-32768|2147483647|-1234567.8912|2024-02-29|True|a'b|None"));
  EXPECT_EQ(RecordText(1), QStringLiteral(u"W1AW|Ünïcödé Ж|0|-5|1000000000000000.0|None|False||None").toStdString());
  EXPECT_EQ(RecordText(2), std::string("0123456789||32767|0|0.5|1999-12-31|False|x\ty|None"));
}

TEST_F(VolgaExport, SpreadsheetReadBackByOpenpyxl)
{
  const QString File = Dir.filePath("out.xlsx");
  QList<int> Progress;
  Table.OnCallback = [&](TVolgaDataset*, int Percent) { Progress << Percent; };
  // A hidden field must be missing from the workbook, so no column for Small is expected below.
  Table.FieldByName("Small")->SetVisible(false);
  Table.ExportToExcel(File);
  EXPECT_EQ(Progress, (QList<int>{10, 55, 70, 85, 95, 100}));
  const QString Script = QStringLiteral(
      "import json, sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "rows = [[None if c.value is None else str(c.value) for c in r] for r in ws.iter_rows()]\n"
      "print(json.dumps({'bold': ws['A1'].font.b, 'rows': rows}))\n");
  const QJsonObject Result = PythonJson("openpyxl", "python3-openpyxl", Script, File).toObject();
  EXPECT_TRUE(Result["bold"].toBool());
  const QJsonArray Rows = Result["rows"].toArray();
  // One heading row and three records.
  ASSERT_EQ(Rows.size(), 4);
  const auto RowText = [&](int I) {
    QStringList Parts;
    for (const QJsonValue& V : Rows[I].toArray()) {
      // A cell without a value shows as "-", which keeps it apart from a cell holding an empty
      // text.
      Parts << (V.isNull() ? QStringLiteral("-") : V.toString());
    }
    return Parts.join('|').toStdString();
  };
  // Besides the hidden Small, the memo field Remark has no column either.
  EXPECT_EQ(RowText(0), std::string("Call|Name|N|F|D|B|2nd"));
  EXPECT_EQ(RowText(1),
            std::string("  DL1ABC |Tom & \"Jerry\" <x>|2147483647|-1234567.8912|2024-02-29 00:00:00|True|a'b"));
  // Empty text and empty date both come back as cells without a value, and 1e15 as a whole number,
  // not as the float the DBF gives.
  EXPECT_EQ(RowText(2), QStringLiteral(u"W1AW|Ünïcödé Ж|-5|1000000000000000|-|False|-").toStdString());

  // A folder that does not exist: the workbook cannot be written.
  EXPECT_EQ(ErrorOf([&] { Table.ExportToExcel(Dir.filePath("missing/out.xlsx")); }),
            "Error when exporting data to Microsoft Excel");
}

}  // namespace
