// The QSO entry's line arithmetic, the "Set field" choices and the internal
// callbook it writes, without a window.
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "tests/support/RecordingMessageSink.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QSOEntryLayout, LineHeightsAndAutoFontSize)
{
  struct TCase {
    int Height;
    bool AutoFont;
    bool BigCall;
    TEntryLinesLayout Expected;
  };
  // 10 lines, a 14-pixel "Call" caption, 96 pixels per inch.
  const TCase cases[] = {
      {300, true, true, {26, 39, 26, 16}},   // 300 / 11.5; (26 * 72 - 288) / 96
      {300, true, false, {27, 27, 27, 17}},  // 300 div 11
      {300, false, true, {27, 41, 16, 0}},   // (300 - 16) / 10.5; Round(27 * 1.5)
      {300, false, false, {28, 28, 16, 0}},  // (300 - 16) div 10
      {40, true, true, {3, 5, 3, 3}},        // the font never goes below 3 points
  };
  for (const TCase& c : cases) {
    const TEntryLinesLayout layout = EntryLinesLayout(c.Height, 10, c.AutoFont, c.BigCall, 14, 96);
    SCOPED_TRACE(testing::Message() << c.Height << " auto " << c.AutoFont << " big " << c.BigCall);
    EXPECT_EQ(layout.LineHeight, c.Expected.LineHeight);
    EXPECT_EQ(layout.CallLineHeight, c.Expected.CallLineHeight);
    EXPECT_EQ(layout.CallLabelsHeight, c.Expected.CallLabelsHeight);
    EXPECT_EQ(layout.FontSize, c.Expected.FontSize);
  }
}

TEST(QSOEntryLayout, ControlsOfOneLine)
{
  // Call line with the next-call field: call, button, next call.
  TEntryLineGeometry g = EntryLineGeometry(true, 400, 30, true, 0, 0, 0, 0);
  EXPECT_EQ(g.Field1, QRect(1, 0, 178, 29));
  EXPECT_EQ(g.Button, QRect(179, 0, 20, 29));
  EXPECT_EQ(g.Field2, QRect(200, 0, 199, 29));
  // Without it the call field takes the line up to the button.
  g = EntryLineGeometry(true, 400, 30, false, 0, 0, 0, 0);
  EXPECT_EQ(g.Field1, QRect(1, 0, 378, 29));
  EXPECT_EQ(g.Button, QRect(379, 0, 20, 29));
  EXPECT_TRUE(g.Field2.isNull());
  // Edit line: labels centred, fields behind the widest labels.
  g = EntryLineGeometry(false, 400, 30, true, 50, 40, 14, 14);
  EXPECT_EQ(g.Label1, QPoint(1, 8));
  EXPECT_EQ(g.Field1, QRect(51, 0, 148, 29));
  EXPECT_EQ(g.Label2, QPoint(201, 8));
  EXPECT_EQ(g.Field2, QRect(241, 0, 158, 29));
  g = EntryLineGeometry(false, 400, 30, false, 50, 40, 14, 14);
  EXPECT_EQ(g.Field1, QRect(51, 0, 348, 29));
}

QList<QPair<int, TEntryFieldBinding>> DefaultBindings()
{
  QList<QPair<int, TEntryFieldBinding>> fields;
  for (int line = 0; line < MaxLineEditCount; ++line) {
    for (int side = 0; side < 2; ++side) {
      TEntryFieldBinding binding;
      binding.Tag = DefaultEntryFieldIdent(line, side);
      fields << qMakePair(line, binding);
    }
  }
  return fields;
}

TEST(QSOEntryLayout, SetFieldOffersFreeTextFieldsAndTheOwnOne)
{
  InitFieldTags(QString());
  QList<QPair<int, TEntryFieldBinding>> fields = DefaultBindings();
  const int user1 = 2 * 6;  // line 6, first field
  QStringList choices = SetFieldChoices(fields, user1);
  EXPECT_TRUE(choices.contains("User1"));
  EXPECT_TRUE(choices.contains("EMail"));
  for (const char* never : {"Call", "DateQSO", "Freq", "BandADIF", "Mode", "User2", "Name", "QTH", "Address"}) {
    EXPECT_FALSE(choices.contains(QLatin1String(never))) << never;
  }
  QStringList sorted = choices;
  sorted.sort();
  EXPECT_EQ(choices, sorted);
  // A hidden second field frees its log field.
  fields[2 * 2 + 1].second.Visible = false;
  EXPECT_TRUE(SetFieldChoices(fields, user1).contains("QTH"));
}

class QSOEntryCallBookTest : public testing::Test {
protected:
  TEntryLookupResult LookUp(const QString& Call)
  {
    TSqlConnection log;
    TSqlConnection callBook;
    EXPECT_TRUE(callBook.Open(CallBookFileName(FDir.path()), somExisting));
    TEntryLookupRequest request;
    request.Call = Call;
    return FindDataForCall(request, log, &callBook);
  }
  QTemporaryDir FDir;
};

TEST_F(QSOEntryCallBookTest, StoreMakesTheCallBookAndTheLookUpReadsItBack)
{
  TCallBookEntry entry{"DL1ABC", "Hans", "Berlin", "DL0XX", "BE", "", "JO62QM"};
  ASSERT_TRUE(StoreCallDataInCallBook(FDir.path(), entry));
  ASSERT_TRUE(QFile::exists(FDir.path() + "/DATA/CallBook.mdb"));
  TEntryLookupResult found = LookUp("dl1abc");  // the call compares without case
  EXPECT_EQ(found.Name, "Hans");
  EXPECT_EQ(found.QTH, "Berlin");
  EXPECT_EQ(found.Via, "DL0XX");
  EXPECT_EQ(found.State, "BE");
  EXPECT_EQ(found.WWLoc, "JO62QM");

  // A second store keeps what it does not know and cuts to the column size.
  entry = {"DL1ABC", "", "Potsdam", "", "", "", "JO62QM12345"};
  ASSERT_TRUE(StoreCallDataInCallBook(FDir.path(), entry));
  found = LookUp("DL1ABC");
  EXPECT_EQ(found.Name, "Hans");
  EXPECT_EQ(found.QTH, "Potsdam");
  EXPECT_EQ(found.WWLoc, "JO62QM1234");
  TSqlConnection callBook;
  ASSERT_TRUE(callBook.Open(CallBookFileName(FDir.path()), somExisting));
  EXPECT_EQ(callBook.QueryValue("SELECT COUNT(*) FROM Calls").toInt(), 1);
  EXPECT_EQ(callBook.QueryValue("SELECT Key FROM Calls").toInt(), 1);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(QSOEntryCallBookTest, AFolderThatCannotHoldTheCallBookIsReported)
{
  // A file where the DATA folder should be.
  QFile blocker(FDir.path() + "/DATA");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(StoreCallDataInCallBook(FDir.path(), {"DL1ABC", "Hans", "", "", "", "", ""}));
  EXPECT_EQ(TestMessages().Count(), 1u);
  // An empty call stores nothing and asks nothing.
  TestMessages().Clear();
  EXPECT_FALSE(StoreCallDataInCallBook(FDir.path(), {"", "Hans", "", "", "", "", ""}));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

}  // namespace
