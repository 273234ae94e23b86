#include "tables/QZTable.h"
#include "tables/TableErrors.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

// The multiplier table of the contest window: "Mult" then "Bands".
void MakeMultTable(TQZTable& Table)
{
  Table.Fields().AddField("Mult", vftString, 20);
  Table.Fields().AddField("Bands", vftInteger, 0);
}

void AddRow(TQZTable& Table, const QString& Mult, int Bands, TQZSortOptions Options = {})
{
  Table.Insert();
  Table.FieldByName("Mult")->SetAsString(Mult);
  Table.FieldByName("Bands")->SetAsInteger(Bands);
  Table.Post(Options);
}

QStringList Column(TQZTable& Table, const QString& Name)
{
  QStringList Values;
  for (Table.First(); !Table.Eof(); Table.Next()) {
    Values << Table.FieldByName(Name)->AsString();
  }
  return Values;
}

QByteArray ExampleImage()
{
  return TBytes()
      .I32(0x28)
      .I32(2)
      .I32(0x10)
      .Text(
          "Mult K\x12"
          "Bands i\x12\x14")
      .U8({2, 0})
      .Text("DL")
      .U8({2, 4})
      .Text("UA")
      .I32(5)
      .Get();
}

TEST(QZTable, FortyByteExampleIsWrittenAndReadByteForByte)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  AddRow(Table, "DL", 0);
  AddRow(Table, "UA", 5);
  const QByteArray Image = Table.SaveToBytes();
  ASSERT_EQ(Image.size(), 40);
  EXPECT_EQ(Image, ExampleImage());

  TQZTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromBytes(ExampleImage()));
  EXPECT_FALSE(Loaded.Active());
  Loaded.SetActive(true);
  ASSERT_EQ(Loaded.Fields().Count(), 2);
  EXPECT_EQ(Loaded.Fields().Fields(0)->DataType(), vftSmallStr);
  EXPECT_EQ(Loaded.Fields().Fields(0)->Size(), 20);
  EXPECT_EQ(Column(Loaded, "Mult"), QStringList({"DL", "UA"}));
  EXPECT_EQ(Column(Loaded, "Bands"), QStringList({"0", "5"}));
  EXPECT_EQ(Loaded.SaveToBytes(), ExampleImage());
}

TEST(QZTable, EmptyTableIsHeaderAndDescriptionOnly)
{
  TQZTable Table;
  MakeMultTable(Table);
  const QByteArray Image = Table.SaveToBytes();
  EXPECT_EQ(Image, TBytes()
                       .I32(28)
                       .I32(0)
                       .I32(16)
                       .Text("Mult K\x12"
                             "Bands i\x12\x14")
                       .Get());
  TQZTable NoFields;
  EXPECT_EQ(NoFields.SaveToBytes(), TBytes().I32(13).I32(0).I32(1).U8({0x14}).Get());
  TQZTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromBytes(Image));
  EXPECT_EQ(Loaded.Fields().Count(), 2);
  EXPECT_EQ(Loaded.RecordCount(), 0);
}

