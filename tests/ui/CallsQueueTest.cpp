// The calls queue: its operations on the list and the window around them.

#include "Utils/GlobalTypes.h"
#include "ui/CallsQueue.h"
#include "ui/gui/CallsQueueForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct TTakeCase {
  // Also used as the gtest case name, so it must be unique and made of letters and digits.
  const char* Name;
  QStringList Queue;
  QString CurrentCall;
  QString Taken;
  QStringList Left;
};

class TakeNextQueuedCallTest : public testing::TestWithParam<TTakeCase> {};

// The function changes the list it is given, so both the returned call and the remaining list are
// checked.
TEST_P(TakeNextQueuedCallTest, RemovesTheCurrentCallThenTakesTheFirst)
{
  const TTakeCase& c = GetParam();
  QStringList queue = c.Queue;
  EXPECT_EQ(TakeNextQueuedCall(queue, c.CurrentCall), c.Taken);
  EXPECT_EQ(queue, c.Left);
}

// In CurrentCallRemovedFirst, "ua3aa" matches UA3AA despite its case and is dropped, then DL1ABC
// is taken and K1XX stays. When the current call is itself first, it is dropped and not returned,
// so UA3AA comes next. With nothing left after the removal the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeNextQueuedCallTest,
    testing::Values(TTakeCase{"TwoQueuedEmptyField", {"DL1ABC", "UA3AA"}, "", "DL1ABC", {"UA3AA"}},
                    TTakeCase{"CurrentCallRemovedFirst", {"DL1ABC", "UA3AA", "K1XX"}, "ua3aa", "DL1ABC", {"K1XX"}},
                    TTakeCase{"CurrentIsFirst", {"DL1ABC", "UA3AA"}, "DL1ABC", "UA3AA", {}},
                    TTakeCase{"OnlyTheCurrent", {"DL1ABC"}, "DL1ABC", "", {}},
                    TTakeCase{"CurrentNotQueued", {"DL1ABC"}, "G4XYZ", "DL1ABC", {}},
                    TTakeCase{"EmptyQueue", {}, "DL1ABC", "", {}}),
    [](const testing::TestParamInfo<TTakeCase>& Info) { return std::string(Info.param.Name); });

TEST(CallsQueue, AddAndDelete)
{
  QStringList queue;
  EXPECT_FALSE(AddCallToQueue(queue, QString()));
  EXPECT_TRUE(AddCallToQueue(queue, QStringLiteral("DL1ABC")));
  EXPECT_TRUE(AddCallToQueue(queue, QStringLiteral("UA3AA")));
  EXPECT_EQ(queue, QStringList({"DL1ABC", "UA3AA"}));
  // With two calls queued the valid indexes are 0 and 1, so -1 and 2 test just outside both ends.
  EXPECT_FALSE(DeleteQueuedCall(queue, -1));
  EXPECT_FALSE(DeleteQueuedCall(queue, 2));
  EXPECT_TRUE(DeleteQueuedCall(queue, 0));
  EXPECT_EQ(queue, QStringList({"UA3AA"}));
}

class CallsQueueFormTest : public testing::Test {
protected:
  void TearDown() override
  {
    // Deletes whichever window is registered at the end of the test. After a test that closed its
    // window this may be null, which delete accepts.
    delete CallsQueueForm();
    // The active call is shared by the whole program, so a call left in it would be seen by the
    // next test.
    ActiveCall().Reset();
    // Qt keeps the modifiers of the last simulated event: a Ctrl left held
    // would reach the windows of the tests that run next.
    QWidget idle;
    QTest::keyRelease(&idle, Qt::Key_Control);
  }

  // The window has no parent and the caller does not own it: TearDown finds it through
  // CallsQueueForm() and deletes it.
  TCallsQueueForm* Open()
  {
    auto* form = new TCallsQueueForm(nullptr);
    form->show();
    return form;
  }
};

