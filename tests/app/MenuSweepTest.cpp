// The menu sweep: every item of the main window's menus, chosen once in the
// running Zelqo3 on a 1280 x 1000 screen, must give the operator something:
// open a window, change a check, or say something in a message box; and no
// window it opens may lie partly off the screen. Items that end the program
// or hand the log to another program are left out. It takes minutes, so it
// runs on request only:
//   build/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='*MenuSweep*'
// It prints one line per item and, at the end, the items without feedback.

#include "tests/app/ZelqoProgram.h"
#include "tests/support/RigctldPeer.h"

#include <QRect>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Items that end or restart the program.
const QSet<QString> LeftOut = {QStringLiteral("ExitMenu"), QStringLiteral("RestartMenu")};

QRect RectOf(const QString& Text)
{
  const QStringList parts = Text.split(u',');
  return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

struct TSweepState {
  QStringList Windows;
  QStringList Boxes;
  QMap<QString, QString> Checks;
};

// A window by its class and name; a message box by its text too (a
// window's title may change by itself, as the entry's clock does).
QStringList WindowKeys(TZelqoProgram& Program)
{
  QStringList keys;
  for (const QString& window : Program.Windows()) {
    keys << (window.startsWith(QStringLiteral("QMessageBox\t")) ? window : window.section(u'\t', 0, 1));
  }
  return keys;
}

TSweepState StateOf(TZelqoProgram& Program)
{
  TSweepState state;
  state.Windows = WindowKeys(Program);
  state.Boxes = Program.Ask(QStringLiteral("boxes")).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : Program.Ask(QStringLiteral("actions")).split(u'\n', Qt::SkipEmptyParts)) {
    state.Checks[line.section(u'\t', 0, 0)] = line.section(u'\t', 4, 4);
  }
  return state;
}

// Closes what the item opened: boxes answered No, Cancel or OK, windows
// closed, until only the windows of Before show.
void CloseNewWindows(TZelqoProgram& Program, const QStringList& Before)
{
  for (int round = 0; round < 8; ++round) {
    QStringList opened;
    for (const QString& window : WindowKeys(Program)) {
      if (!Before.contains(window)) {
        opened << window;
      }
    }
    if (opened.isEmpty()) {
      return;
    }
    // A box first, as the operator must answer it before anything else:
    // the window that asks waits for the answer.
    const auto box = std::find_if(opened.begin(), opened.end(), [](const QString& Window) {
      return Window.startsWith(QStringLiteral("QMessageBox\t"));
    });
    const QString& window = box != opened.end() ? *box : opened.last();
    if (window.startsWith(QStringLiteral("QMessageBox\t"))) {
      for (const char* button : {"No", "Cancel", "Close", "OK"}) {
        if (Program.Command(QStringLiteral("button ") + QLatin1String(button))) {
          break;
        }
      }
    } else if (window.startsWith(QStringLiteral("QFileDialog\t"))) {
      // Cancelled as the operator does.
      Program.Command(QStringLiteral("key Escape"));
    } else if (!window.section(u'\t', 1, 1).isEmpty()) {
      Program.Command(QStringLiteral("closewindow ") + window.section(u'\t', 1, 1));
    } else {
      Program.Command(QStringLiteral("key Escape"));
    }
    WaitForCondition(300, [] { return false; });
  }
}

}  // namespace

TEST(AppMenuSweep, DISABLED_EveryMenuItemGivesFeedbackAndOpensOnTheScreen)
{
  TZelqoProgram program;
  program.SetScreen(1280, 1000);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  const QStringList items = program.Ask(QStringLiteral("actions")).split(u'\n', Qt::SkipEmptyParts);
  QStringList silent;
  QStringList offScreen;
  QStringList disabled;
  QStringList ended;
  for (const QString& line : items) {
    const QString name = line.section(u'\t', 0, 0);
    const QString caption = line.section(u'\t', 1, 1);
    if (LeftOut.contains(name)) {
      continue;
    }
    if (line.section(u'\t', 2, 2) != QLatin1String("1")) {
      disabled << name + QStringLiteral(" (") + caption + u')';
      continue;
    }
    // An item that ended the program is listed; the sweep goes on in a
    // new start.
    if (!program.Command(QStringLiteral("windows"))) {
      ended << name;
      program.Stop();
      ASSERT_TRUE(program.Start());
      ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
    }
    const TSweepState before = StateOf(program);
    if (!program.Command(QStringLiteral("menu ") + name)) {
      continue;
    }
    WaitForCondition(1500, [] { return false; });
    const TSweepState after = StateOf(program);
    QStringList feedback;
    for (const QString& window : after.Windows) {
      if (!before.Windows.contains(window)) {
        feedback << (window.startsWith(QStringLiteral("QMessageBox\t")) ? QStringLiteral("says: ")
                                                                        : QStringLiteral("opens: ")) +
                        window.section(u'\t', 1).replace(u'\t', u' ');
      }
    }
    if (after.Boxes.size() > before.Boxes.size() && feedback.isEmpty()) {
      feedback << QStringLiteral("said: ") + after.Boxes.last();
    }
    for (auto check = after.Checks.cbegin(); check != after.Checks.cend(); ++check) {
      if (before.Checks.value(check.key()) != check.value()) {
        feedback << QStringLiteral("check: ") + check.key() + u'=' + check.value();
      }
    }
    // A choice of a group that was already the chosen one answers by its
    // check, which stays.
    if (feedback.isEmpty() && after.Checks.value(name) == QLatin1String("1")) {
      feedback << QStringLiteral("stays chosen");
    }
    for (const QString& place : program.Ask(QStringLiteral("places")).split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList parts = place.split(u'\t');
      if (parts.size() == 4 && !RectOf(parts[3]).contains(RectOf(parts[2]))) {
        offScreen << name + QStringLiteral(": ") + place;
      }
    }
    std::cout << name.toStdString() << "\t" << caption.toStdString() << "\t"
              << (feedback.isEmpty() ? std::string("NO FEEDBACK") : feedback.join(QStringLiteral("; ")).toStdString())
              << std::endl;
    if (feedback.isEmpty()) {
      silent << name + QStringLiteral(" (") + caption + u')';
    }
    CloseNewWindows(program, before.Windows);
  }
  std::cout << "disabled items: " << disabled.join(QStringLiteral(", ")).toStdString() << std::endl;
  EXPECT_EQ(silent.join(u'\n').toStdString(), "");
  // The item before each of these ended the program.
  EXPECT_EQ(ended.join(u'\n').toStdString(), "");
  EXPECT_EQ(offScreen.join(u'\n').toStdString(), "");
  program.Command(QStringLiteral("close"));
  WaitForCondition(5000, [] { return false; });
}