// Every kind once: the description letter, the map byte and the value bytes,
// written, read back and written again unchanged.
TEST(QZTable, GoldenImageOfEveryFieldKind)
{
  TCLocaleGuard Locale;
  TQZTable Table;
  struct TKind {
    const char* Name;
    TQZFieldType Type;
    int Size;
    const char* Value;
  };
  const TKind Kinds[] = {{"a", vftSmallInt, 0, "-2"},  {"b", vftInteger, 0, "70000"}, {"c", vftLargeInt, 0, "-5"},
                         {"d", vftBoolean, 0, "True"}, {"f", vftDouble, 0, "1.5"},    {"g", vftCurrency, 0, "2.25"},
                         {"h", vftDate, 0, "738000"},  {"j", vftTime, 0, "1000"},     {"k", vftDateTime, 0, "45000.5"},
                         {"m", vftAutoInc, 0, "7"},    {"n", vftString, 35, "abc"},   {"o", vftString, 36, "long"},
                         {"p", vftBlob, 0, "B"},       {"q", vftMemo, 0, "memo"},     {"r", vftFmtMemo, 0, "R"},
                         {"s", vftGraphic, 0, "G"},    {"u", vftUnknown, 3, ""}};
  for (const TKind& Kind : Kinds) {
    Table.Fields().AddField(Kind.Name, Kind.Type, std::uint16_t(Kind.Size));
  }
  Table.SetActive(true);
  Table.Insert();
  for (const TKind& Kind : Kinds) {
    Table.FieldByName(Kind.Name)->SetAsString(Kind.Value);
  }
  Table.Post();
  const QByteArray Description =
      "a l\x12"
      "b i\x12"
      "c e\x12"
      "d b\x12"
      "f f\x12"
      "g c\x12"
      "h d\x12"
      "j v\x12"
      "k t\x12"
      "m a\x12"
      "n Z\x12"
      "o s36\x12"
      "p o\x12"
      "q m\x12"
      "r r\x12"
      "s g\x12"
      "u s3\x12\x14";
  TBytes Record;
  Record.U8({2, 4, 8, 2, 8, 8, 4, 4, 8, 4, 3, 4, 4, 4, 4, 4, 0});
  Record.I16(-2).I32(70000).I64(-5).U8({0xFF, 0xFF}).F64(1.5).F64(2.25).I32(738000).I32(1000).F64(45000.5).I32(7);
  Record.Text("abc").I32(4).Text("long").I32(1).Text("B").I32(4).Text("memo").I32(1).Text("R").I32(1).Text("G");
  const QByteArray Expected = TBytes()
                                  .I32(12 + Description.size() + Record.Size())
                                  .I32(1)
                                  .I32(Description.size())
                                  .Raw(Description)
                                  .Raw(Record.Get())
                                  .Get();
  ASSERT_EQ(Table.SaveToBytes().toHex(' '), Expected.toHex(' '));

  TQZTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromBytes(Expected));
  Loaded.SetActive(true);
  for (const TKind& Kind : Kinds) {
    EXPECT_EQ(Loaded.FieldByName(Kind.Name)->AsString(), Kind.Value) << Kind.Name;
  }
  // The unknown kind is described as "s3", which reads back as an inline text.
  EXPECT_EQ(Loaded.FieldByName("u")->DataType(), vftSmallStr);
  EXPECT_EQ(Loaded.SaveToBytes().right(Record.Size()), Record.Get());
}

TEST(QZTable, EmptyValuesTakeOneMapByteAndReadBackEmpty)
{
  TQZTable Table;
  Table.Fields().AddField("n", vftInteger, 0);
  Table.Fields().AddField("b", vftBoolean, 0);
  Table.Fields().AddField("t", vftString, 50);
  Table.SetActive(true);
  Table.Insert();
  Table.FieldByName("b")->SetAsBoolean(false);
  Table.Post();
  const QByteArray Image = Table.SaveToBytes();
  EXPECT_EQ(Image.right(3), QByteArray(3, '\0'));
  TQZTable Loaded;
  Loaded.LoadFromBytes(Image);
  Loaded.SetActive(true);
  EXPECT_EQ(Loaded.FieldByName("n")->AsString(), "0");
  EXPECT_EQ(Loaded.FieldByName("b")->AsString(), "False");
  EXPECT_EQ(Loaded.FieldByName("t")->AsString(), "");
}

TEST(QZTable, TextsAreCutToTheFieldSizeAtACharacterBoundary)
{
  TQZTable Table;
  Table.Fields().AddField("s", vftString, 4);
  Table.Fields().AddField("l", vftString, 40);
  Table.SetActive(true);
  Table.Insert();
  Table.FieldByName("s")->SetAsString("ABCDEFG");
  Table.FieldByName("l")->SetAsString(QString(39, 'x') + QStringLiteral(u"ä"));
  Table.Post();
  EXPECT_EQ(Table.FieldByName("s")->AsString(), "ABCD");
  EXPECT_EQ(Table.FieldByName("l")->AsString(), QString(39, 'x'));
}

TEST(QZTable, RemoveHandsAFieldBackAndAddTakesItOverAgain)
{
  TQZTable table;
  MakeMultTable(table);
  TQZFields& fields = table.Fields();
  TQZField* bands = fields.FieldByName("Bands");
  std::unique_ptr<TQZField> removed = fields.Remove(bands);
  ASSERT_EQ(removed.get(), bands);
  EXPECT_EQ(fields.Count(), 1);
  EXPECT_EQ(fields.IndexOf(bands), -1);
  EXPECT_EQ(fields.Remove(bands), nullptr);
  EXPECT_EQ(fields.Add(std::move(removed)), bands);
  EXPECT_EQ(fields.IndexOf(bands), 1);
  EXPECT_EQ(table.RecSize(), bands->Offset() + bands->DataSize());
}

