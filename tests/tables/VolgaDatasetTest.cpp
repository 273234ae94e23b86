/*
 * Drives a whole table the way an application does, through edit, insert, post, cancel and delete,
 * and checks state, events, pending-change count and visible rows after each path. Every test
 * starts from the same three committed rows with the first one current, so expected lists and
 * counts can be written as constants. Later tests cover errors, defaults, sorting, filtering,
 * bookmarks, cached updates and a round trip through a file. Rows are compared as a
 * comma-separated list of calls in view order, which shows content and order at once.
 */
#include "tables/VolgaDataset.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records the dataset's events as short names.
struct TEventLog {
  QStringList Names;
  // Each handler captures this log's address, so the log must stay in place while the dataset can
  // still fire events. Attaching after the rows are added keeps their events out of the log.
  void Attach(TVolgaDataset& D)
  {
    auto Note = [this](const char* Name) { return [this, Name](TVolgaDataset*) { Names << Name; }; };
    D.BeforeEdit = Note("BeforeEdit");
    D.AfterEdit = Note("AfterEdit");
    D.BeforeInsert = Note("BeforeInsert");
    D.AfterInsert = Note("AfterInsert");
    D.OnNewRecord = Note("NewRecord");
    D.BeforePost = Note("BeforePost");
    D.AfterPost = Note("AfterPost");
    D.BeforeCancel = Note("BeforeCancel");
    D.AfterCancel = Note("AfterCancel");
    D.BeforeDelete = Note("BeforeDelete");
    D.AfterDelete = Note("AfterDelete");
    D.OnNeedToSaveChange = Note("NeedToSave");
  }
  QString Text() const { return Names.join(QLatin1Char(' ')); }
};

class VolgaDataset : public ::testing::Test {
protected:
  // The N values 3, 1, 2 differ from the row order, so sorting by N visibly rearranges the view.
  // The commit makes these rows the baseline: NeedToSaveCount starts at 0, and cancel or revert
  // returns to these values.
  void SetUp() override
  {
    Table = MakeLogTable();
    AddRow(*Table, "DL1ABC", 3, "Hans");
    AddRow(*Table, "ea2x", 1, "Pepe");
    AddRow(*Table, "K1ZZ", 2, "Bob");
    Table->CommitUpdates();
    Table->First();
  }
  // Declared before Table, so the locale is set before the table is built and restored after it is
  // destroyed.
  TCLocaleGuard Locale;
  std::unique_ptr<TVolgaTable> Table;
};

// Each case runs its steps on a fresh table and compares the full event sequence, so a missing,
// extra or reordered event fails. NeedToSave fires when an edit or insert begins, not at Post, and
// the pending count is already 1 by then. Cancel fires it a second time as the count falls back to
// 0.
TEST_F(VolgaDataset, StateMachineAndEvents)
{
  struct TCase {
    const char* Name;
    std::function<void(TVolgaTable&)> Steps;
    TDataSetState State;
    const char* Events;
    int Pending;
    const char* Calls;
  };
  const std::vector<TCase> Cases = {
      {"edit", [](TVolgaTable& T) { T.Edit(); }, dsEdit, "BeforeEdit NeedToSave AfterEdit", 1, "DL1ABC,ea2x,K1ZZ"},
      {"edit post",
       [](TVolgaTable& T) {
         T.Edit();
         T.FieldByName("Call")->SetAsString("DL9X");
         T.Post();
       },
       dsBrowse, "BeforeEdit NeedToSave AfterEdit BeforePost AfterPost", 1, "DL9X,ea2x,K1ZZ"},
      {"edit cancel",
       [](TVolgaTable& T) {
         T.Edit();
         T.FieldByName("Call")->SetAsString("DL9X");
         T.Cancel();
       },
       dsBrowse, "BeforeEdit NeedToSave AfterEdit BeforeCancel NeedToSave AfterCancel", 0, "DL1ABC,ea2x,K1ZZ"},
      {"insert", [](TVolgaTable& T) { T.Insert(); }, dsInsert, "BeforeInsert NeedToSave NewRecord AfterInsert", 1,
       "DL1ABC,ea2x,K1ZZ"},
      {"insert post",
       [](TVolgaTable& T) {
         T.Append();
         T.FieldByName("Call")->SetAsString("W1AW");
         T.Post();
       },
       dsBrowse, "BeforeInsert NeedToSave NewRecord AfterInsert BeforePost AfterPost", 1, "DL1ABC,ea2x,K1ZZ,W1AW"},
      {"insert cancel",
       [](TVolgaTable& T) {
         T.Append();
         T.Cancel();
       },
       dsBrowse, "BeforeInsert NeedToSave NewRecord AfterInsert BeforeCancel NeedToSave AfterCancel", 0,
       "DL1ABC,ea2x,K1ZZ"},
      {"delete", [](TVolgaTable& T) { T.Delete(); }, dsBrowse, "BeforeDelete NeedToSave AfterDelete", 1, "ea2x,K1ZZ"},
      {"edit then navigate posts",
       [](TVolgaTable& T) {
         // Moving away from a record being edited posts it implicitly: the events are the same as
         // for an explicit Post.
         T.Edit();
         T.FieldByName("N")->SetAsInteger(7);
         T.Next();
       },
       dsBrowse, "BeforeEdit NeedToSave AfterEdit BeforePost AfterPost", 1, "DL1ABC,ea2x,K1ZZ"},
  };
  TEventLog Log;
  for (const TCase& Case : Cases) {
    // Called by hand to replace Table, since the framework runs SetUp just once per test and the
    // previous case has altered the rows.
    SetUp();
    Log.Names.clear();
    Log.Attach(*Table);
    Case.Steps(*Table);
    EXPECT_EQ(Table->State(), Case.State) << Case.Name;
    EXPECT_EQ(Log.Text(), QString(Case.Events)) << Case.Name;
    EXPECT_EQ(Table->NeedToSaveCount(), Case.Pending) << Case.Name;
    EXPECT_EQ(ViewCalls(*Table), QString(Case.Calls)) << Case.Name;
  }
}

