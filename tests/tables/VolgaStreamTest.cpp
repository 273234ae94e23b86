/*
 * Pins down the byte format of saved tables and how TVolgaCursor reads it back. Expected images
 * are put together by hand with TBytes and compared with SaveToBytes, and damaged images must make
 * LoadFromBytes fail with an exact message. A plain image is a header, a text layout of the
 * fields, the records and an optional block of notes; with a password the body is enciphered
 * behind a check block. Further tests cover backup files, progress calls and reading the layout
 * alone.
 */
#include "tables/Sapphire.h"
#include "tables/TableErrors.h"
#include "tables/VolgaCursor.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

namespace {

// Takes one text per field in field order and turns each into the binary form of its slot; an
// empty text leaves the field empty. A failed save ends only this helper, since ASSERT returns
// from the function it stands in.
void AddRecord(TVolgaCursor& Cursor, std::initializer_list<const char*> Texts)
{
  std::uint8_t* Buf = Cursor.NewRecBuf();
  int I = 0;
  for (const char* Text : Texts) {
    const TVolgaField* Field = Cursor.GetFieldInfo(I++);
    SetFieldFromText(Buf + Field->Offset, Text, *Field);
  }
  QString Msg;
  ASSERT_TRUE(Cursor.SaveRecord(Buf, nullptr, Msg));
  Cursor.ClearData(Buf);
}

QString Text(const TVolgaCursor& Cursor, int Record, int Field)
{
  QString Value;
  Cursor.GetFieldText(Cursor.GetFieldInfo(Field), Cursor.GetData(Record), Value, true, false);
  return Value;
}

// Builds the 17 bytes in front of a plain image's layout, and the layout itself. The total length
// is left at 0, which loading accepts, so the hand-made images need not work it out.
QByteArray PlainHeader(int Count, int Fields, const QByteArray& Layout)
{
  return TBytes().I32(0).U8({'S'}).I32(Count).I32(Fields).I32(Layout.size()).Raw(Layout).Get();
}

TEST(VolgaStream, EmptyPlainTableIsHeaderAndLayout)
{
  TVolgaCursor Cursor;
  Cursor.AddField("N", vftInteger, 0);
  Cursor.AddField("Call", vftString, 20);
  // Each entry is origin, point, name, blank and type, closed by 0x12; a 0x14 ends the whole
  // layout.
  const QByteArray Layout = "XXX.N i\x12XXX.Call s20\x12\x14";
  const QByteArray Expected =
      TBytes().I32(17 + Layout.size()).U8({'S'}).I32(0).I32(2).I32(Layout.size()).Raw(Layout).Get();
  EXPECT_EQ(Cursor.SaveToBytes(), Expected);
  TVolgaCursor Loaded;
  QString Msg;
  ASSERT_TRUE(Loaded.LoadFromBytes(Expected, Msg)) << Msg.toStdString();
  EXPECT_EQ(Loaded.FieldCount(), 2);
  EXPECT_EQ(Loaded.GetFieldInfo(1)->DataType, vftString);
  EXPECT_EQ(Loaded.GetFieldInfo(1)->Size, 20);
}

// Every kind once, written, read back and written again unchanged.
TEST(VolgaStream, GoldenStreamOfEveryFieldKind)
{
  TCLocaleGuard Locale;
  TVolgaCursor Cursor;
  const struct {
    const char* Name;
    TVolgaFieldType Type;
    int Size;
  } Fields[] = {{"a", vftSmallInt, 0}, {"b", vftInteger, 0},  {"c", vftLargeInt, 0},  {"d", vftBoolean, 0},
                {"f", vftDouble, 0},   {"g", vftCurrency, 0}, {"h", vftDate, 0},      {"j", vftTime, 0},
                {"k", vftDateTime, 0}, {"m", vftAutoInc, 0},  {"n", vftSmallStr, 10}, {"o", vftString, 50},
                {"p", vftBlob, 0},     {"q", vftMemo, 0},     {"r", vftFmtMemo, 0},   {"s", vftGraphic, 0}};
  for (const auto& Field : Fields) {
    Cursor.AddField(Field.Name, Field.Type, Field.Size);
  }
  // The default value and the description follow the type in the layout, set off by tildes:
  // i~5~count.
  Cursor.GetFieldInfo(1)->DefValue = "5";
  Cursor.GetFieldInfo(1)->Description = "count";
  std::uint8_t* Buf = Cursor.NewRecBuf();
  // Slots are found by the field's offset, so all fields must have been added before the buffer is
  // made.
  auto Slot = [&](int I) { return Buf + Cursor.GetFieldInfo(I)->Offset; };
  WriteSlot<std::int16_t>(Slot(0), -2);
  WriteSlot<std::int32_t>(Slot(1), 70000);
  WriteSlot<std::int64_t>(Slot(2), -5);
  // True is stored as -1 in 16 bits, which gives the two bytes FF FF in the stream.
  WriteSlot<std::int16_t>(Slot(3), -1);
  WriteSlot<double>(Slot(4), 1.5);
  WriteSlot<double>(Slot(5), 2.25);
  WriteSlot<std::int32_t>(Slot(6), 738000);
  WriteSlot<std::int32_t>(Slot(7), 1000);
  // A date is a count of days and a time a count of milliseconds; together they are days times
  // 86400000 plus milliseconds.
  WriteSlot<double>(Slot(8), 738000.0 * 86400000.0 + 1000);
  std::memcpy(Slot(10), "abc", 3);
  SetSlotText(Slot(11), "long text", 9);
  SetSlotBlob(Slot(12), "\x01\x00\x02", 3);
  SetSlotBlob(Slot(13), "memo", 4);
  QString Msg;
  ASSERT_TRUE(Cursor.SaveRecord(Buf, nullptr, Msg));
  Cursor.ClearData(Buf);
  // Slot 9 was not filled above. SaveRecord gave the auto-increment field its first number.
  EXPECT_EQ(ReadSlot<std::int32_t>(Cursor.GetData(0)->Data + Cursor.GetFieldInfo(9)->Offset), 1);

  const QByteArray Layout =
      "XXX.a l\x12XXX.b i~5~count\x12XXX.c e\x12XXX.d b\x12XXX.f f\x12XXX.g c\x12"
      "XXX.h d\x12XXX.j v\x12XXX.k t\x12XXX.m a\x12XXX.n A\x12XXX.o s50\x12XXX.p o\x12"
      "XXX.q m\x12XXX.r r\x12XXX.s g\x12\x14";
  TBytes Record;
  // A record starts with one length byte per field, and 0 means empty with no data to follow. A
  // short string gives its real length, 3 for "abc". Long strings and blobs give 4, the size of
  // the 32-bit length standing before their bytes.
  Record.U8({2, 4, 8, 2, 8, 8, 4, 4, 8, 4, 3, 4, 4, 4, 0, 0});
  // The values follow without gaps in field order: 16 length bytes, 55 bytes of fixed values and
  // the short string, and 28 for the long string and the two blobs, 99 in all.
  Record.I16(-2).I32(70000).I64(-5).U8({0xFF, 0xFF}).F64(1.5).F64(2.25).I32(738000).I32(1000);
  Record.F64(738000.0 * 86400000.0 + 1000).I32(1).Text("abc").I32(9).Text("long text");
  Record.I32(3).U8({1, 0, 2}).I32(4).Text("memo");
  const QByteArray Expected = TBytes()
                                  .I32(17 + Layout.size() + Record.Size())
                                  .U8({'S'})
                                  .I32(1)
                                  .I32(16)
                                  .I32(Layout.size())
                                  .Raw(Layout)
                                  .Raw(Record.Get())
                                  .Get();
  // Compared as spaced hex so that a difference can be found by eye.
  ASSERT_EQ(Cursor.SaveToBytes().toHex(' '), Expected.toHex(' '));
  EXPECT_EQ(Cursor.GetData(0)->Size, Record.Size());

  TVolgaCursor Loaded;
  ASSERT_TRUE(Loaded.LoadFromBytes(Expected, Msg)) << Msg.toStdString();
  EXPECT_EQ(Loaded.GetFieldInfo(1)->DefValue, "5");
  EXPECT_EQ(Loaded.GetFieldInfo(1)->Description, "count");
  EXPECT_EQ(Loaded.GetFieldInfo(0)->Align, 1);
  EXPECT_EQ(Loaded.GetFieldInfo(3)->Align, 0);
  // Neither header nor layout carries the counter, so it is recovered from the loaded record.
  EXPECT_EQ(Loaded.LastAutoInc(), 1);
  EXPECT_EQ(Text(Loaded, 0, 11), "long text");
  EXPECT_EQ(Text(Loaded, 0, 3), "Yes");
  EXPECT_EQ(Text(Loaded, 0, 4), "1.5");
  EXPECT_EQ(Loaded.SaveToBytes(), Expected);
}

TEST(VolgaStream, LayoutDetails)
{
  TVolgaCursor Cursor;
  Cursor.AddField("My Call", vftSmallStr, 35);
  Cursor.AddField("S", vftSmallStr, 10);
  const QByteArray Image = Cursor.SaveToBytes();
  // The size of a short string is one character: a digit below 10 and then letters, so 10 is A and
  // 35 is Z. The blank in the name becomes an underscore, because a blank separates name and type.
  EXPECT_TRUE(Image.contains("XXX.My_Call Z\x12XXX.S A\x12\x14"));
  TVolgaCursor Loaded;
  QString Msg;
  ASSERT_TRUE(Loaded.LoadFromBytes(Image, Msg));
  EXPECT_EQ(Loaded.GetFieldInfo(0)->Name, "My_Call");

  // A C++ hex escape runs on over following hex digits, so the text after \x12 must not start with
  // one. N is not a hex digit.
  const QByteArray Layout = "T.Bare s\x12NoDot 5\x12\x14";
  ASSERT_TRUE(Loaded.LoadFromBytes(PlainHeader(0, 2, Layout), Msg)) << Msg.toStdString();
  // A string type without a size gets 100, and an entry without a point gets the origin XXX.
  // Loading also replaces the fields the cursor already had.
  EXPECT_EQ(Loaded.GetFieldInfo(0)->Size, 100);
  EXPECT_EQ(Loaded.GetFieldInfo(0)->Origin, "T");
  EXPECT_EQ(Loaded.GetFieldInfo(1)->Origin, "XXX");
  EXPECT_EQ(Loaded.GetFieldInfo(1)->Name, "NoDot");
  EXPECT_EQ(Loaded.GetFieldInfo(1)->Size, 5);
}

TEST(VolgaStream, AllEmptyRecordIsFieldCountZeroBytes)
{
  TVolgaCursor Cursor;
  Cursor.AddField("A", vftInteger, 0);
  Cursor.AddField("B", vftString, 40);
  Cursor.AddField("C", vftBoolean, 0);
  AddRecord(Cursor, {"", "", ""});
  // The three zero bytes are the length bytes of the three fields, right after the 0x14 that ends
  // the layout. The explicit size keeps QByteArray from stopping at the first zero.
  EXPECT_TRUE(Cursor.SaveToBytes().endsWith(QByteArray("\x14\0\0\0", 4)));
}

TEST(VolgaStream, NotesAreKeptAndEmptyNotesWriteNoBlock)
{
  TVolgaCursor Cursor;
  Cursor.AddField("A", vftInteger, 0);
  const QByteArray Bare = Cursor.SaveToBytes();
  Cursor.SetNotes("");
  EXPECT_EQ(Cursor.SaveToBytes(), Bare);
  Cursor.SetNotes("note text");
  const QByteArray Image = Cursor.SaveToBytes();
  // The notes block is a star, a 16-bit length and the text, after the records.
  EXPECT_TRUE(Image.endsWith(TBytes().U8({'*'}).I16(9).Text("note text").Get()));
  TVolgaCursor Loaded;
  QString Msg;
  ASSERT_TRUE(Loaded.LoadFromBytes(Image, Msg));
  EXPECT_EQ(Loaded.Notes(), "note text");
}

TEST(VolgaStream, DeclaredCountAboveTheRecordsFailsUnlessPartial)
{
  // The header announces three records but only one follows: a length byte 4 and the value 7.
  const QByteArray Image = TBytes().Raw(PlainHeader(3, 1, "XXX.A i\x12\x14")).U8({4}).I32(7).Get();
  TVolgaCursor Cursor;
  QString Msg;
  EXPECT_FALSE(Cursor.LoadFromBytes(Image, Msg));
  EXPECT_EQ(Msg, "Number of records read (1) does not match declared record count (3)");
  // A failed load leaves the cursor without fields, not half filled.
  EXPECT_EQ(Cursor.FieldCount(), 0);

  Cursor.SetPartialOpen(true);
  EXPECT_TRUE(Cursor.LoadFromBytes(Image, Msg));
  EXPECT_EQ(Cursor.RecordCount(), 1);
  // A partial load succeeds and still reports the shortfall in Msg, so callers must not take a
  // filled Msg for a failure.
  EXPECT_FALSE(Msg.isEmpty());

  TVolgaCursor Filtered;
  // With a filter set, the same shortfall is no error even without partial opening. The condition
  // reads the value at the start of the record data, where the only field lies.
  Filtered.SetFilterClause(
      [](TVolgaCursor*, TVolgaRecord* Rec, bool& Accept) { Accept = ReadSlot<std::int32_t>(Rec->Data) != 7; });
  EXPECT_TRUE(Filtered.LoadFromBytes(Image, Msg));
  EXPECT_EQ(Filtered.RecordCount(), 0);
}

// One damaged image and the message it must cause. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct TStreamErrorCase {
  const char* Name;
  QByteArray Image;
  QString Message;
};

