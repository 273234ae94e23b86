// The programs started with the log: a fake program (a shell script that
// notes its folder and arguments, renaming the note into place so that it is
// never seen half written) listed in "Programs.lst" starts in its own
// folder with its parameters as separate arguments, and "CloseOnExit" ends
// only the copies this program started.

#include "ui/ProgramsOnStart.h"

#include "tables/VolgaTable.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int StartWaitMs = 10000;

const QByteArray FakeProgram =
    "#!/bin/sh\n"
    "trap 'exit 0' TERM\n"
    "printf '%s\\n' \"$PWD\" \"$@\" > \"$$.note\"\n"
    "mv \"$$.note\" \"$$.started\"\n"
    "while :; do sleep 0.1; done\n";

class ProgramsOnStartTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FRoot.isValid());
    FProgramFolder = FRoot.path() + QStringLiteral("/fake program");
    ASSERT_TRUE(QDir().mkpath(FProgramFolder));
    FProgram = FProgramFolder + QStringLiteral("/fake.sh");
    QFile script(FProgram);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(FakeProgram);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FListFile = ProgramsListFile(false, QString(), FRoot.path() + u'/');
  }

  void WriteList(const std::vector<TListedProgram>& Programs)
  {
    TVolgaTable table;
    ASSERT_TRUE(OpenProgramsTable(table, FListFile));
    for (const TListedProgram& program : Programs) {
      table.Append();
      table.FieldByName(QStringLiteral("ProgramName"))->SetAsString(program.Name);
      table.FieldByName(QStringLiteral("ProgramPath"))->SetAsString(program.Path);
      table.FieldByName(QStringLiteral("ProgramParametrs"))->SetAsString(program.Parameters);
      table.Post();
    }
    ASSERT_TRUE(table.SaveToFile(FListFile));
  }

  // The notes of the copies started so far, by process id.
  std::map<pid_t, QStringList> Started() const
  {
    std::map<pid_t, QStringList> started;
    for (const QString& name : QDir(FProgramFolder).entryList({QStringLiteral("*.started")})) {
      QFile file(FProgramFolder + u'/' + name);
      if (file.open(QIODevice::ReadOnly)) {
        started[name.chopped(8).toInt()] = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
      }
    }
    return started;
  }

  static bool Running(pid_t Pid) { return kill(Pid, 0) == 0 && !IsZombie(Pid); }
  static bool IsZombie(pid_t Pid)
  {
    TProcessInfo info;
    return ReadProcessInfo(Pid, info) && info.State == 'Z';
  }

  QTemporaryDir FRoot;
  QString FProgramFolder;
  QString FProgram;
  QString FListFile;
};

TEST_F(ProgramsOnStartTest, StartsWithItsArgumentsInItsFolderAndClosesOnlyItsOwnCopies)
{
  WriteList({{QStringLiteral("Fake"), FProgram, QStringLiteral("-c one \"two words\" 'three;rm'")}});
  // The operator's copy, started earlier and kept across a close without "CloseOnExit".
  TProgramsOnStart operatorCopy;
  operatorCopy.StartProgramsOnStart(FListFile);
  ASSERT_TRUE(WaitForCondition(StartWaitMs, [this] { return Started().size() == 1; }));
  const pid_t kept = Started().begin()->first;
  operatorCopy.CloseProgramsOnExit(false);

  TProgramsOnStart log;
  log.StartProgramsOnStart(FListFile);
  ASSERT_TRUE(WaitForCondition(StartWaitMs, [this] { return Started().size() == 2; }));
  pid_t ours = 0;
  for (const auto& [pid, note] : Started()) {
    // Single quotes are plain characters, and no shell sees the ";".
    EXPECT_EQ(note, QStringList({FProgramFolder, "-c", "one", "two words", "'three;rm'"}));
    ours = pid == kept ? ours : pid;
  }
  log.CloseProgramsOnExit(true);
  // Closing asks; the program takes a moment to end.
  EXPECT_TRUE(WaitForCondition(StartWaitMs, [ours] { return !Running(ours); }));
  EXPECT_TRUE(Running(kept));
  kill(kept, SIGTERM);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(ProgramsOnStartTest, AMissingOrUnreadableListStartsNothing)
{
  TProgramsOnStart log;
  log.StartProgramsOnStart(FListFile);
  QFile garbage(FListFile);
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a table");
  garbage.close();
  EXPECT_TRUE(ReadProgramsList(FListFile).empty());
  log.StartProgramsOnStart(FListFile);
  log.CloseProgramsOnExit(true);
  EXPECT_TRUE(Started().empty());
}

TEST(ProgramsListFile, LiesInTheViewFolderOnlyWhenLinkedToViews)
{
  EXPECT_EQ(ProgramsListFile(true, QStringLiteral("/v/"), QStringLiteral("/i/")), QStringLiteral("/v/Programs.lst"));
  EXPECT_EQ(ProgramsListFile(false, QStringLiteral("/v/"), QStringLiteral("/i/")), QStringLiteral("/i/Programs.lst"));
}

}  // namespace
