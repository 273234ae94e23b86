// The keys of a log view read in two parts: the count and both ends at
// once, the rest on a thread of its own. Every way of reaching a row (its
// place, its key's row, a page reader's read by place while the rest is
// still being read) agrees with one plain query of the view.

#include "logstore/LogFilterSort.h"
#include "logstore/LogRows.h"
#include "platform/SqliteDatabase.h"
#include "tests/logstore/LogRowsHold.h"
#include "tests/logstore/LogStoreFixture.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct TViewCase {
  const char* Name;
  // The view as the log opens it, and the same order written out with the
  // key that breaks ties, for the reference query.
  QString WhereAndOrder;
  QString ReferenceOrder;
  // Read in parts, the rest on a thread of its own (an order that reads
  // from both ends, a filter that costs little per row).
  bool ReadApart;
};

const TViewCase ViewCases[] = {
    // Three QSOs share each date and time: the key orders them.
    {"DatesAscending", R"( ORDER BY "DateQSO" ASC, "TimeQSO" ASC)", R"( ORDER BY DateQSO, TimeQSO, KeyField)", true},
    {"DatesDescending", R"( ORDER BY "DateQSO" DESC, "TimeQSO" DESC)",
     R"( ORDER BY DateQSO DESC, TimeQSO DESC, KeyField DESC)", true},
    // A filter with a bound value, sorted by a text.
    {"FilteredByMode", R"( WHERE Mode = :Mode ORDER BY "Call" DESC)",
     R"( WHERE Mode = 'CW' ORDER BY Call DESC, KeyField DESC)", true},
    // A grouping filter walks the whole log for every statement: each end
    // would run it again, so every key is read at once.
    {"GroupingFilter",
     R"( WHERE Mode = :Mode AND KeyField IN (SELECT MAX(KeyField) FROM Rows GROUP BY Call, DateQSO))"
     R"( ORDER BY "DateQSO" ASC, "TimeQSO" ASC)",
     R"( WHERE Mode = 'CW' AND KeyField IN (SELECT MAX(KeyField) FROM Rows GROUP BY Call, DateQSO))"
     R"( ORDER BY DateQSO, TimeQSO, KeyField)",
     false},
    // No order that can be read backwards: read whole, at once.
    {"FilterOnly", R"( WHERE Mode = :Mode)", R"( WHERE Mode = 'CW')", false},
};

}  // namespace

class LogRowsTest : public TLogStoreTest, public testing::WithParamInterface<TViewCase> {
protected:
  // More than both ends hold, so that the middle is read afterwards.
  static constexpr int KQSOs = 8 * TLogRows::EndKeys;

  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Rows");
    ASSERT_TRUE(FModule->SetLogName("Rows"));
    TLogBulkInsert bulk(*FModule);
    for (int i = 0; i < KQSOs; ++i) {
      // Dates out of key order, with ties.
      const int slot = (i * 7919) % KQSOs;
      ResetInsertParameters();
      SetValue(*FModule, "Call", QStringLiteral("R%1").arg(slot % 500));
      SetValue(*FModule, "DateQSO", 45000.0 + slot / 3);
      SetValue(*FModule, "TimeQSO", 0.25);
      SetValue(*FModule, "Mode", i % 3 == 0 ? "CW" : "SSB");
      bulk.Insert();
    }
    bulk.Commit();
    FFilter.MainFilter.Params.emplace_back("Mode", ftString, "CW");
  }

  std::vector<qint64> ReferenceKeys(const QString& Order)
  {
    std::vector<qint64> keys;
    TSqlStatement statement = FModule->LogConnection.Prepare(QStringLiteral("SELECT KeyField FROM Rows") + Order);
    while (statement.Step()) {
      keys.push_back(statement.ColumnInt64(0));
    }
    return keys;
  }

  TLogFilter FFilter;
};

TEST_P(LogRowsTest, EveryRowAgreesWithTheViewWhileAndAfterItsKeysAreRead)
{
  const TViewCase& view = GetParam();
  const std::vector<qint64> expected = ReferenceKeys(view.ReferenceOrder);
  const int count = int(expected.size());
  ASSERT_GT(count, 2 * TLogRows::EndKeys);
  const auto slice = [&expected](int First, int Count) {
    return std::vector<qint64>(expected.begin() + First, expected.begin() + First + Count);
  };

  TLogRows rows;
  rows.ReadAtOnce = 100;
  auto hold = std::make_unique<TLogRowsHold>(rows);
  rows.Open(FModule->LogConnection, "Rows", view.WhereAndOrder, FFilter);
  ASSERT_EQ(rows.RecordCount(), count);
  EXPECT_EQ(rows.AllKeysRead(), !view.ReadApart);

  // Before the rest of the keys: both ends at once, the middle not yet, and
  // a page reader on its own connection reads the middle by its place.
  std::vector<qint64> known;
  ASSERT_TRUE(rows.KnownKeysOf(0, 64, known));
  EXPECT_EQ(known, slice(0, 64));
  ASSERT_TRUE(rows.KnownKeysOf(count - 64, 100, known));
  EXPECT_EQ(known, slice(count - 64, 64));
  EXPECT_EQ(rows.KeyAt(count - 1), expected.back());
  const int middle = count / 2;
  EXPECT_EQ(rows.KnownKeysOf(middle, 64, known), !view.ReadApart);
  TSqlConnection reader;
  ASSERT_TRUE(reader.Open(FModule->LogConnection.FileName(), somExisting));
  const int call = GetFieldTagIndex(QStringLiteral("Call"));
  const std::vector<TLogRecord> page =
      ReadLogRows(reader, MakeLogRecordQuery("Rows", TLogFieldSet().set(size_t(call))), *rows.KeyLoad(), middle, 64);
  ASSERT_EQ(page.size(), 64u);
  for (size_t i = 0; i < page.size(); ++i) {
    EXPECT_EQ(page[i][0].toLongLong(), expected[size_t(middle) + i]) << "row " << middle + int(i);
    EXPECT_TRUE(page[i][size_t(call)].toString().startsWith('R'));
  }

  // Every key, and every key's row.
  hold->Release();
  EXPECT_EQ(rows.KeysOf(0, count), expected);
  EXPECT_TRUE(rows.AllKeysRead());
  for (int row = 0; row < count; ++row) {
    ASSERT_EQ(rows.IndexOfKey(expected[size_t(row)]), row);
  }
  EXPECT_EQ(rows.IndexOfKey(0), -1);
  EXPECT_EQ(rows.IndexOfKey(qint64(KQSOs) * 10), -1);

  // Reopened the view is read afresh; closed it holds nothing.
  hold.reset();
  rows.Open(FModule->LogConnection, "Rows", view.WhereAndOrder, FFilter);
  EXPECT_EQ(rows.KeysOf(middle, 3), slice(middle, 3));
  rows.Close();
  EXPECT_EQ(rows.RecordCount(), 0);
  EXPECT_EQ(rows.IndexOfKey(expected.front()), -1);
}

INSTANTIATE_TEST_SUITE_P(Views, LogRowsTest, testing::ValuesIn(ViewCases),
                         [](const testing::TestParamInfo<TViewCase>& Info) { return Info.param.Name; });
