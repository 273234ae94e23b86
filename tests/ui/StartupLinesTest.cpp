// Lines of the start-up window that tell what the program waits for: a log
// switch that keeps the view rebuilds the previous-QSO frames and the
// worked/confirmed statistic, and closing the QSO entry waits for its running
// look-up thread.

#include "contest/gui/WorkedConfirmedForm.h"
#include "logstore/DataBaseModule.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/ui/MainFormFixture.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/StartupReport.h"
#include "ui/gui/PrevQSOForm.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

class LogSwitchLines : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    // Nothing of the log is asked: no log file, no active call.
    static TFakeWkdCfmPeer noLog;
    RegisterWorkedConfirmedForm(noLog);
    Start();
  }
};

TEST_F(LogSwitchLines, AnotherLogInTheSameViewRebuildsThePreviousQSOAndStatisticWindows)
{
  FForm->WindowMenuClick(QStringLiteral("PrevQSOMenu"));
  FForm->WindowMenuClick(QStringLiteral("WorkedConfirmedMenu"));
  TPrevQSOForm* previous = PrevQSOForm();
  TWorkedConfirmedForm* statistic = WorkedConfirmedForm();
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(statistic, nullptr);
  ASSERT_FALSE(previous->PrevQSOFrame.empty());
  ASSERT_FALSE(statistic->Frames().empty());
  const QPointer<QWidget> oldFrame = previous->PrevQSOFrame.front();
  const QPointer<QWidget> oldStatistic = statistic->Frames().front();
  FForm->LogDataModule()->CreateTable(QStringLiteral("Second"));
  FSequence.clear();

  ASSERT_TRUE(FForm->LogDataModule()->SetLogName(QStringLiteral("Second")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ExpectInOrder(FSequence, {QStringLiteral("STEP Show statistic Previous QSO..."),
                            QStringLiteral("STEP Create awards statistic...")});
  EXPECT_TRUE(oldFrame.isNull());
  EXPECT_FALSE(previous->PrevQSOFrame.empty());
  EXPECT_TRUE(oldStatistic.isNull());
  EXPECT_FALSE(statistic->Frames().empty());
}

TEST_F(LogSwitchLines, ALogSwitchWithoutThoseWindowsShowsNeitherLine)
{
  FForm->LogDataModule()->CreateTable(QStringLiteral("Second"));
  FSequence.clear();
  ASSERT_TRUE(FForm->LogDataModule()->SetLogName(QStringLiteral("Second")));
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP Show statistic Previous QSO...")));
  EXPECT_FALSE(FSequence.contains(QStringLiteral("STEP Create awards statistic...")));
}

class EntryCloseLines : public TQSOEntryFixture {
protected:
  void TearDown() override
  {
    SetStepObserver(nullptr);
    TQSOEntryFixture::TearDown();
  }
};

// The look-up thread is held at the reference databases' lock, which its
// service check takes, until the window has said what it waits for.
TEST_F(EntryCloseLines, ClosingTheEntryWhileItsLookUpRunsSaysItWaitsForTheThread)
{
  ASSERT_TRUE(CopyShippedDatabases(FDir.path() + "/DATA/"));
  TDataBaseModule references(FDir.path());
  SetDataBaseModule(&references);
  std::unique_lock<std::recursive_mutex> held(references.Lock());
  QStringList lines;
  SetStepObserver([&](const QString& Text) {
    lines << Text;
    if (held.owns_lock()) {
      held.unlock();
    }
  });
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "DL1ABC");
  form.SearchInLocalBaseTimerTimer();
  ASSERT_NE(form.QSOEntryDataThread(), nullptr);
  EXPECT_FALSE(form.QSOEntryDataThread()->Finished());

  FForm.reset();
  SetDataBaseModule(nullptr);
  EXPECT_EQ(lines, QStringList{QStringLiteral("Wait end QSOEntryForm.QSOEntryDataThread")});
}

TEST_F(EntryCloseLines, ClosingTheEntryAfterItsLookUpEndedSaysNothing)
{
  QStringList lines;
  SetStepObserver([&](const QString& Text) { lines << Text; });
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "DL1ABC");
  form.SearchInLocalBaseTimerTimer();
  ASSERT_NE(form.QSOEntryDataThread(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.QSOEntryDataThread()->Finished(); }, 5000));

  FForm.reset();
  EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

}  // namespace
