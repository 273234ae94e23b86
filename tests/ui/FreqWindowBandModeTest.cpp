// The frequency window's right click opens "Select band and mode" on its
// own, with no QSO entry window open.

#include "Utils/gui/FormRegistry.h"
#include "app/FreqRotorHooks.h"
#include "station/gui/FreqForm.h"
#include "tests/support/ModalDialogs.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

TEST(FreqWindowBandModeTest, OpensWithoutTheQSOEntry)
{
  RegisterFreqRotorHooks();
  ASSERT_EQ(QSOEntryForm(), nullptr);
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TFreqForm"), nullptr));
  auto* form = qobject_cast<TFreqForm*>(window.get());
  ASSERT_NE(form, nullptr);
  bool shown = false;
  WhenModalShown<TBandModeSelectForm>([&](TBandModeSelectForm& Dialog) {
    shown = true;
    Dialog.reject();
  });
  QTest::mousePress(form->FreqPanel, Qt::RightButton);
  EXPECT_TRUE(shown);
}
