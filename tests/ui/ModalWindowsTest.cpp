// The windows the main menu opens modally close by their close button and
// by Escape, and the opener frees each once, whatever the window's own
// delete-on-close setting.

#include <QAction>
#include <QPointer>
#include <QTest>
#include "refdata/gui/GPSSettingForm.h"
#include "tests/support/ModalDialogs.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

namespace {

class ModalWindowsTest : public TProgramRun {};

TEST_F(ModalWindowsTest, TheGPSSetupClosesByItsCloseButtonAndByEscapeAndIsFreedOnce)
{
  Start();
  QAction* item = FForm->findChild<QAction*>(QStringLiteral("GPSSetupMenu"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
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
    item->trigger();
    EXPECT_TRUE(shown.isNull()) << "the window outlived its command";
  }
}

}  // namespace
