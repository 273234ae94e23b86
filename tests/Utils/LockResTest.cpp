/*
 * Exercises the locked string, string list and record array, and the queue that owns its items.
 * Most tests fill a container past its limit or ask for something it does not hold, then check
 * what is left and what was reported. Errors end up in TestMessages(), so the tests that count
 * messages need it empty when their counting starts.
 */
#include "Utils/LockRes.h"
#include "tests/support/RecordingMessageSink.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;

TEST(ThreadsafeStringTest, ChangesFireOnChangeWithTheStoredText)
{
  TThreadsafeString s;
  QStringList seen;
  s.SetOnChange([&](TThreadsafeString*, QString& Str) {
    seen << Str;
    Str.replace("!", "?");  // a handler may alter the stored text
  });
  s.SetStr("ab!");
  s.Add("c");
  EXPECT_EQ(s.Str(), "ab?c");
  EXPECT_EQ(s.GetFirstCharInc(), QChar('a'));
  EXPECT_EQ(s.GetStrAndClear(), "b?c");
  // One entry per change: SetStr stores "ab!", which the handler turns into "ab?"; Add makes
  // "ab?c"; taking the first character leaves "b?c"; clearing leaves "". The handler's own edit
  // fires nothing further.
  EXPECT_THAT(seen, ElementsAre("ab!", "ab?c", "b?c", ""));
  seen.clear();
  // On an empty string there is nothing to take, so a null character comes back and the handler
  // stays silent.
  EXPECT_EQ(s.GetFirstCharInc(), QChar(0));
  s.DeleteFirstChar();
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ThreadsafeStringListTest, LimitTrimsTheOldestLines)
{
  TThreadsafeStringList list(3);
  for (const char* line : {"a", "b", "c", "d"}) {
    list.Add(line);
  }
  EXPECT_EQ(list.Text(), "b\r\nc\r\nd\r\n");
  list.Insert(0, "x");  // a full list loses its line 0, the new one
  EXPECT_EQ(list.ToStringList(), QStringList({"b", "c", "d"}));

  TThreadsafeStringList five;
  // Mixes all three line ends. The break after "5" closes that line and does not start a sixth.
  five.SetText("1\r\n2\n3\r4\r\n5\r\n");
  EXPECT_EQ(five.Count(), 5);
  // Lowering the limit trims at once, from the front, without waiting for the next Add.
  five.SetMaxCount(2);
  EXPECT_EQ(five.ToStringList(), QStringList({"4", "5"}));
}

TEST(ThreadsafeStringListTest, CaseInsensitiveLookupsAndSortedList)
{
  TThreadsafeStringList list;
  list.Add("x");
  EXPECT_FALSE(list.AddNew("X"));
  EXPECT_TRUE(list.AddNew("y"));
  EXPECT_EQ(list.IndexOf("Y"), 1);
  list.AddStrings({"b", "A"}, false);
  list.SetSorted(true);
  EXPECT_EQ(list.ToStringList(), QStringList({"A", "b", "x", "y"}));
  list.Add("B");  // a sorted list ignores a line it holds
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  EXPECT_TRUE(list.Find("X", index));
  EXPECT_EQ(index, 2);
  // "c" would sort in after "b", at index 2, the same place where "x" was found.
  EXPECT_FALSE(list.Find("c", index));
  EXPECT_EQ(index, 2);
}

