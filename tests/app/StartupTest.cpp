// The real program comes up on the prepared data folder without a single
// message box, shows its main window, the QSO entry and the log grid, and
// ends as its close button ends it; and which of the tool windows of the
// "Windows" menu the running program can open.

#include "tests/app/ZelqoProgram.h"

#include <gtest/gtest.h>

TEST(AppStartup, ComesUpCleanAndEndsByItsCloseButton)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  EXPECT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  EXPECT_TRUE(program.Command(QStringLiteral("wait GridForm 60000")));
  EXPECT_TRUE(program.Stop());
}

// Opens every tool window of the main menu in turn and prints what came of
// it. A window opens while its menu item runs, so no waiting is needed.
// Fails only when the program ends or stops answering.
TEST(AppStartup, ListsTheToolWindowsTheProgramOpens)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  QStringList report;
  ASSERT_TRUE(program.OpenEveryToolWindow(report));
  std::printf("%s\n", report.join(u'\n').toUtf8().constData());
  program.Stop();
}