TEST_F(VolgaDataset, DeleteMovesToNextAndReportsPosition)
{
  // Deleting row 2 (ea2x) lets K1ZZ move up into its place, so RecNo stays 2. The next delete
  // removes the last row and leaves DL1ABC current for the third.
  Table->SetRecNo(2);
  Table->Delete();
  EXPECT_EQ(Table->RecNo(), 2);
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "K1ZZ");
  Table->Delete();
  Table->Delete();
  EXPECT_TRUE(Table->IsEmpty());
  EXPECT_EQ(ErrorOf([&] { Table->Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST_F(VolgaDataset, ErrorsLeaveTheDatasetAsItWas)
{
  EXPECT_EQ(ErrorOf([&] { Table->FieldByName("Call")->SetAsString("X"); }), "Table is not in edit or insert mode");
  Table->FieldByName("Name")->SetReadOnly(true);
  Table->Edit();
  EXPECT_EQ(ErrorOf([&] { Table->FieldByName("Name")->SetAsString("X"); }), "Field 'Name' is read only!");
  Table->Cancel();

  Table->SetUniqueFieldNames("Call");
  // Uniqueness is enforced in Post once both the field names and this switch are set.
  Table->SetCheckKeyViolation(true);
  Table->Append();
  Table->FieldByName("Call")->SetAsString("K1ZZ");
  EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Error saving new record: Key violation");
  // A failed Post keeps the dataset in insert mode with the values entered, so the caller can
  // correct them or must Cancel, as here, before going on.
  EXPECT_EQ(Table->State(), dsInsert);
  Table->Cancel();
  Table->Edit();
  Table->FieldByName("Call")->SetAsString("ea2x");
  EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Error saving record: Key violation");
  Table->Cancel();
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,ea2x,K1ZZ");
  EXPECT_EQ(Table->NeedToSaveCount(), 0);

  // This flag blocks edit and delete of the current record, whereas SetReadOnly below applies to
  // the table and also refuses new records. A refused operation must leave the state at dsBrowse
  // and add nothing to the pending count.
  Table->SetRecReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { Table->Edit(); }), "Read-only record cannot be changed");
  EXPECT_EQ(ErrorOf([&] { Table->Delete(); }), "Read-only record cannot be deleted");
  Table->SetRecReadOnly(false);
  Table->SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { Table->Append(); }), "You have read only access, you can not add records!");
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->NeedToSaveCount(), 0);
}

// Cancel returns to the committed values, not to the last Post, so the posted "ONE" is lost along
// with "TWO".
TEST_F(VolgaDataset, CancelOfSecondEditRestoresBeforeFirst)
{
  Table->Edit();
  Table->FieldByName("Call")->SetAsString("ONE");
  Table->Post();
  Table->Edit();
  Table->FieldByName("Call")->SetAsString("TWO");
  Table->Cancel();
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "DL1ABC");
  EXPECT_EQ(Table->UpdateStatus(), vusUnmodified);
}