TEST(QZTable, CursorMovesAndStopsAtTheEnds)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  EXPECT_TRUE(Table.Bof());
  EXPECT_TRUE(Table.Eof());
  EXPECT_EQ(Table.RecNo(), 0);
  for (const char* Mult : {"A", "B", "C", "D"}) {
    AddRow(Table, Mult, 1);
  }
  Table.Last();
  Table.Next();
  EXPECT_TRUE(Table.Eof());
  EXPECT_EQ(Table.RecNo(), 4);
  Table.First();
  Table.Prior();
  EXPECT_TRUE(Table.Bof());
  EXPECT_EQ(Table.RecNo(), 1);
  Table.GotoRec(1);
  EXPECT_EQ(Table.MoveBy(5), 2);
  EXPECT_EQ(Table.MoveBy(-10), -3);
  EXPECT_FALSE(Table.GotoRec(4));
  Table.GotoRec(3);
  Table.Delete();
  EXPECT_EQ(Table.RecNo(), 3);
  EXPECT_EQ(Column(Table, "Mult"), QStringList({"A", "B", "C"}));
}

TEST(QZTable, FindUsesTheKeyAndStaysWhenNothingMatches)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  for (const char* Mult : {"UA", "DL", "G", "DL"}) {
    AddRow(Table, Mult, 1);
  }
  ASSERT_TRUE(Table.Find("Mult", {QString("DL")}, true));
  EXPECT_EQ(Table.RecNo(), 2);
  EXPECT_TRUE(Table.Find("Mult", {QString("DL")}, false));
  EXPECT_EQ(Table.RecNo(), 2);
  Table.Next();
  EXPECT_TRUE(Table.Find("Mult", {QString("DL")}, false));
  EXPECT_EQ(Table.RecNo(), 4);
  EXPECT_FALSE(Table.Find("Mult", {QString("VK")}, true));
  EXPECT_EQ(Table.RecNo(), 4);
  EXPECT_TRUE(Table.Find("Bands; Mult", {1}, true));
  EXPECT_EQ(Table.RecNo(), 1);
  EXPECT_TRUE(Table.FindTab("Mult;Bands", "G\t1", true));
  EXPECT_EQ(Table.RecNo(), 3);
  try {
    Table.Find("Mult", {QString("DL"), 1}, true);
    FAIL() << "more values than key fields";
  } catch (const EQZTableError& E) {
    EXPECT_EQ(E.Kind(), EQZTableError::qeIndex);
  }
  EXPECT_THROW(Table.Find("Nothing", {1}, true), EVolgaError);
}

TEST(QZTable, InsertInOrderKeepsTheSortAndPlacesBeforeEqualKeys)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  AddRow(Table, "G", 1);
  AddRow(Table, "DL", 2);
  Table.Sort("Mult", false);
  AddRow(Table, "UA", 3, vsoInsertInOrder);
  AddRow(Table, "DL", 4, vsoInsertInOrder);
  EXPECT_TRUE(Table.Sorted());
  EXPECT_EQ(Table.FieldByName("Bands")->AsInteger(), 4);
  EXPECT_EQ(Column(Table, "Mult"), QStringList({"DL", "DL", "G", "UA"}));
  EXPECT_EQ(Column(Table, "Bands"), QStringList({"4", "2", "1", "3"}));
  ASSERT_TRUE(Table.Find("Mult", {QString("G")}, true));
  EXPECT_EQ(Table.RecNo(), 3);
  AddRow(Table, "AA", 5);
  EXPECT_FALSE(Table.Sorted());
  ASSERT_TRUE(Table.Find("Mult", {QString("AA")}, true));
  EXPECT_EQ(Table.RecNo(), 5);
}

struct TSortCase {
  const char* Name;
  TQZSortOptions Options;
  QStringList Expected;
};

