// The calls queue in the running program: a Ctrl+clicked call lands in the
// QSO entry as a call taken from a spot, at the radio's receive frequency,
// and Ctrl+Tab moves to the contest window's call field, else the entry's.

#include "Utils/GlobalTypes.h"
#include "app/ContestRegistration.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "tests/support/RigctldPeer.h"
#include "tests/ui/RigctldProgramRun.h"
#include "tests/ui/WiringRuns.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the queue window against the started program and a radio simulated by rigctld, so the
// frequency and the focus targets come from the real windows.
class CallsQueueWiringTest : public TActiveCallProgramRun {
protected:
  void TearDown() override
  {
    // The queue window was built with FForm, so it is deleted before the base class takes the
    // program down.
    delete CallsQueueForm();
    TActiveCallProgramRun::TearDown();
    ForgetContestWindow();
  }
};

TEST_F(CallsQueueWiringTest, AQueuedCallGoesToTheEntryAtTheReceiveFrequencyAndCtrlTabReachesIt)
{
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  entry->RadioMenuItem(QStringLiteral("Hamlib"))->trigger();
  FRigctld.Rigctl({QStringLiteral("F"), QStringLiteral("7012000")});
  // The new frequency reaches the program only after a delay. Clicking earlier could store the
  // call with an older frequency.
  ASSERT_TRUE(WaitForCondition(10000, [] { return Trx() != nullptr && Trx()->Active()->TrxFreqRx() == 7012000; }));

  auto* queue = new TCallsQueueForm(nullptr, FForm.get());
  queue->show();
  queue->CallsQueueListBox->addItems({QStringLiteral("K1ABC")});
  const QPoint first = queue->CallsQueueListBox->visualItemRect(queue->CallsQueueListBox->item(0)).center();
  QTest::mouseClick(queue->CallsQueueListBox->viewport(), Qt::LeftButton, Qt::ControlModifier, first);

  EXPECT_EQ(entry->CallEdit->Text(), QStringLiteral("K1ABC"));
  EXPECT_TRUE(ActiveCall().QSOEntryCallFromSpot());
  EXPECT_EQ(ActiveCall().QSOEntryCallFreq(), 7012000u);
  EXPECT_EQ(queue->CallsQueueListBox->count(), 0);

  // Puts the entry's focus on another field first, so the check below proves that Ctrl+Tab moved
  // it to CallEdit.
  entry->NextCallEdit->setFocus();
  queue->activateWindow();
  queue->CallEdit->setFocus();
  QTest::keyClick(queue->CallEdit, Qt::Key_Tab, Qt::ControlModifier);
  // focusWidget() is the window's own focus child, so this holds even if the window system has not
  // made the entry active.
  EXPECT_EQ(entry->focusWidget(), entry->CallEdit);

  RegisterContestWindow();
  FForm->WindowMenuClick(QStringLiteral("ContestMainMenu"));
  TContestMainForm* contest = OpenContestForm();
  ASSERT_NE(contest, nullptr);
  queue->activateWindow();
  queue->CallEdit->setFocus();
  QTest::keyClick(queue->CallEdit, Qt::Key_Tab, Qt::ControlModifier);
  // The entry is still there, so this shows that the contest window comes first when both exist.
  EXPECT_EQ(contest->focusWidget(), contest->CallContestEdit);
}

}  // namespace