TEST_F(VolgaDataset, NullsDefaultsAndAutoIncrement)
{
  EXPECT_TRUE(Table->FieldByName("D")->IsNull());
  EXPECT_FALSE(Table->FieldByName("N")->IsNull());
  EXPECT_TRUE(Table->FieldByName("D")->AsString().isEmpty());
  Table->SetRecNo(2);
  EXPECT_EQ(Table->FieldByName("Id")->AsInteger(), 2);

  // Defaults are filled in when the insert starts, so they can be read before Post. TODAY and
  // UNICOD are evaluated at that moment, while "1.5" is a plain text converted to the field's
  // type.
  Table->FieldByName("D")->SetDefaultExpression("TODAY");
  Table->FieldByName("Name")->SetDefaultExpression("UNICOD");
  Table->SetDefaultValue("F", "1.5");
  Table->Append();
  EXPECT_EQ(Table->FieldByName("D")->Value().toDate(), QDate::currentDate());
  const QString Code = Table->FieldByName("Name")->AsString();
  EXPECT_EQ(Code.size(), 8);
  EXPECT_TRUE(QRegularExpression("^[0-9A-Za-z]{8}$").match(Code).hasMatch()) << Code.toStdString();
  EXPECT_DOUBLE_EQ(Table->FieldByName("F")->AsFloat(), 1.5);
  Table->Cancel();
  // Two calls in direct succession must differ, so the code cannot depend on a coarse clock alone.
  EXPECT_NE(MakeUniqueCode(), MakeUniqueCode());

  // Emptying is no pending change; numbering starts again at 1.
  const int Pending = Table->NeedToSaveCount();
  Table->EmptyTable();
  EXPECT_EQ(Table->NeedToSaveCount(), Pending);
  AddRow(*Table, "AA1A", 1);
  EXPECT_EQ(Table->FieldByName("Id")->AsInteger(), 1);
}

TEST_F(VolgaDataset, SortOptionsAndInsertInOrder)
{
  // Case-sensitive order puts capitals before small letters, hence ea2x last. Ignoring case moves
  // it between D and K.
  Table->SetIndexFieldNames("Call");
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,K1ZZ,ea2x");
  Table->SetSortOptions(vsoCaseInsensitive);
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,ea2x,K1ZZ");
  // Each call replaces the whole option set and sorts again at once. Case sensitivity is therefore
  // back, and the result is the exact reverse of the first list.
  Table->SetSortOptions(vsoDescendSort);
  EXPECT_EQ(ViewCalls(*Table), "ea2x,K1ZZ,DL1ABC");
  Table->SetSortOptions({});
  // Without vsoInsertInOrder an appended record stays at the end until the
  // view is rebuilt.
  AddRow(*Table, "AA1A", 9);
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,K1ZZ,ea2x,AA1A");
  Table->SortRecords(false);
  EXPECT_EQ(ViewCalls(*Table), "AA1A,DL1ABC,K1ZZ,ea2x");
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "AA1A");
  Table->SetSortOptions(vsoInsertInOrder);
  // With the option set, the new row goes directly to its sorted place between DL1ABC and K1ZZ,
  // and the current position follows it there.
  AddRow(*Table, "F5XX", 4);
  EXPECT_EQ(ViewCalls(*Table), "AA1A,DL1ABC,F5XX,K1ZZ,ea2x");
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "F5XX");
  // Changing a key field marks the view unsorted.
  EXPECT_TRUE(Table->IsSorted());
  Table->Edit();
  Table->FieldByName("Call")->SetAsString("ZZ9Z");
  Table->Post();
  EXPECT_FALSE(Table->IsSorted());
}

TEST_F(VolgaDataset, FilterTextAndFilterEvent)
{
  // Setting the text only prepares the filter; rows are hidden once Filtered is on. N >= 2 then
  // drops ea2x, whose N is 1.
  Table->SetFilter("N >= 2");
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,ea2x,K1ZZ") << "not filtered until Filtered";
  Table->SetFiltered(true);
  EXPECT_EQ(ViewCalls(*Table), "DL1ABC,K1ZZ");
  EXPECT_EQ(Table->RecNo(), 1);
  // The handler works in addition to the filter text: the text leaves N values 3 and 2, and the
  // handler rejects 3. Assigning it does not refresh the view, so SortRecords is called to rebuild
  // it.
  Table->OnFilterRecord = [](TVolgaDataset* D, bool& Accept) { Accept = D->FieldByName("N")->AsInteger() != 3; };
  Table->SortRecords(true);
  EXPECT_EQ(ViewCalls(*Table), "K1ZZ");
  // Sums cover visible rows only: 2 here, and 3 + 1 + 2 = 6 once the filter is off. A text field
  // adds up to 0 instead of raising an error.
  EXPECT_DOUBLE_EQ(Table->GetSum("N"), 2.0);
  Table->OnFilterRecord = nullptr;
  // A filter text that fails to parse, or names an unknown field, is rejected as a whole and the
  // previous one stays in force.
  EXPECT_EQ(ErrorOf([&] { Table->SetFilter("N = 'open"); }), "Unmatched quote");
  EXPECT_EQ(ErrorOf([&] { Table->SetFilter("Nope = 1"); }), "Field Nope is not found");
  EXPECT_EQ(Table->Filter(), "N >= 2");
  Table->SetFiltered(false);
  EXPECT_DOUBLE_EQ(Table->GetSum("N"), 6.0);
  EXPECT_DOUBLE_EQ(Table->GetSum("Call"), 0.0);
}

