// The windows the main menu opens modally close by their close button and
// by Escape, and the opener frees each once, whatever the window's own
// delete-on-close setting.

#include "refdata/gui/GPSSettingForm.h"
#include "tests/support/ModalDialogs.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/MainMenuCommands.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ModalWindowsTest : public TProgramRun {};

TEST_F(ModalWindowsTest, TheGPSSetupClosesByItsCloseButtonAndByEscapeAndIsFreedOnce)
{
  Start();
  RegisterMainMenuCommands();
  const auto command = MainFormHooks().MenuCommands.find(QStringLiteral("GPSSetupMenu"));
  ASSERT_NE(command, MainFormHooks().MenuCommands.end());
  const std::function<void(TGPSSettingForm&)> closings[] = {
      [](TGPSSettingForm& Form) { Form.close(); },
      [](TGPSSettingForm& Form) { QTest::keyClick(&Form, Qt::Key_Escape); },
  };
  for (const auto& close : closings) {
    QPointer<TGPSSettingForm> shown;
    WhenModalShown<TGPSSettingForm>([&](TGPSSettingForm& Form) {
      shown = &Form;
      close(Form);
    });
    command->second();
    EXPECT_TRUE(shown.isNull()) << "the window outlived its command";
  }
}

}  // namespace