// ctest and gtest show the case by its name, not as raw bytes.
void PrintTo(const TSortCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class QZTableSort : public testing::TestWithParam<TSortCase> {};

TEST_P(QZTableSort, OrdersByOptions)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  for (const char* Mult : {"b", "A", "", "a", "B"}) {
    AddRow(Table, Mult, 0);
  }
  Table.Sort("Mult", GetParam().Options.testFlag(vsoCaseInsensitive));
  Table.SetSortOptions(GetParam().Options);
  QStringList Values = Column(Table, "Mult");
  if (GetParam().Options.testFlag(vsoCaseInsensitive)) {
    // Equal values under case folding may come in any order.
    for (QString& Value : Values) {
      Value = Value.toLower();
    }
  }
  EXPECT_EQ(Values, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Options, QZTableSort,
                         testing::Values(TSortCase{"Ordinal", {}, {"", "A", "B", "a", "b"}},
                                         TSortCase{"Descending", vsoDescendSort, {"b", "a", "B", "A", ""}},
                                         TSortCase{"CaseInsensitive", vsoCaseInsensitive, {"", "a", "a", "b", "b"}},
                                         TSortCase{"CaseInsensitiveDescending",
                                                   vsoCaseInsensitive | vsoDescendSort,
                                                   {"b", "b", "a", "a", ""}}),
                         [](const testing::TestParamInfo<TSortCase>& Info) { return std::string(Info.param.Name); });

TEST(QZTable, BooleanSortsTrueFirst)
{
  TQZTable Table;
  Table.Fields().AddField("b", vftBoolean, 0);
  Table.SetActive(true);
  for (bool Value : {false, true, false}) {
    Table.Insert();
    Table.FieldByName("b")->SetAsBoolean(Value);
    Table.Post();
  }
  Table.Sort("b", false);
  EXPECT_EQ(Column(Table, "b"), QStringList({"True", "False", "False"}));
}

TEST(QZTable, FindAtBeginListsEveryPrefixMatch)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  for (const char* Mult : {"DL1", "UA", "DL2", "XDL"}) {
    AddRow(Table, Mult, 0);
  }
  QStringList Found;
  ASSERT_TRUE(Table.FindAtBegin("Mult", {QString("DL")}, Found, true));
  EXPECT_EQ(Found, QStringList({"DL1", "DL2"}));
  Table.Sort("Mult", false);
  ASSERT_TRUE(Table.FindAtBegin("Mult", {QString("DL")}, Found, true));
  EXPECT_EQ(Found, QStringList({"DL1", "DL2"}));
  EXPECT_FALSE(Table.FindAtBegin("Bands", {1}, Found, true));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not compate at begin not srting types!"));
}

TEST(QZTable, MisuseIsReportedAndChangesNothing)
{
  TQZTable Table;
  MakeMultTable(Table);
  EXPECT_TRUE(Table.Bof());
  EXPECT_TRUE(Table.Eof());
  EXPECT_FALSE(Table.Find("Mult", {QString("DL")}, true));
  EXPECT_EQ(Table.FieldByName("Mult")->AsString(), "");
  Table.SetActive(true);
  EXPECT_EQ(Table.Fields().AddField("More", vftInteger, 0), nullptr);
  Table.FieldByName("Mult")->SetAsString("DL");
  AddRow(Table, "DL", 1);
  Table.Edit();
  EXPECT_THROW(Table.FieldByName("Bands")->SetAsString("x1"), EQZTableError);
  EXPECT_EQ(Table.FieldByName("Bands")->AsInteger(), 1);
  const std::string Text = TestMessages().AllText().toStdString();
  for (const char* Message : {"Can not read Bof on close Table!", "Can not read Eof on close Table!",
                              "QZTable: Can not work with not Active table",
                              "Can not add field when QZTable is active!", "DataBase not in Edit or Insert mode!"}) {
    EXPECT_THAT(Text, HasSubstr(Message));
  }
  for (const TRecordedMessage& Message : TestMessages().Messages()) {
    EXPECT_EQ(Message.Caption, "Error!");
  }
  EXPECT_THROW(Table.Fields().Fields(9), EQZTableError);
}

TEST(QZTable, InsertIntoAnEmptyTableReadsEmptyUntilPosted)
{
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  Table.Insert();
  Table.FieldByName("Mult")->SetAsString("DL");
  EXPECT_EQ(Table.FieldByName("Mult")->AsString(), "");
  Table.Post();
  EXPECT_EQ(Table.FieldByName("Mult")->AsString(), "DL");
}

TEST(QZTable, NameWithBlankReadsBackAsItsFirstWordWithAnotherKind)
{
  TQZTable Table;
  Table.Fields().AddField("My Field", vftInteger, 0);
  TQZTable Loaded;
  ASSERT_TRUE(Loaded.LoadFromBytes(Table.SaveToBytes()));
  EXPECT_EQ(Loaded.Fields().Fields(0)->FieldName(), "My");
  EXPECT_EQ(Loaded.Fields().Fields(0)->DataType(), vftSmallStr);
}

struct TReadErrorCase {
  const char* Name;
  QByteArray Image;
  const char* Message;
};