TEST_F(VolgaDataset, BookmarksDuplicatesAndCachedUpdates)
{
  Table->SetRecNo(3);
  const TBookmark Mark = Table->GetBookmark();
  // Sorting by N moves K1ZZ from row 3 to row 2. The bookmark must still find it, so it identifies
  // the record and not a row number.
  Table->SetIndexFieldNames("N");
  EXPECT_TRUE(Table->BookmarkValid(Mark));
  Table->First();
  Table->GotoBookmark(Mark);
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "K1ZZ");
  // A null bookmark sorts before a real one, and two null ones are equal.
  EXPECT_EQ(Table->CompareBookmarks(nullptr, Mark), -1);
  EXPECT_EQ(Table->CompareBookmarks(nullptr, nullptr), 0);

  Table->Edit();
  Table->FieldByName("Call")->SetAsString("DL1ABC");
  EXPECT_TRUE(Table->CheckDuplicate("Call"));
  EXPECT_TRUE(Table->IsChanged("Call"));
  EXPECT_FALSE(Table->IsChanged("N"));
  Table->Post();
  Table->Delete();
  EXPECT_EQ(Table->RecordCount(), 2);
  // One cancel reverts both the posted rename and the delete: the row is back with its committed
  // call K1ZZ, in its place by N.
  Table->CancelUpdates();
  EXPECT_EQ(Table->NeedToSaveCount(), 0);
  EXPECT_EQ(ViewCalls(*Table), "ea2x,K1ZZ,DL1ABC");

  AddRow(*Table, "W1AW", 5);
  Table->First();
  Table->Delete();
  // The commit makes the new row and the delete of ea2x final, so the cancel after it finds
  // nothing to take back.
  Table->CommitUpdates();
  EXPECT_EQ(ViewCalls(*Table), "K1ZZ,DL1ABC,W1AW");
  Table->CancelUpdates();
  EXPECT_EQ(ViewCalls(*Table), "K1ZZ,DL1ABC,W1AW");
}

TEST_F(VolgaDataset, RevertRecordAndCopyRecord)
{
  Table->Edit();
  Table->FieldByName("N")->SetAsInteger(99);
  Table->Post();
  // Works on a change that was already posted, returning N from 99 to 3 and taking the record off
  // the pending count.
  Table->RevertRecord();
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 3);
  EXPECT_EQ(Table->NeedToSaveCount(), 0);

  Table->SetUniqueFieldNames("Call");
  // The copy starts as an insert with the unique fields left empty, as a copied Call would collide
  // with its source. Other fields, here Name and N, carry over.
  Table->CopyRecord();
  EXPECT_EQ(Table->State(), dsInsert);
  EXPECT_TRUE(Table->FieldByName("Call")->IsNull());
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Hans");
  Table->FieldByName("Call")->SetAsString("DL2ABC");
  Table->Post();
  EXPECT_EQ(Table->RecordCount(), 4);
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 3);
}

TEST_F(VolgaDataset, SavedFileReopensWithValues)
{
  QTemporaryDir Dir;
  const QString Name = Dir.filePath("log.qz");
  // One field each of date, floating-point and boolean type is set on row 2, while the other rows
  // leave D empty. Loading into a separate table ensures the values come from the file, not from
  // memory.
  Table->SetRecNo(2);
  Table->Edit();
  Table->FieldByName("D")->SetValue(QDate(2024, 2, 29));
  Table->FieldByName("F")->SetAsFloat(14.074);
  Table->FieldByName("B")->SetAsBoolean(true);
  Table->Post();
  ASSERT_TRUE(Table->SaveToFile(Name));
  TVolgaTable Copy;
  Copy.LoadFromFile(Name);
  EXPECT_EQ(Copy.LoadMode(), lmFile);
  EXPECT_EQ(ViewCalls(Copy), "DL1ABC,ea2x,K1ZZ");
  Copy.SetRecNo(2);
  EXPECT_EQ(Copy.FieldByName("D")->Value().toDate(), QDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(Copy.FieldByName("F")->AsFloat(), 14.074);
  EXPECT_TRUE(Copy.FieldByName("B")->AsBoolean());
  EXPECT_EQ(Copy.FieldByName("Name")->AsString(), "Pepe");
  // Saving and loading must also be silent: no message may have reached the test sink.
  EXPECT_EQ(TestMessages().Count(), 0u);
}

}  // namespace
