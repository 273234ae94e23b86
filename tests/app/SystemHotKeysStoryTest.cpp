// The real program started with its system-wide hot keys on, on a desktop
// that has none (the offscreen platform): its messages window comes up to
// say so; with the keys off it stays closed.

#include "tests/app/ZelqoProgram.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

namespace {

bool MessagesWindowShown(TZelqoProgram& Program)
{
  return Program.Windows().filter(QStringLiteral("\tShowMessagesForm\t")).size() == 1;
}

}  // namespace

TEST(AppSystemHotKeys, WithoutAnX11DesktopTheMessagesWindowComesUpWhenTheKeysAreOn)
{
  for (const bool on : {false, true}) {
    TZelqoProgram program;
    program.WriteSetting(QStringLiteral("HotKeys"), QStringLiteral("UseHotKeys"),
                         on ? QStringLiteral("True") : QStringLiteral("False"));
    ASSERT_TRUE(program.Start());
    // The keys are registered once the view's windows are open.
    ASSERT_TRUE(program.Command(QStringLiteral("wait GridForm 60000")));
    if (on) {
      EXPECT_TRUE(WaitForCondition(TZelqoProgram::TimeoutMs, [&] { return MessagesWindowShown(program); }));
    } else {
      EXPECT_FALSE(MessagesWindowShown(program)) << program.Windows().join(u'\n').toStdString();
    }
    EXPECT_TRUE(program.Stop());
  }
}