// ctest and gtest show the case by its name, not as raw bytes.
void PrintTo(const TStreamErrorCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class VolgaStreamError : public testing::TestWithParam<TStreamErrorCase> {};

TEST_P(VolgaStreamError, FailsWithItsTextAndAnEmptyCursor)
{
  TVolgaCursor Cursor;
  QString Msg;
  EXPECT_FALSE(Cursor.LoadFromBytes(GetParam().Image, Msg));
  EXPECT_EQ(Msg, GetParam().Message);
  EXPECT_EQ(Cursor.FieldCount(), 0);
  EXPECT_EQ(Cursor.RecordCount(), 0);
}

// One integer, one string and one memo field, enough to reach the three kinds of wrong length
// reported below.
const QByteArray KLayout3 = "XXX.I i\x12XXX.S s20\x12XXX.M m\x12\x14";

// An image of kind E carries a message in place of a table: UTF-16 text closed by a 16-bit zero,
// which becomes the load error.
QByteArray ErrorStream()
{
  const QString Text = "table is busy";
  return TBytes()
      .I32(0)
      .U8({'E'})
      .Raw(QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2))
      .I16(0)
      .Get();
}

// Record numbers in the messages count from 1. In StringTooLong the first record is three zero
// bytes, so the bad length 9000 is met in record 2. An integer field may have length 4 or 0, hence
// the complaint about 8. TruncatedRecord promises 200 bytes and has two, so the record is not
// counted and the message speaks of 0 read. LayoutBeyondStream announces 50 bytes of layout but
// has only 7.
INSTANTIATE_TEST_SUITE_P(
    Streams, VolgaStreamError,
    testing::Values(
        TStreamErrorCase{"UnknownKind", TBytes().I32(0).U8({'Q'}).Get(), "Buffer structure corruption!"},
        TStreamErrorCase{"ShortHeader", TBytes().I32(0).U8({'S'}).I32(0).Get(), "Buffer structure corruption!"},
        TStreamErrorCase{"LayoutTooLong", TBytes().I32(0).U8({'S'}).I32(0).I32(1).I32(100000).Get(),
                         "Buffer structure corruption!"},
        TStreamErrorCase{"LayoutBeyondStream", TBytes().I32(0).U8({'S'}).I32(0).I32(1).I32(50).Text("XXX.A i").Get(),
                         "Buffer structure corruption!"},
        TStreamErrorCase{"SizeNotANumber", PlainHeader(0, 1, "XXX.A s1x\x12\x14"), "Buffer structure corruption!"},
        TStreamErrorCase{"FewerEntries", PlainHeader(0, 2, "XXX.A i\x12\x14"),
                         "Error in buffer structure (field description section)"},
        TStreamErrorCase{"EmptyEntry", PlainHeader(0, 1, "\x12\x14"),
                         "Error in buffer structure (field description section)"},
        TStreamErrorCase{"UnknownTypeLetter", PlainHeader(0, 1, "XXX.A x\x12\x14"),
                         "Error in buffer structure (field description section)"},
        TStreamErrorCase{"WrongLengthByte", TBytes().Raw(PlainHeader(1, 3, KLayout3)).U8({8, 0, 0}).Get(),
                         "Field 'I' has wrong length 8 in record 1"},
        TStreamErrorCase{"StringTooLong",
                         TBytes().Raw(PlainHeader(2, 3, KLayout3)).U8({0, 0, 0, 0, 4, 0}).I32(9000).Get(),
                         "String field 'S' has wrong length 9000 in record 2"},
        TStreamErrorCase{"BlobTooLong", TBytes().Raw(PlainHeader(1, 3, KLayout3)).U8({0, 0, 4}).I32(-3).Get(),
                         "BLOB field 'M' has wrong length -3 in record 1"},
        TStreamErrorCase{"TruncatedRecord",
                         TBytes().Raw(PlainHeader(1, 3, KLayout3)).U8({0, 4, 0}).I32(200).Text("ab").Get(),
                         "Number of records read (0) does not match declared record count (1)"},
        TStreamErrorCase{"ErrorStream", ErrorStream(), "table is busy"},
        TStreamErrorCase{"ProtectedWithoutPassword", TBytes().I32(0).U8({'P'}).Raw(QByteArray(40, 'x')).Get(),
                         "Invalid password. Table cannot be open"}),
    [](const testing::TestParamInfo<TStreamErrorCase>& Info) { return std::string(Info.param.Name); });