TEST_F(CallsQueueFormTest, EnterInTheCallEditQueuesUpperCaseCalls)
{
  TCallsQueueForm* form = Open();
  // Enter in an empty field must add nothing.
  QTest::keyClick(form->CallEdit, Qt::Key_Return);
  EXPECT_EQ(form->CallsQueueListBox->count(), 0);
  QTest::keyClicks(form->CallEdit, QStringLiteral("dl1abc"));
  QTest::keyClick(form->CallEdit, Qt::Key_Return);
  QTest::keyClicks(form->CallEdit, QStringLiteral("ua3aa"));
  // The second call goes in by the button instead of Enter, so both ways are covered.
  form->InsertButton->click();
  EXPECT_EQ(form->Calls(), QStringList({"DL1ABC", "UA3AA"}));
  EXPECT_TRUE(form->CallEdit->text().isEmpty());
  // After a saved contact the entry takes the first; the list keeps the second.
  EXPECT_EQ(TakeCallFromQueue(QString()), QStringLiteral("DL1ABC"));
  EXPECT_EQ(form->Calls(), QStringList({"UA3AA"}));
}

TEST_F(CallsQueueFormTest, DelDeletesOnlyTheSelectedEntry)
{
  TCallsQueueForm* form = Open();
  form->CallsQueueListBox->addItems({"DL1ABC", "UA3AA"});
  form->CallsQueueListBox->setFocus();
  // Row -1 leaves no current entry, so the first Delete has nothing to act on.
  form->CallsQueueListBox->setCurrentRow(-1);
  QTest::keyClick(form->CallsQueueListBox, Qt::Key_Delete);
  EXPECT_EQ(form->CallsQueueListBox->count(), 2);
  form->CallsQueueListBox->setCurrentRow(1);
  QTest::keyClick(form->CallsQueueListBox, Qt::Key_Delete);
  EXPECT_EQ(form->Calls(), QStringList({"DL1ABC"}));
}

TEST_F(CallsQueueFormTest, CtrlClickHandsTheCallToTheEntry)
{
  TCallsQueueForm* form = Open();
  form->CallsQueueListBox->addItems({"DL1ABC", "UA3AA"});
  // visualItemRect gives viewport coordinates, so the clicks go to the viewport and not to the
  // list box itself.
  QWidget* viewport = form->CallsQueueListBox->viewport();
  const QPoint second = form->CallsQueueListBox->visualItemRect(form->CallsQueueListBox->item(1)).center();
  // A plain click only selects.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  EXPECT_TRUE(ActiveCall().QSOEntryCall().isEmpty());
  EXPECT_EQ(form->CallsQueueListBox->count(), 2);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, second);
  EXPECT_EQ(ActiveCall().QSOEntryCall(), QStringLiteral("UA3AA"));
  EXPECT_TRUE(ActiveCall().QSOEntryCallFromSpot());
  // Handing a call over also takes it out of the list.
  EXPECT_EQ(form->Calls(), QStringList({"DL1ABC"}));
}

// With no contest window and no entry shown, Ctrl+Tab stays in the window:
// it is taken, not passed on as a focus change.
TEST_F(CallsQueueFormTest, CtrlTabIsConsumedWhenNoCallFieldIsShown)
{
  TCallsQueueForm* form = Open();
  form->activateWindow();
  form->CallEdit->setFocus();
  QTest::keyClick(form->CallEdit, Qt::Key_Tab, Qt::ControlModifier);
  // A Tab treated as a focus change would have moved the focus to another widget of the window.
  EXPECT_EQ(form->focusWidget(), form->CallEdit);
}

TEST_F(CallsQueueFormTest, ClosingLosesTheQueue)
{
  TCallsQueueForm* form = Open();
  form->CallsQueueListBox->addItem(QStringLiteral("DL1ABC"));
  form->close();
  // The closed window is deleted by a posted event. No event loop runs here to deliver it, so it
  // is sent by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CallsQueueForm(), nullptr);
  // With no window there is no queue, and taking a call gives an empty string.
  EXPECT_TRUE(TakeCallFromQueue(QString()).isEmpty());
  EXPECT_EQ(Open()->CallsQueueListBox->count(), 0);
}

}  // namespace
