/*
 * Exercises the record store beneath the table classes directly: how a record's status moves
 * through insert, change, delete, commit and cancel, and how single field values compare and
 * print. The fixture fills a TVolgaCursor through raw record buffers, each taken with NewRecBuf,
 * filled field by field, handed to SaveRecord and released with ClearData. Tests then read results
 * back through the record pointers or as a list of calls. The last two tests need no stored
 * records and work on the buffers of a local cursor.
 */
#include "tables/VolgaCursor.h"
#include "tests/tables/TableTestSupport.h"

#include <gtest/gtest.h>

namespace {

class VolgaCursor : public testing::Test {
protected:
  void SetUp() override
  {
    FCursor.AddField("Id", vftAutoInc, 0);
    FCursor.AddField("Call", vftString, 40);
    FCursor.AddField("Ok", vftBoolean, 0);
  }

  // Passing nullptr as the record makes SaveRecord insert. The new record lands at the end, which
  // is why the last index gives the pointer to return.
  TVolgaRecord* Add(const char* Call, const char* Ok = "")
  {
    std::uint8_t* Buf = FCursor.NewRecBuf();
    SetFieldFromText(Buf + Field(1)->Offset, Call, *Field(1));
    SetFieldFromText(Buf + Field(2)->Offset, Ok, *Field(2));
    QString Msg;
    EXPECT_TRUE(FCursor.SaveRecord(Buf, nullptr, Msg));
    FCursor.ClearData(Buf);
    return FCursor.GetData(FCursor.RecordCount() - 1);
  }

  // The undo copy has to be taken before SaveRecord overwrites the values. Copying the record into
  // the fresh buffer first keeps Id and Ok as they were.
  void Change(TVolgaRecord* Rec, const char* Call)
  {
    FCursor.CreateUndoCopy(Rec);
    std::uint8_t* Buf = FCursor.NewRecBuf();
    FCursor.CopyRecordBuf(Rec->Data, Buf);
    SetFieldFromText(Buf + Field(1)->Offset, Call, *Field(1));
    QString Msg;
    EXPECT_TRUE(FCursor.SaveRecord(Buf, Rec, Msg));
    FCursor.ClearData(Buf);
  }

  const TVolgaField* Field(int I) const { return FCursor.GetFieldInfo(I); }

  QString CallOf(int Index) const
  {
    QString Text;
    FCursor.GetFieldText(Field(1), FCursor.GetData(Index), Text, false, false);
    return Text;
  }

  // Lists live records in storage order. Status is tested before CallOf because an absent record
  // still occupies an index but has no Data to read.
  QStringList Calls() const
  {
    QStringList List;
    for (int I = 0; I < FCursor.RecordCount(); ++I) {
      if (FCursor.GetData(I)->Status != vusAbsent && FCursor.GetData(I)->Status != vusDeleted) {
        List << CallOf(I);
      }
    }
    return List;
  }