// ctest and gtest show the case by its name, not as raw bytes.
void PrintTo(const TReadErrorCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class QZTableReadError : public testing::TestWithParam<TReadErrorCase> {};

TEST_P(QZTableReadError, RaisesItsTextAndKeepsEarlierRecords)
{
  TQZTable Table;
  try {
    Table.LoadFromBytes(GetParam().Image);
    FAIL() << "no error";
  } catch (const EQZTableError& E) {
    EXPECT_EQ(E.Kind(), EQZTableError::qeRead);
    EXPECT_EQ(E.Text(), GetParam().Message);
  }
  EXPECT_FALSE(Table.Active());
}

const QByteArray KMultHeader = TBytes()
                                   .I32(0)
                                   .I32(2)
                                   .I32(16)
                                   .Text(
                                       "Mult K\x12"
                                       "Bands i\x12\x14")
                                   .Get();

INSTANTIATE_TEST_SUITE_P(
    Images, QZTableReadError,
    testing::Values(
        TReadErrorCase{"MapByteTooLarge", TBytes().Raw(KMultHeader).U8({21, 0}).Get(), "Error field length!"},
        TReadErrorCase{"FixedMapByteTooLarge", TBytes().Raw(KMultHeader).U8({0, 8}).Get(), "Error field length!"},
        TReadErrorCase{"LengthWordTooLarge",
                       TBytes().I32(0).I32(1).I32(6).Text("T s99\x12").U8({4}).I32(0x40000000).Get(),
                       "Field T too large!"},
        TReadErrorCase{"NegativeLengthWord", TBytes().I32(0).I32(1).I32(6).Text("T s99\x12").U8({4}).I32(-1).Get(),
                       "Field T too large!"},
        TReadErrorCase{"LengthBeyondImage",
                       TBytes().I32(0).I32(1).I32(6).Text("T s99\x12").U8({4}).I32(1000).Text("abc").Get(),
                       "Stream read error"},
        TReadErrorCase{"Truncated", ExampleImage().left(37), "Stream read error"},
        TReadErrorCase{"ShortHeader", ExampleImage().left(7), "Stream read error"},
        TReadErrorCase{"DescriptionBeyondImage", TBytes().I32(0).I32(0).I32(500).Text("A i").Get(),
                       "Stream read error"},
        TReadErrorCase{"UnknownKindLetter", TBytes().I32(0).I32(0).I32(5).Text("A x\x12\x14").Get(),
                       "Stream read error"},
        TReadErrorCase{"EntryWithoutKind", TBytes().I32(0).I32(0).I32(3).Text("A\x12\x14").Get(), "Stream read error"}),
    [](const testing::TestParamInfo<TReadErrorCase>& Info) { return std::string(Info.param.Name); });

TEST(QZTable, ErrorInSecondRecordKeepsTheFirst)
{
  TQZTable Table;
  QByteArray Image = ExampleImage();
  Image[32] = 9;  // the second record's text length
  EXPECT_THROW(Table.LoadFromBytes(Image), EQZTableError);
  EXPECT_EQ(Table.RecordCount(), 1);
}

TEST(QZTable, FilesAreWrittenWholeAndMissingFilesLeaveTheTable)
{
  QTemporaryDir Folder;
  const QString Name = Folder.filePath("Mult.qzd");
  TQZTable Table;
  MakeMultTable(Table);
  Table.SetActive(true);
  AddRow(Table, "UA", 5);
  AddRow(Table, "DL", 0);
  ASSERT_TRUE(Table.SaveToFile(Name, savSortOnIndex, "Mult", false));
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  EXPECT_EQ(File.readAll(), ExampleImage());
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList({"Mult.qzd"}));

  TQZTable Loaded;
  EXPECT_TRUE(Loaded.LoadFromFile(Name));
  EXPECT_EQ(Loaded.RecordCount(), 2);
  EXPECT_FALSE(Loaded.LoadFromFile(Folder.filePath("Missing.qzd")));
  EXPECT_EQ(Loaded.RecordCount(), 2);
}

TEST(QZTable, StreamStartingInsideALargerStream)
{
  QByteArray Data = "prefix" + ExampleImage() + "tail";
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::ReadOnly);
  Buffer.seek(6);
  TQZTable Table;
  ASSERT_TRUE(Table.LoadFromStream(Buffer));
  EXPECT_EQ(Table.RecordCount(), 2);
  EXPECT_EQ(Buffer.pos(), 46);
}

}  // namespace
