/*
 * Exercises the ways to reach records in a table: searches, key lookups, ranges, filters and links
 * between tables. The fixture fills seven records out of order and sorts them by Call and N, so
 * view positions and Ids differ; tests check RecNo for a place in the view and CurrentId for a
 * particular record. Many steps depend on the position or setting left by the step before, so
 * their order within a test must be kept.
 */
#include "tables/VolgaDataset.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <gtest/gtest.h>

namespace {

class VolgaSearch : public ::testing::Test {
protected:
  void SetUp() override
  {
    Table = MakeLogTable();
    // Ids follow this order from 1, so W1AW is 5 and AA1A is 7. In the view sorted by Call and N,
    // AA1A comes first and the three DL1ABC stand at 2 to 4 with N rising from 1 to 3.
    const std::vector<std::pair<QString, int>> Rows = {{"K1ZZ", 2}, {"DL1ABC", 3}, {"EA2X", 1}, {"DL1ABC", 1},
                                                       {"W1AW", 2}, {"DL1ABC", 2}, {"AA1A", 5}};
    for (const auto& [Call, N] : Rows) {
      AddRow(*Table, Call, N, Call.toLower());
    }
    Table->SetIndexFieldNames("Call;N");
  }
  int CurrentId() { return int(Table->FieldByName("Id")->AsInteger()); }
  TCLocaleGuard Locale;
  std::unique_ptr<TVolgaTable> Table;
};

TEST_F(VolgaSearch, FindOnSortedViewGivesFirstOfEqualKeysThenNext)
{
  ASSERT_TRUE(Table->IsSorted());
  ASSERT_EQ(ViewCalls(*Table), "AA1A,DL1ABC,DL1ABC,DL1ABC,EA2X,K1ZZ,W1AW");
  // Leading part of the index: binary search, first of the three.
  ASSERT_TRUE(Table->Find("Call", {"DL1ABC"}, true));
  EXPECT_EQ(Table->RecNo(), 2);
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 1);
  // With false the search goes on after the current record, so the repeated calls walk through the
  // equal keys at 3 and 4 and then fail.
  ASSERT_TRUE(Table->Find("Call", {"DL1ABC"}, false));
  EXPECT_EQ(Table->RecNo(), 3);
  ASSERT_TRUE(Table->Find("Call", {"DL1ABC"}, false));
  EXPECT_EQ(Table->RecNo(), 4);
  EXPECT_FALSE(Table->Find("Call", {"DL1ABC"}, false));
  EXPECT_EQ(Table->RecNo(), 4) << "a failed search keeps the place";
  // Both index fields, and a field that is not the index: linear.
  ASSERT_TRUE(Table->Find("Call;N", {"DL1ABC", 3}, true));
  EXPECT_EQ(Table->RecNo(), 4);
  ASSERT_TRUE(Table->Find("N", {5}, true));
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "AA1A");
  // Case-insensitive sorting: linear search, same answers.
  Table->SetSortOptions(vsoCaseInsensitive);
  ASSERT_TRUE(Table->Find("Call", {"DL1ABC"}, true));
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "DL1ABC");
  // Descending view, binary search from the other end.
  Table->SetSortOptions(vsoDescendSort);
  // N runs downwards as well, so the first DL1ABC is now at 4 and has N = 3 instead of 1.
  ASSERT_EQ(ViewCalls(*Table), "W1AW,K1ZZ,EA2X,DL1ABC,DL1ABC,DL1ABC,AA1A");
  ASSERT_TRUE(Table->Find("Call", {"DL1ABC"}, true));
  EXPECT_EQ(Table->RecNo(), 4);
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 3);
  EXPECT_FALSE(Table->Find("Call", {"ZZ"}, true));
}

TEST_F(VolgaSearch, FindTabKeysNearestAndLocate)
{
  // An empty middle value searches that field empty and still uses the last.
  Table->SetIndexFieldNames("");
  // The tab after the last value is accepted and adds no fourth one.
  ASSERT_TRUE(Table->FindTab("Call;Name;N", "DL1ABC\tdl1abc\t2\t", true));
  EXPECT_EQ(CurrentId(), 6);
  // Record 8 differs from record 6 by its empty Name, so the next search finds it only if the
  // empty middle value is really compared.
  Table->Append();
  Table->FieldByName("Call")->SetAsString("DL1ABC");
  Table->FieldByName("N")->SetAsInteger(2);
  Table->Post();
  ASSERT_TRUE(Table->FindTab("Call;Name;N", "DL1ABC\t\t2", true));
  EXPECT_EQ(CurrentId(), 8);

  Table->SetIndexFieldNames("Call;N");
  EXPECT_TRUE(Table->FindKey({"K1ZZ", 2}));
  EXPECT_EQ(CurrentId(), 1);
  // After SetKey, writing a field fills the search key and not the record. The key starts with
  // both index fields; cutting it to one keeps the unset N out of the comparison, and EA2X is
  // found although its N is 1.
  Table->SetKey();
  Table->FieldByName("Call")->SetAsString("EA2X");
  EXPECT_EQ(Table->KeyFieldCount(), 2);
  Table->SetKeyFieldCount(1);
  EXPECT_TRUE(Table->GotoKey());
  EXPECT_EQ(CurrentId(), 3);
  // GotoKey has ended the key state, so asking for the key option now is an error.
  EXPECT_EQ(ErrorOf([&] { Table->KeyExclusive(); }), "Current state is not dsSetKey");
  Table->FindNearest({"E"});
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "EA2X");
  Table->FindNearest({"ZZZ"});
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "EA2X") << "nothing at or after the key: no move";
  EXPECT_EQ(Table->IndexFieldCount(), 2);
  EXPECT_EQ(Table->GetIndexField(1)->FieldName(), "N");
  EXPECT_EQ(ErrorOf([&] { Table->GetIndexField(2); }), "Index is out of range");

  EXPECT_FALSE(Table->Locate("Call", "dl1", 0));
  // The same text failed just before without options: it is only the start of DL1ABC and in the
  // other case.
  EXPECT_TRUE(Table->Locate("Call", "dl1", vloPartialKey | vloCaseInsensitive));
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "DL1ABC");
  EXPECT_TRUE(Table->Locate("Call;N", QVariantList{"W1AW", 2}, 0));
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_FALSE(Table->Locate("Call", QVariant(), 0));
  EXPECT_EQ(Table->Lookup("Call", "AA1A", "Name"), QVariant("aa1a"));
  EXPECT_EQ(CurrentId(), 5) << "Lookup does not move";
  // The text may stand inside the value. The search starts from the top and not from W1AW, the
  // current record, so aa1a is found first.
  EXPECT_TRUE(Table->Like("Name", "1a", false, true));
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "AA1A");
  // Two fields with a single value find nothing.
  EXPECT_FALSE(Table->Like("Name;Call", "1a", false, true));
}

