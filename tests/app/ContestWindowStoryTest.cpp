// The contest window takes the QSO entry's place in the real program: the
// entry closes when the contest window opens and comes back when it closes.
// The test's program folder holds no rules plug-in, so opening the last
// contest says so; the window stays open without a contest.

#include "tests/app/ZelqoProgram.h"

#include <gtest/gtest.h>

TEST(AppContestWindow, TheQSOEntryComesBackWhenTheContestWindowCloses)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  ASSERT_TRUE(program.Command(QStringLiteral("menu ContestMainMenu")));
  ASSERT_TRUE(program.AnswerBox(QStringLiteral("contest_default.so not found"), QStringLiteral("OK")));
  ASSERT_TRUE(program.Command(QStringLiteral("wait ContestMain 60000")));
  QString entry;
  EXPECT_FALSE(program.Command(QStringLiteral("exists QSOEntryForm"), &entry) && entry == QStringLiteral("visible"));
  ASSERT_TRUE(program.Command(QStringLiteral("closewindow ContestMain")));
  EXPECT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  EXPECT_TRUE(program.Stop());
}
