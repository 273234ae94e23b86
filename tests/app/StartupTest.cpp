// The real program comes up on the prepared data folder without a single
// message box, shows its main window, the QSO entry and the log grid, and
// ends as its close button ends it; and which of the tool windows of the
// "Windows" menu the running program can open.

#include "tests/app/ZelqoProgram.h"
#include "ui/WindowMenu.h"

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
// it: "open" (its window shows), "not registered" (the item is greyed: the
// program has no factory for it), "no window", and the text of each message
// box its opening showed (closed again at once). A window opens while its
// menu item runs, so no waiting is needed. Fails only when the program ends
// or stops answering.
TEST(AppStartup, ListsTheToolWindowsTheProgramOpens)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  QStringList report;
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.WindowName.isEmpty()) {
      continue;
    }
    // The windows are named after their menu's window name.
    const QString window = row.WindowName + QStringLiteral("Form");
    QString state;
    QString visible;
    if (program.Command(QStringLiteral("exists ") + window, &visible) && visible == QStringLiteral("visible")) {
      state = QStringLiteral("open");
    } else if (const testing::AssertionResult opened = program.Command(QStringLiteral("menu ") + row.MenuName);
               !opened) {
      state = QString::fromStdString(opened.message()).contains(QStringLiteral("disabled"))
                  ? QStringLiteral("not registered")
                  : QString::fromStdString(opened.message());
    } else {
      for (const QString& open : program.Windows()) {
        if (open.startsWith(QStringLiteral("QMessageBox\t")) || open.startsWith(QStringLiteral("QDialog\t")) ||
            open.startsWith(QStringLiteral("QFileDialog\t"))) {
          state += QStringLiteral("[") + open.section(u'\t', 2).replace(u'\t', u' ') + QStringLiteral("] ");
          program.Command(QStringLiteral("closewindow ") + open.section(u'\t', 0, 0));
        }
      }
      state += program.Command(QStringLiteral("exists ") + window, &visible) && visible == QStringLiteral("visible")
                   ? QStringLiteral("open")
                   : QStringLiteral("no window");
      if (row.Params & fcpModal) {
        program.Command(QStringLiteral("closewindow ") + window);
      }
    }
    report << row.MenuName + QStringLiteral(" -> ") + window + QStringLiteral(": ") + state;
    ASSERT_TRUE(program.Command(QStringLiteral("windows"))) << report.join(u'\n').toStdString();
  }
  std::printf("%s\n", report.join(u'\n').toUtf8().constData());
  program.Stop();
}