TEST(VolgaStream, ProtectedTableRoundTripAndWrongPassword)
{
  TVolgaCursor Cursor;
  Cursor.AddField("Call", vftString, 20);
  Cursor.SetNotes("secret notes");
  AddRecord(Cursor, {"DL1ABC"});
  Cursor.SetPassword("pa55");
  const QByteArray First = Cursor.SaveToBytes();
  const QByteArray Second = Cursor.SaveToBytes();
  EXPECT_EQ(First[4], 'P');
  EXPECT_FALSE(First.contains("DL1ABC"));
  EXPECT_FALSE(First.contains("secret"));
  // Two saves of the same table differ in both the 40-byte check block and the end of the body, so
  // protected images cannot be compared byte for byte.
  EXPECT_NE(First.mid(5, 40), Second.mid(5, 40));
  EXPECT_NE(First.right(10), Second.right(10));

  for (const QByteArray& Image : {First, Second}) {
    TVolgaCursor Loaded;
    Loaded.SetPassword("pa55");
    QString Msg;
    ASSERT_TRUE(Loaded.LoadFromBytes(Image, Msg)) << Msg.toStdString();
    EXPECT_TRUE(Loaded.Ciphered());
    EXPECT_EQ(Loaded.Notes(), "secret notes");
    EXPECT_EQ(Text(Loaded, 0, 0), "DL1ABC");
  }
  TVolgaCursor Wrong;
  Wrong.SetPassword("other");
  Wrong.AddField("Kept", vftInteger, 0);
  QString Msg;
  EXPECT_FALSE(Wrong.LoadFromBytes(First, Msg));
  EXPECT_EQ(Msg, "Invalid password. Table cannot be open");

  // The session's resolver is asked when one is installed.
  TVolgaCursor Asked;
  // The resolver gets the check block, tries its candidates and hands back the deciphered block in
  // Plain. It must set the password on the cursor and return true; returning false means no
  // candidate fitted.
  Asked.SetOnPassword([](TVolgaCursor& Target, const QByteArray& Block, QByteArray& Plain) {
    TSapphire Cipher;
    for (const QString Candidate : {"x", "pa55"}) {
      if (TryCheckBlock(Cipher, Candidate, Block, Plain)) {
        Target.SetPassword(Candidate);
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(Asked.LoadFromBytes(First, Msg));
  EXPECT_EQ(Asked.Password(), "pa55");
}

TEST(VolgaStream, CheckBlockAndCipher)
{
  TSapphire Cipher;
  const QByteArray Guid = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  // The block is 40 bytes: the 38 characters of the GUID enciphered with the key, then their
  // CRC-16 with the low byte first. The two CRC bytes are not enciphered, so they can be compared
  // directly.
  const QByteArray Block = MakeCheckBlock(Cipher, "key", Guid);
  ASSERT_EQ(Block.size(), 40);
  const std::uint16_t Crc = Crc16Modbus(Guid.constData(), 38);
  EXPECT_EQ(std::uint8_t(Block[38]), Crc & 0xFF);
  EXPECT_EQ(std::uint8_t(Block[39]), Crc >> 8);
  // 0x4B37 is the well-known check value of CRC-16/MODBUS for this text.
  EXPECT_EQ(Crc16Modbus("123456789", 9), 0x4B37);
  QByteArray Plain;
  EXPECT_TRUE(TryCheckBlock(Cipher, "key", Block, Plain));
  EXPECT_EQ(Plain.left(38), Guid);
  // Keys are case-sensitive.
  EXPECT_FALSE(TryCheckBlock(Cipher, "Key", Block, Plain));

  QByteArray Data = "some bytes of a table body";
  Cipher.SetKey("k");
  Cipher.EncryptBuf(Data.data(), Data.size());
  EXPECT_NE(Data, "some bytes of a table body");
  // The cipher state moves on with every byte, so the key must be set again before deciphering.
  // Within one run the data may be split: 4 bytes and then the remaining 22 give the same as one
  // call.
  Cipher.SetKey("k");
  Cipher.DecryptBuf(Data.data(), 4);
  Cipher.DecryptBuf(Data.data() + 4, Data.size() - 4);
  EXPECT_EQ(Data, "some bytes of a table body");
}

TEST(VolgaStream, SaveToFileKeepsABackupAndWritesWhole)
{
  QTemporaryDir Folder;
  const QString Name = Folder.filePath("TelnetServers.qz");
  TVolgaCursor Cursor;
  Cursor.AddField("Host", vftString, 40);
  AddRecord(Cursor, {"b.example"});
  ASSERT_TRUE(Cursor.SaveToFile(Name, savAutoBackup, false, ""));
  // Nothing existed to back up on the first save. The backup takes the table's name with the
  // extension ~d.
  EXPECT_FALSE(QFile::exists(Folder.filePath("TelnetServers.~d")));
  const QByteArray FirstImage = Cursor.SaveToBytes();
  AddRecord(Cursor, {"a.example"});
  ASSERT_TRUE(Cursor.SaveToFile(Name, savAutoBackup | savSortOnIndex, false, "Host"));
  QFile Backup(Folder.filePath("TelnetServers.~d"));
  ASSERT_TRUE(Backup.open(QIODevice::ReadOnly));
  // The backup is the file as it was before the second save, byte for byte.
  EXPECT_EQ(Backup.readAll(), FirstImage);
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  TVolgaCursor Loaded;
  QString Msg;
  ASSERT_TRUE(Loaded.LoadFromBytes(File.readAll(), Msg));
  // a.example was added last but comes first, because the save sorted on Host.
  EXPECT_EQ(Text(Loaded, 0, 0), "a.example");
  // Only the table and its backup remain, with no working file left behind.
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files).size(), 2);
}

TEST(VolgaStream, ProgressIsReportedWhenItChanges)
{
  TVolgaCursor Cursor;
  Cursor.AddField("A", vftInteger, 0);
  for (int I = 0; I < 4; ++I) {
    AddRecord(Cursor, {"1"});
  }
  std::vector<int> Seen;
  Cursor.SetOnCallback([&](int Percent) { Seen.push_back(Percent); });
  Cursor.SaveToBytes();
  // Four records make steps of 25, so each of them changes the percentage and is reported once.
  EXPECT_EQ(Seen, std::vector<int>({25, 50, 75, 100}));
}

}  // namespace

namespace {

TEST(VolgaStream, FieldInfoOnlyReadsTheLayout)
{
  TVolgaCursor Source;
  Source.AddField("A", vftInteger, 0);
  AddRecord(Source, {"3"});
  QByteArray Image = Source.SaveToBytes();
  // QBuffer works on Image directly and does not copy it, so Image must outlive the buffer.
  QBuffer Buffer(&Image);
  Buffer.open(QIODevice::ReadOnly);
  TVolgaCursor Cursor;
  QString Msg;
  ASSERT_TRUE(Cursor.LoadFieldInfo(Buffer, Msg));
  EXPECT_EQ(Cursor.FieldCount(), 1);
  EXPECT_EQ(Cursor.RecordCount(), 0);
  // The device is back at its start, so a full load can follow from the same buffer.
  EXPECT_EQ(Buffer.pos(), 0);
}

}  // namespace
