#include "Utils/MessageBox.h"

#include "tests/support/RecordingMessageSink.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Runs Work on a worker thread while the main thread keeps its event loop
// going, as the program's main thread does.
template <typename Work>
void RunOnWorker(Work work)
{
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  worker.join();
}

}  // namespace

TEST(MessageBox, MainThreadShowsTheProgramNameThenTextAndReturnsTheButton)
{
  EXPECT_EQ(MSG(QStringLiteral("x"), QStringLiteral("Error!"), mbOK, true), idOK);
  ASSERT_EQ(TestMessages().Count(), 1u);
  const TRecordedMessage box = TestMessages().Messages()[0];
  EXPECT_EQ(box.Text, QCoreApplication::applicationName() + QStringLiteral(":\r\n\r\nx"));
  EXPECT_FALSE(box.Text.contains(u'/'));
  EXPECT_EQ(box.Caption, QStringLiteral("Error!"));
}

TEST(MessageBox, WorkerWaitingGetsTheAnswer)
{
  TestMessages().QueueAnswers({idNo});
  int answer = -1;
  RunOnWorker([&] { answer = MSG(QStringLiteral("Sure?"), QStringLiteral("Warning!"), mbYesNo | mbIconQuestion); });
  EXPECT_EQ(answer, idNo);
}

TEST(MessageBox, WorkerNotWaitingGoesOnAtOnce)
{
  int answer = -1;
  std::thread worker([&] { answer = MSG(QStringLiteral("late"), QStringLiteral("Error!"), mbOK, false); });
  worker.join();  // would deadlock if the worker waited for the main thread
  EXPECT_EQ(answer, idNone);
  EXPECT_EQ(TestMessages().Count(), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(TestMessages().Count(), 1u);
}

// Where nobody may wait on a person (a listener's thread, a write into the
// log) a box never holds the caller, whatever Wait says: it is shown later
// by the main thread's event loop.
TEST(MessageBox, NobodyWaitsInsideANoWaitScope)
{
  {
    const TNoPersonWaitScope noWait;
    EXPECT_TRUE(NobodyMayWaitHere());
    EXPECT_EQ(MSG(QStringLiteral("main"), QStringLiteral("Error!"), mbYesNo, true), idNone);
    EXPECT_EQ(TestMessages().Count(), 0u);
  }
  EXPECT_FALSE(NobodyMayWaitHere());
  int answer = -1;
  std::thread worker([&] {
    const TNoPersonWaitScope noWait;
    answer = MSG(QStringLiteral("listener"), QStringLiteral("Error!"), mbOK, true);
  });
  worker.join();  // would deadlock if the worker waited for the main thread
  EXPECT_EQ(answer, idNone);
  QCoreApplication::processEvents();
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("main"));
  EXPECT_TRUE(TestMessages().Messages()[1].Text.endsWith("listener"));
}

// A burst of writes raising the same warning queues it once; another text,
// or the same one raised after the box was shown, is shown again.
TEST(MessageBox, SameQueuedBoxIsShownOnceUntilItIsShown)
{
  {
    const TNoPersonWaitScope noWait;
    for (int i = 0; i < 50; ++i) {
      MSG(QStringLiteral("Freq not equal BandADIF!"), QStringLiteral("Warning!"), mbOK, true);
    }
    MSG(QStringLiteral("other"), QStringLiteral("Warning!"), mbOK, true);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("Freq not equal BandADIF!"));
  EXPECT_TRUE(TestMessages().Messages()[1].Text.endsWith("other"));
  {
    const TNoPersonWaitScope noWait;
    MSG(QStringLiteral("Freq not equal BandADIF!"), QStringLiteral("Warning!"), mbOK, true);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(TestMessages().Count(), 3u);
}

TEST(MessageBox, ExceptionReportNamesTheSender)
{
  QPushButton button;
  button.setObjectName(QStringLiteral("OKButton"));
  ShowExceptionInfo(&button, std::runtime_error("boom"));
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(
      QStringLiteral("Class Type: QPushButton\r\nClass Name: OKButton\r\nSender.ClassName:QPushButton\r\n\r\nboom")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Exception error!"));
  ShowExceptionInfo("TRecord", std::runtime_error("bad"));
  EXPECT_TRUE(TestMessages().Messages()[1].Text.endsWith(QStringLiteral("Class Type: TRecord\r\n\r\nbad")));
}