  TVolgaCursor FCursor;
};

TEST_F(VolgaCursor, StatusesUndoCommitAndCancel)
{
  TVolgaRecord* Loaded = Add("DL1A");
  FCursor.CommitUpdates();
  EXPECT_EQ(Loaded->Status, vusUnmodified);
  Change(Loaded, "DL1B");
  // A second change must not replace the first undo copy: one UndoRecord goes from DL1C straight
  // back to DL1A, not to DL1B.
  Change(Loaded, "DL1C");
  EXPECT_EQ(Loaded->Status, vusModified);
  FCursor.UndoRecord(Loaded);
  EXPECT_EQ(CallOf(0), "DL1A");
  EXPECT_EQ(Loaded->Status, vusUnmodified);

  TVolgaRecord* Inserted = Add("UA9X");
  QString Msg;
  // Inserted was never committed, so deleting it leaves nothing to restore: it becomes vusAbsent
  // at once and loses its Data, and CancelUpdates does not bring it back.
  ASSERT_TRUE(FCursor.DeleteRecord(Inserted, Msg));
  EXPECT_EQ(Inserted->Status, vusAbsent);
  EXPECT_EQ(Inserted->Data, nullptr);
  EXPECT_FALSE(FCursor.DeleteRecord(Inserted, Msg));
  EXPECT_EQ(Msg, "Record has been deleted");
  TVolgaRecord Stranger;
  EXPECT_FALSE(FCursor.SaveRecord(Loaded->Data, &Stranger, Msg));
  EXPECT_EQ(Msg, "Record is not found");
  FCursor.CancelUpdates();
  EXPECT_EQ(Inserted->Status, vusAbsent);

  // A committed record is only marked vusDeleted. Cancel can still revive it, until a commit turns
  // the mark into vusAbsent.
  ASSERT_TRUE(FCursor.DeleteRecord(Loaded, Msg));
  EXPECT_EQ(Loaded->Status, vusDeleted);
  FCursor.CancelUpdates();
  EXPECT_EQ(Loaded->Status, vusUnmodified);
  ASSERT_TRUE(FCursor.DeleteRecord(Loaded, Msg));
  FCursor.CommitUpdates();
  EXPECT_EQ(Loaded->Status, vusAbsent);
  // Absent records are not written.
  EXPECT_EQ(FCursor.SaveToBytes().right(1), "\x14");
}

TEST_F(VolgaCursor, AutoIncrementAndSetLastAutoInc)
{
  Add("A");
  Add("B");
  EXPECT_EQ(FCursor.LastAutoInc(), 2);
  FCursor.SetLastAutoInc(100);
  TVolgaRecord* Next = Add("C");
  EXPECT_EQ(ReadSlot<std::int32_t>(Next->Data + Field(0)->Offset), 101);
  // The counter can be raised but not lowered; going back to 5 would hand out numbers already in
  // use.
  FCursor.SetLastAutoInc(5);
  EXPECT_EQ(FCursor.LastAutoInc(), 101);
}

TEST_F(VolgaCursor, SortPutsDeadRecordsLastAndHonoursCase)
{
  for (const char* Call : {"dl", "", "DL", "Ua", "da", "DLX"}) {
    Add(Call);
  }
  QString Msg;
  // Index 3 is "Ua". It is uncommitted, so it turns absent, and the sort must move it to index 5,
  // behind the five live records.
  FCursor.DeleteRecord(FCursor.GetData(3), Msg);
  FCursor.Sort("Call", false);
  EXPECT_EQ(Calls(), QStringList({"", "DL", "DLX", "da", "dl"}));
  EXPECT_EQ(FCursor.GetData(5)->Status, vusAbsent);
  // Blanks around a field name are ignored and the unknown name does no harm. Ignoring case, "da"
  // now precedes both spellings of "dl", whose mutual order is left unchecked.
  FCursor.Sort(" Call ;Nothing", true);
  const QStringList Sorted = Calls();
  EXPECT_EQ(Sorted.first(), "");
  EXPECT_EQ(Sorted[1], "da");
  EXPECT_EQ(Sorted.last(), "DLX");
}

TEST_F(VolgaCursor, DuplicateCheckSkipsTheRecordItselfAndDeadOnes)
{
  TVolgaRecord* A = Add("DL1A");
  Add("DL1B");
  // With no record to exclude, A's own data counts as a match. Excluding A leaves DL1B, which
  // differs, and an empty field list finds no duplicate.
  EXPECT_TRUE(FCursor.CheckDuplicate(A->Data, nullptr, "Call"));
  EXPECT_FALSE(FCursor.CheckDuplicate(A->Data, A, "Call"));
  EXPECT_FALSE(FCursor.CheckDuplicate(A->Data, A, ""));
}

TEST(VolgaFieldValues, CompareAndConvert)
{
  TVolgaCursor Cursor;
  const TVolgaField* Text = Cursor.AddField("T", vftString, 40);
  const TVolgaField* Flag = Cursor.AddField("B", vftBoolean, 0);
  const TVolgaField* Short = Cursor.AddField("S", vftSmallStr, 8);
  std::uint8_t* A = Cursor.NewRecBuf();
  std::uint8_t* B = Cursor.NewRecBuf();
  auto Compare = [&](const TVolgaField* Field, const char* X, const char* Y, bool IgnoreCase) {
    SetFieldFromText(A + Field->Offset, X, *Field);
    SetFieldFromText(B + Field->Offset, Y, *Field);
    return CompareFieldValues(A + Field->Offset, B + Field->Offset, *Field, IgnoreCase);
  };
  EXPECT_LT(Compare(Text, "abc", "abcd", false), 0);
  EXPECT_LT(Compare(Text, "", "a", false), 0);
  EXPECT_NE(Compare(Text, "Abc", "aBC", false), 0);
  EXPECT_EQ(Compare(Text, "Abc", "aBC", true), 0);
  // A true flag sorts before an empty one. Further down, "y" compares equal to empty, so unlike
  // "yes" it does not count as true.
  EXPECT_LT(Compare(Flag, "yes", "", false), 0);
  EXPECT_EQ(Compare(Flag, "YES", "t", false), 0);
  EXPECT_EQ(Compare(Flag, "1", "\xC4\xC0", false), 0);
  EXPECT_EQ(Compare(Flag, "y", "", false), 0);
  EXPECT_GT(Compare(Short, "b", "ab", false), 0);
  // Align changes the order of short strings: "b" now comes before "ab", as if padded on the left
  // to " b".
  Cursor.GetFieldInfo(2)->Align = 1;
  EXPECT_LT(Compare(Cursor.GetFieldInfo(2), "b", "ab", false), 0);
  Cursor.ClearData(A);
  Cursor.ClearData(B);
  EXPECT_EQ(VolgaTypeFromName("Int64"), int(vftLargeInt));
  EXPECT_EQ(VolgaTypeFromName("int64"), 0);
}

TEST(VolgaFieldValues, DisplayTexts)
{
  TCLocaleGuard Locale;
  TVolgaCursor Cursor;
  const TVolgaField* Number = Cursor.AddField("F", vftDouble, 0);
  const TVolgaField* Date = Cursor.AddField("D", vftDate, 0);
  const TVolgaField* Blob = Cursor.AddField("O", vftBlob, 0);
  std::uint8_t* Buf = Cursor.NewRecBuf();
  SetFieldFromText(Buf + Number->Offset, "2,1250000", *Number);
  EXPECT_EQ(GetSlotText(Buf + Number->Offset, *Number, false), "2.125");
  SetFieldFromText(Buf + Number->Offset, "1e-9", *Number);
  EXPECT_EQ(GetSlotText(Buf + Number->Offset, *Number, false), "0");
  SetFieldFromText(Buf + Date->Offset, "2024-03-01", *Date);
  // Dates are stored as a day count in which 0001-01-01 is day 1.
  EXPECT_EQ(ReadSlot<std::int32_t>(Buf + Date->Offset), 738946);
  EXPECT_EQ(GetSlotText(Buf + Date->Offset, *Date, true), "2024/03/01");
  // A numeric item counts days from 1899-12-30 instead, so 45352 is the same date; the .75, 18:00,
  // is dropped.
  SetFieldFromItem(Buf + Date->Offset, QVariant(45352.75), *Date);
  EXPECT_EQ(GetSlotText(Buf + Date->Offset, *Date, true), "2024/03/01");
  EXPECT_EQ(GetSlotText(Buf + Blob->Offset, *Blob, true), "Not Found");
  Cursor.ClearData(Buf);
}

}  // namespace
