// The windows' query thread: results come queued on the receiver's thread,
// a newer read interrupts the running one and only its result arrives, a
// log that cannot be opened is reported and not created, and a runner
// destroyed during a long read interrupts it and delivers nothing.

#include "contest/LogQueryRunner.h"

#include "Utils/ThreadHelper.h"
#include "platform/SqliteDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// A read that runs until it is interrupted (minutes otherwise).
qint64 EndlessCount(TSqlConnection& Log)
{
  return Log
      .QueryValue(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                                 "WHERE I < 10000000000) SELECT count(*) FROM N"))
      .toLongLong();
}

// Starts a read that runs until it is interrupted and waits until it runs;
// Delivered counts what it hands back.
void StartEndlessRead(TLogQueryRunner& Runner, const QString& LogFile, int& Delivered)
{
  auto started = std::make_shared<std::atomic<bool>>(false);
  Runner.Run(
      LogFile,
      [started](TSqlConnection& Log) {
        *started = true;
        return EndlessCount(Log);
      },
      [&Delivered](qint64) { ++Delivered; }, [&Delivered](const QString&) { ++Delivered; });
  ASSERT_TRUE(WaitUntil(10000, [started] { return started->load(); }));
}

class LogQueryRunnerTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    TSqlConnection log;
    ASSERT_TRUE(log.Open(LogFile(), somCreate));
    log.Execute(QStringLiteral("CREATE TABLE Log1 (Call TEXT); INSERT INTO Log1 VALUES ('DL1AA'), ('K1AA')"));
  }
  QString LogFile() const { return FDir.filePath(QStringLiteral("log.qzd2")); }
  static qint64 CountCalls(TSqlConnection& Log)
  {
    return Log.QueryValue(QStringLiteral("SELECT count(*) FROM Log1")).toLongLong();
  }

  QTemporaryDir FDir;
  QObject FReceiver;
};

TEST_F(LogQueryRunnerTest, ResultComesQueuedOnTheReceiversThread)
{
  TLogQueryRunner runner(&FReceiver);
  qint64 count = -1;
  QThread* thread = nullptr;
  runner.Run(
      LogFile(), CountCalls,
      [&](qint64 Count) {
        count = Count;
        thread = QThread::currentThread();
      },
      nullptr);
  EXPECT_TRUE(runner.Busy());
  EXPECT_EQ(count, -1);  // never within Run
  ASSERT_TRUE(WaitUntil(10000, [&] { return !runner.Busy(); }));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(thread, FReceiver.thread());
}

TEST_F(LogQueryRunnerTest, ANewerReadInterruptsTheRunningOneAndOnlyItsResultArrives)
{
  TLogQueryRunner runner(&FReceiver);
  int stale = 0;
  StartEndlessRead(runner, LogFile(), stale);
  qint64 count = -1;
  runner.Run(
      LogFile(), CountCalls, [&count](qint64 Count) { count = Count; }, nullptr);
  // Ten seconds are far less than the endless read would take.
  ASSERT_TRUE(WaitUntil(10000, [&] { return !runner.Busy(); }));
  EXPECT_EQ(count, 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(stale, 0);
  // A cancelled read delivers nothing either.
  runner.Run(
      LogFile(), CountCalls, [&stale](qint64) { ++stale; }, nullptr);
  runner.Cancel();
  EXPECT_FALSE(runner.Busy());
  SleepWithMessages(200);
  EXPECT_EQ(stale, 0);
}

TEST_F(LogQueryRunnerTest, AMissingLogIsReportedAndNotCreated)
{
  TLogQueryRunner runner(&FReceiver);
  const QString missing = FDir.filePath(QStringLiteral("none.qzd2"));
  QString error;
  bool done = false;
  runner.Run(
      missing, CountCalls, [&done](qint64) { done = true; }, [&error](const QString& Text) { error = Text; });
  ASSERT_TRUE(WaitUntil(10000, [&] { return !runner.Busy(); }));
  EXPECT_FALSE(done);
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  // A failing statement is reported the same way.
  runner.Run(
      LogFile(), [](TSqlConnection& Log) { return Log.QueryValue(QStringLiteral("SELECT * FROM NoTable")); },
      [&done](const QVariant&) { done = true; }, [&error](const QString& Text) { error = Text; });
  ASSERT_TRUE(WaitUntil(10000, [&] { return !runner.Busy(); }));
  EXPECT_FALSE(done);
  EXPECT_TRUE(error.contains(QStringLiteral("NoTable"))) << error.toStdString();
}

TEST_F(LogQueryRunnerTest, DestroyedDuringALongReadItInterruptsItAndDeliversNothing)
{
  int delivered = 0;
  {
    // Without the interrupt the destructor would wait for the endless read.
    TLogQueryRunner runner(&FReceiver);
    StartEndlessRead(runner, LogFile(), delivered);
  }
  SleepWithMessages(100);
  EXPECT_EQ(delivered, 0);
}

}  // namespace
