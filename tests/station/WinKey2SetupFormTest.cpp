// The WinKeyer settings window offscreen: it shows the stored settings (or
// its defaults), OK writes them where the keyer driver reads them, Cancel
// writes nothing.

#include "station/gui/WinKey2SetupForm.h"

#include "station/WinKey2.h"

#include "tests/station/RadioTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using WinKey2SetupFormTest = RadioTest;

QString LabelOf(const TWinKey2SetupForm& Form, const QSlider* Bar)
{
  return Form.findChild<QLabel*>(Bar->objectName() + QStringLiteral("Label"))->text();
}

TEST_F(WinKey2SetupFormTest, ShowsDefaultsWithFormattedValues)
{
  TWinKey2SetupForm form(nullptr, 2);
  EXPECT_EQ(form.windowTitle(), "WinKey2 setup");
  EXPECT_EQ(form.COMPortComboBox->currentText(), "COM1");
  EXPECT_EQ(form.KeyerModeComboBox->currentText(), "Iambic A");
  EXPECT_EQ(form.SpeedPotMaxTrackBar->value(), 30);
  EXPECT_EQ(form.SpeedPotMinTrackBar->value(), 15);
  EXPECT_EQ(LabelOf(form, form.DitDahRatioTrackBar), "1:3");
  EXPECT_EQ(LabelOf(form, form.DitDahWeightTrackBar), "0 %");
  EXPECT_EQ(LabelOf(form, form.PTTLeadDelayTrackBar), "0 ms.");
  form.PTTLeadDelayTrackBar->setValue(25);
  EXPECT_EQ(LabelOf(form, form.PTTLeadDelayTrackBar), "250 ms.");
  // The knob range stays ordered.
  form.SpeedPotMaxTrackBar->setValue(10);
  EXPECT_EQ(form.SpeedPotMinTrackBar->value(), 10);
  form.SpeedPotMinTrackBar->setValue(40);
  EXPECT_EQ(form.SpeedPotMaxTrackBar->value(), 40);
}

TEST_F(WinKey2SetupFormTest, OKWritesWhatTheDriverReads)
{
  {
    TWinKey2SetupForm form(nullptr, 2);
    form.KeyerModeComboBox->setCurrentText("Bug Mode");
    form.ToneFreqComboBox->setCurrentIndex(4);
    form.PTTEnabledCheckBox->setChecked(true);
    form.DitDahWeightTrackBar->setValue(70);
    form.PaddleOperationComboBox->setCurrentIndex(2);
    form.OKButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  const TQZIniFile file(WinKeySetupFileName(2));
  TWinKeySettings stored;
  stored.Read(file);
  EXPECT_EQ(stored.PortName, "COM1");
  EXPECT_EQ(stored.KeyerMode, "Bug Mode");
  EXPECT_EQ(stored.ToneIndex, 4);
  EXPECT_TRUE(stored.PTTEnabled);
  EXPECT_EQ(stored.Weight, 70);
  EXPECT_EQ(stored.PaddleOperationIndex, 2);
  EXPECT_EQ(stored.SpeedPotMax, 30);

  // Reopened, the window shows the stored settings.
  TWinKey2SetupForm again(nullptr, 2);
  EXPECT_EQ(again.KeyerModeComboBox->currentText(), "Bug Mode");
  EXPECT_EQ(again.DitDahWeightTrackBar->value(), 70);
}

TEST_F(WinKey2SetupFormTest, CancelWritesNothing)
{
  {
    TWinKey2SetupForm form(nullptr, 1);
    form.PTTEnabledCheckBox->setChecked(true);
    form.reject();
  }
  EXPECT_FALSE(QFile::exists(WinKeySetupFileName(1)));
}

}  // namespace
