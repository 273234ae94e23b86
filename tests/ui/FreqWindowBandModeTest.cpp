// The frequency window's right click opens "Select band and mode" on its
// own, with no QSO entry window open.

#include "app/FreqRotorHooks.h"
#include "station/FreqWindow.h"
#include "tests/support/ModalDialogs.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <gtest/gtest.h>

TEST(FreqWindowBandModeTest, OpensWithoutTheQSOEntry)
{
  RegisterFreqRotorHooks();
  ASSERT_EQ(QSOEntryForm(), nullptr);
  ASSERT_TRUE(FreqWindowHooks().ShowBandModeSelect);
  bool shown = false;
  WhenModalShown<TBandModeSelectForm>([&](TBandModeSelectForm& Dialog) {
    shown = true;
    Dialog.reject();
  });
  FreqWindowHooks().ShowBandModeSelect();
  EXPECT_TRUE(shown);
}
