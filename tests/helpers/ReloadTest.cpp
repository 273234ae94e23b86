// Reload, the restarter, run as it ships: copied into a folder beside a fake
// main program "Zelqo3" (a copy of sleep), it must wait for that program to
// end and then start the program of its command line with each argument
// whole.

#include "tests/support/ChildProcess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  while (!Done()) {
    if (timer.elapsed() > TimeoutMs) {
      return false;
    }
    QThread::msleep(20);
  }
  return true;
}

class ReloadTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Folder.isValid());
    Reload = Folder.filePath(QStringLiteral("Reload"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_RELOAD), Reload));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), Folder.filePath(QStringLiteral("Zelqo3"))));
    QFile::setPermissions(Folder.filePath(QStringLiteral("Zelqo3")), QFile::ExeOwner | QFile::ReadOwner);
  }

  QString Output() const { return Folder.filePath(QStringLiteral("out.txt")); }

  QTemporaryDir Folder;
  QString Reload;
};

TEST_F(ReloadTest, WaitsForTheMainProgramThenStartsTheCommandLineWithEachArgumentWhole)
{
  TChildProcess mainProgram;
  ASSERT_TRUE(mainProgram.Start(Folder.filePath(QStringLiteral("Zelqo3")), {QStringLiteral("1.5")}, false));
  QThread::msleep(200);
  TChildProcess reload;
  // The started program writes the time it ran and the arguments it got.
  const QString script = QStringLiteral("date +%s%N > \"$0\"; printf '%s\\n' \"$@\" >> \"$0\"");
  ASSERT_TRUE(reload.Start(Reload,
                           {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, Output(),
                            QStringLiteral("two words"), QStringLiteral("/Base=My Log.qzd2")},
                           false, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}));
  ASSERT_TRUE(WaitFor([&] { return !mainProgram.Running(); }, 10000));
  const qint64 mainEnded = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(WaitFor([&] { return !reload.Running(); }, 10000));
  ASSERT_TRUE(WaitFor([&] { return QFile(Output()).size() > 0; }, 5000));
  QFile out(Output());
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  // Started after the main program ended (the poll is 50 ms; allow the clock
  // of this check some slack).
  EXPECT_GE(lines[0].toLongLong() / 1000000, mainEnded - 200);
  EXPECT_EQ(lines[1], QStringLiteral("two words"));
  EXPECT_EQ(lines[2], QStringLiteral("/Base=My Log.qzd2"));
}

}  // namespace
