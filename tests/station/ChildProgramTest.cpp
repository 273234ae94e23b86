// A helper program started and ended by its own process id: one that heeds
// SIGTERM and one that ignores it both end and are reaped.

#include "station/ChildProgram.h"

#include "tests/support/RigctldPeer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int WaitMs = 10000;
// Short, so the test does not wait out the program's own grace time.
constexpr int GraceMs = 200;

}  // namespace

TEST(ChildProgramTest, EndsItsChildWhetherItHeedsTermOrNot)
{
  struct TChildCase {
    const char* Why;
    const char* Script;  // run by /bin/sh; writes the file $1 once it is set up
  };
  const TChildCase cases[] = {
      {"heeds SIGTERM", "echo > \"$1\"; exec sleep 60"},
      {"ignores SIGTERM", "trap '' TERM; echo > \"$1\"; exec sleep 60"},
  };
  for (const TChildCase& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ready = folder.filePath(QStringLiteral("ready"));
    TChildProgram child;
    QString error;
    ASSERT_TRUE(child.Start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QLatin1String(c.Script), QStringLiteral("sh"), ready}, error))
        << c.Why << qPrintable(error);
    const pid_t pid = child.Pid();
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return QFile::exists(ready); })) << c.Why;
    EXPECT_TRUE(child.Running()) << c.Why;
    child.Stop(GraceMs);
    EXPECT_FALSE(child.Running()) << c.Why;
    // Reaped: the process id names no process any more.
    EXPECT_NE(kill(pid, 0), 0) << c.Why;
  }
}