TEST_F(VolgaSearch, RangesAndFindRecord)
{
  Table->SetRangeFieldNames("Call");
  Table->SetRange(QVariantList{"DL1ABC"}, QVariantList{"DL1ABC"});
  EXPECT_TRUE(Table->IsRanged());
  EXPECT_EQ(ViewCalls(*Table, "N"), "1,2,3");
  // Moves to the second record of the range, N = 2, so that keeping the current record can be told
  // from jumping to the first.
  Table->Next();
  Table->CancelRange();
  EXPECT_EQ(Table->RecordCount(), 7);
  EXPECT_EQ(Table->FieldByName("N")->AsInteger(), 2);
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "DL1ABC") << "the current record is kept";

  Table->SetRangeStart();
  Table->FieldByName("Call")->SetAsString("DL1ABC");
  // The option applies to the end being edited. All three DL1ABC fall out at the start, while K1ZZ
  // stays in at the other end.
  Table->SetKeyExclusive(true);
  Table->SetRangeEnd();
  Table->FieldByName("Call")->SetAsString("K1ZZ");
  Table->ApplyRange();
  EXPECT_EQ(ViewCalls(*Table), "EA2X,K1ZZ");
  Table->CancelRange();

  Table->SetFilter("N = 2");
  EXPECT_TRUE(Table->FindFirst());
  // The filter text steers the Find calls without narrowing the view: DL1ABC with N = 2 is still
  // record 3 of all seven.
  EXPECT_EQ(Table->RecNo(), 3);
  EXPECT_TRUE(Table->FindNext());
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "K1ZZ");
  EXPECT_TRUE(Table->FindLast());
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "W1AW");
  EXPECT_TRUE(Table->FindPrior());
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "K1ZZ");
}

TEST_F(VolgaSearch, MasterDetailFollowsTheMaster)
{
  TVolgaTable Master;
  Master.SetFieldDefs({{"Call", vftSmallStr, 10}, {"Country", vftString, 40}});
  Master.Open();
  for (const char* Call : {"DL1ABC", "W1AW", "ZZ0ZZ"}) {
    Master.Append();
    Master.FieldByName("Call")->SetAsString(Call);
    Master.Post();
  }
  Master.First();
  Table->SetRangeFieldNames("Call");
  Table->SetMasterSource(&Master);
  Table->SetMasterFields("Call");
  EXPECT_EQ(ViewCalls(*Table, "N"), "1,2,3");
  Master.Next();
  EXPECT_EQ(ViewCalls(*Table), "W1AW");
  Master.Next();
  EXPECT_TRUE(Table->IsEmpty());
  // Appending to a linked table fills the linked field from the master's current record, even when
  // the range is empty.
  Table->Append();
  EXPECT_EQ(Table->FieldByName("Call")->AsString(), "ZZ0ZZ");
  Table->Post();
  // Moving the master away and back makes the detail table build its range again, which must now
  // include the posted record.
  Master.First();
  Master.Last();
  EXPECT_EQ(ViewCalls(*Table), "ZZ0ZZ");
  EXPECT_EQ(ErrorOf([&] { Master.SetMasterSource(Table.get()); }), "Circular data link");
  // The link is cut while Master still exists, because Table belongs to the fixture and outlives
  // it. This also lifts the range, leaving the seven first records and the appended one.
  Table->SetMasterSource(nullptr);
  EXPECT_FALSE(Table->IsRanged());
  EXPECT_EQ(Table->RecordCount(), 8);
}

TEST_F(VolgaSearch, GotoCurrentBetweenTables)
{
  TVolgaTable Other;
  Other.SetFieldDefs({{"Call", vftSmallStr, 10}, {"N", vftInteger, 0}});
  Other.Open();
  AddRow(Other, "W1AW", 2);
  Table->SetUniqueFieldNames("Call;N");
  EXPECT_EQ(ErrorOf([&] { Table->GotoCurrent(&Other); }), "Key fields in the tables do not match");
  // Field names are compared without regard to case, so these match Call;N of the first table. The
  // values W1AW and 2 then lead to Id 5.
  Other.SetUniqueFieldNames("call;n");
  Table->GotoCurrent(&Other);
  EXPECT_EQ(CurrentId(), 5);
}

}  // namespace
