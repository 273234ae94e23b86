// Running outside programs: started from an argument list in their folder,
// found by name or path, and ended or closed only when this system started
// them, never a same-named program of another folder. The programs are
// copies of sleep and sh, so /proc names them by the copy's path.

#include "Utils/RunUtils.h"

#include "Utils/StartedPrograms.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// Runs while at least one of the two copies runs.
constexpr char LongRun[] = "300";

class RunUtilsTest : public testing::Test {
protected:
  // Folder/<Name>, a copy of the system program Source.
  QString CopyProgram(const QString& Folder, const QString& Name, const QString& Source)
  {
    QDir().mkpath(FRoot.path() + u'/' + Folder);
    const QString path = FRoot.path() + u'/' + Folder + u'/' + Name;
    EXPECT_TRUE(QFile::copy(Source, path)) << path.toStdString();
    return path;
  }

  static bool Runs(quint32 Pid)
  {
    TProcessInfo info;
    return ReadProcessInfo(static_cast<pid_t>(Pid), info) && info.State != 'Z';
  }

  QTemporaryDir FRoot;
};

TEST_F(RunUtilsTest, EndsOnlyTheCopyItStartedNotTheSameNameElsewhere)
{
  const QString ours =
      CopyProgram(QStringLiteral("ours"), QStringLiteral("zqhelper"), QStringLiteral("/usr/bin/sleep"));
  const QString theirs =
      CopyProgram(QStringLiteral("theirs"), QStringLiteral("zqhelper"), QStringLiteral("/usr/bin/sleep"));
  TChildProcess other;
  ASSERT_TRUE(other.Start(theirs, {QString::fromLatin1(LongRun)}, false));
  const quint32 started = RunProgram(ours, {QString::fromLatin1(LongRun)});
  ASSERT_NE(started, 0u);

  EXPECT_EQ(FindProcessByExeName(ours, true), started);
  EXPECT_EQ(FindProcessByExeName(theirs.toUpper(), true), quint32(other.Pid()));  // letter case ignored
  EXPECT_TRUE(IsProgramRunning(QStringLiteral("ZQHELPER"), false));

  EXPECT_FALSE(TerminateProgramByExeName(theirs, true));
  EXPECT_TRUE(other.Running());
  // By name alone, the one this system started is the one ended.
  EXPECT_TRUE(TerminateProgramByExeName(QStringLiteral("zqhelper"), false));
  EXPECT_FALSE(Runs(started));
  EXPECT_TRUE(other.Running());
  EXPECT_FALSE(TerminateProgramByExeName(QStringLiteral("zqhelper"), false));

  CloseProcessWindow(quint32(other.Pid()));
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(FindProcessByExeName(QStringLiteral("zqhelper"), false), quint32(other.Pid()));
}

TEST_F(RunUtilsTest, ClosesAStartedProgram)
{
  const QString helper =
      CopyProgram(QStringLiteral("bin"), QStringLiteral("zqclose"), QStringLiteral("/usr/bin/sleep"));
  const quint32 started = RunProgram(helper, {QString::fromLatin1(LongRun)});
  ASSERT_NE(started, 0u);
  CloseProcessWindow(started);
  EXPECT_FALSE(Runs(started));
  EXPECT_FALSE(IsProgramRunning(helper, true));
}

// A program that ignores SIGTERM is killed after the grace time.
TEST_F(RunUtilsTest, KillsAProgramThatIgnoresTheEndRequest)
{
  const QString shell = CopyProgram(QStringLiteral("bin"), QStringLiteral("zqstubborn"), QStringLiteral("/bin/sh"));
  const quint32 started =
      RunProgram(shell, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; while :; do sleep 1; done")});
  ASSERT_NE(started, 0u);
  EXPECT_TRUE(TerminateProgramByExeName(shell, true));
  EXPECT_FALSE(Runs(started));
}

// The arguments reach the program as they stand, in the given folder; with
// Wait the result is 0 once the program has ended.
TEST_F(RunUtilsTest, WaitsForAProgramRunInItsFolder)
{
  const QString touch = CopyProgram(QStringLiteral("bin"), QStringLiteral("zqtouch"), QStringLiteral("/usr/bin/touch"));
  const QString work = FRoot.path() + QStringLiteral("/work");
  QDir().mkpath(work);
  const QString name = QStringLiteral("a; touch injected");
  EXPECT_EQ(RunProgram(touch, {name}, true, work), 0u);
  EXPECT_TRUE(QFile::exists(work + u'/' + name));
  EXPECT_FALSE(QFile::exists(work + QStringLiteral("/injected")));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(RunUtilsTest, FailedStartsAreShown)
{
  const QString plainFile = FRoot.path() + QStringLiteral("/plain");
  QFile file(plainFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const struct {
    QString FileName;
    QString WorkDir;
    const char* Message;
  } cases[] = {
      {FRoot.path() + QStringLiteral("/missing"), QString(), "Can not find file to run:\r\n"},
      {plainFile, QString(), "Permission denied"},  // not executable
      {QStringLiteral("/usr/bin/true"), FRoot.path() + QStringLiteral("/nowhere"), "No such file or directory"},
  };
  for (const auto& test : cases) {
    TestMessages().Clear();
    EXPECT_EQ(RunProgram(test.FileName, {}, false, test.WorkDir), 0u) << test.Message;
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(test.Message));
  }
}

}  // namespace