TEST(ThreadsafeStringListTest, IndexedAccessOutsideTheListIsQuiet)
{
  TThreadsafeStringList list;
  list.AddStrings({"a", "b", "c"}, true);
  // A bad index gives an empty string and no message, whereas TThreadsafeArray reports one.
  EXPECT_EQ(list.GetStringAndDelete(5), "");
  EXPECT_EQ(list.GetString(-1), "");
  list.Delete(3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(TestMessages().Count(), 0u);

  QStringList out{"old"};
  // The old content of out is replaced, and the list keeps its lines, as the next call still
  // returns all three.
  list.GetStrings(out, false, 10, -1, 3);
  EXPECT_EQ(out, QStringList({"a", "b", "c"}));
  EXPECT_EQ(list.GetTextAndDelete(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(list.Count(), 0);
}

TEST(ThreadsafeStringListTest, FileRoundTripAndReportedFailure)
{
  QTemporaryDir dir;
  TThreadsafeStringList list;
  list.AddStrings({"Grüße", "", "line"}, true);
  list.SaveToFile(dir.filePath("lines.txt"));
  TThreadsafeStringList loaded;
  loaded.LoadFromFile(dir.filePath("lines.txt"));
  EXPECT_EQ(loaded.ToStringList(), list.ToStringList());

  TestMessages().Clear();
  list.SaveToFile(dir.filePath("missing/folder/lines.txt"));
  // Must stop the test here, since back() on an empty list of messages is undefined.
  ASSERT_GE(TestMessages().Count(), 1u);
  const TRecordedMessage last = TestMessages().Messages().back();
  EXPECT_EQ(last.Caption, "Error in TThreadsafeStringList");
  EXPECT_THAT(last.Text.toStdString(), HasSubstr("SaveToFile(" + dir.filePath("missing").toStdString()));
}

TEST(ThreadsafeStringListTest, ConcurrentWritersKeepTheLimit)
{
  TThreadsafeStringList list(100);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the threads run; list is shared by reference
    // and outlives them thanks to the joins below.
    writers.emplace_back([&list, t] {
      for (int i = 0; i < 1000; ++i) {
        list.Add(QString::number(t * 1000 + i));
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  // 4000 lines were added. Which 100 remain depends on how the threads interleave, so only the
  // number can be checked.
  EXPECT_EQ(list.Count(), 100);
}

namespace {
struct TSpot {
  QString Call;
  int Freq = 0;
};
}  // namespace

TEST(ThreadsafeArrayTest, FullArrayDropsItsOldestRecord)
{
  TThreadsafeArray<TSpot> spots(2);
  spots.Add({"A", 1});
  spots.Add({"B", 2});
  spots.Add({"C", 3});
  EXPECT_EQ(spots.Count(), 2);
  EXPECT_EQ(spots.GetValue(0).Call, "B");
  // Unlike the string list, the array makes room first: B, C becomes C, and the index moves down
  // with it from 1 to 0, giving D, C.
  spots.Insert(1, {"D", 4});  // drops B, D goes before C
  EXPECT_EQ(spots.GetValue(0).Call, "D");
  EXPECT_EQ(spots.GetValueAndDelete(1).Call, "C");
  EXPECT_EQ(spots.Count(), 1);
}

TEST(ThreadsafeArrayTest, AddNewFindsReplacesOrAppends)
{
  TThreadsafeArray<TSpot> spots(10);
  spots.Add({"K1", 1});
  spots.Add({"K1", 2});
  // The first match keeps its item, the second asks to be replaced.
  auto proc = [](const TSpot& Value, const TSpot& Item, bool& Replace) {
    Replace = Item.Freq == 2;
    // 0 means a match, anything else none.
    return Value.Call == Item.Call ? 0 : 1;
  };
  EXPECT_EQ(spots.AddNew({"K1", 9}, proc), fvFind);
  // The result is fvFind, yet only one of the two K1 records is left.
  EXPECT_EQ(spots.Count(), 1);
  EXPECT_EQ(spots.AddNew({"K2", 2}, proc), fvNewValue);
  EXPECT_EQ(spots.AddNew({"K2", 5},
                         [](const TSpot& V, const TSpot& I, bool& R) {
                           R = true;
                           return V.Call == I.Call ? 0 : 1;
                         }),
            fvReplaced);
  EXPECT_EQ(spots.GetValue(1).Freq, 5);
  // The function compares only Call, so the 0 given as Freq plays no part.
  spots.DeleteAll({"K1", 0}, [](const TSpot& V, const TSpot& I) { return V.Call == I.Call ? 0 : 1; });
  EXPECT_EQ(spots.Count(), 1);
}

TEST(ThreadsafeArrayTest, FindOnEmptyArrayCallsNothingAndBadIndexIsReported)
{
  TThreadsafeArray<TSpot> spots(3);
  bool called = false;
  EXPECT_EQ(spots.Find([&](const TSpot&) {
    called = true;
    return 0;
  }),
            -1);
  EXPECT_FALSE(called);

  // An index outside the array yields an empty record and one message; Delete(0) on the empty
  // array adds the second.
  EXPECT_EQ(spots.GetValue(5).Call, "");
  spots.Delete(0);
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error in TThreadsafeArray<T>");
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), HasSubstr("GetValue(5)"));
  EXPECT_THAT(TestMessages().Messages()[1].Text.toStdString(), HasSubstr("Delete(0)"));
}

TEST(QueueTest, LimitDisposesOfTheOldestItem)
{
  // Static because the member functions of a local struct cannot use the ordinary local variables
  // around it.
  static int alive = 0;
  struct TItem {
    int N;
    explicit TItem(int A) : N(A) { ++alive; }
    ~TItem() { --alive; }
  };
  {
    TQueue<TItem> queue(10);
    for (int i = 1; i <= 11; ++i) {
      queue.Add(std::make_unique<TItem>(i));
    }
    // The eleventh item pushes out item 1, which must be destroyed and not just unlinked: 11 made,
    // 10 alive.
    EXPECT_EQ(alive, 10);
    EXPECT_EQ(queue.Get()->N, 2);
    EXPECT_EQ(queue.Count(), 9);
  }
  // Reaches 0 only if item 2, taken out by Get, is gone as well as the nine destroyed with the
  // queue.
  EXPECT_EQ(alive, 0);
}
