// The terminal window's MMVARI strip under the offscreen platform, on a fake
// MMVARI control: shown only with that engine, the spectrum panel reading the
// control, its pop-up acting at the frequency under the mouse, the status
// bar's MMVARI panels, the panel's keys and the dial of its scale, and the
// colour editor reaching the panel.

#include "controls/gui/FFTPanelQZ.h"
#include "digital/MMVARIEngine.h"
#include "digital/MMVARITerminal.h"
#include "digital/gui/ChanelForm.h"
#include "digital/gui/ColorFFTForm.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/MMVARIStrip.h"
#include "tests/digital/EngineFakes.h"
#include "tests/station/CWFakes.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>

// Fixture for a real TDigitalForm whose MMVARI engine runs on a fake control. FControl and FRadio
// own nothing: they point at objects handed over to the engine and to the form, so they are valid
// only as long as those live and are set anew by the next OpenForm.
class TMMVARIStripTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    // The control's settings file of this test alone.
    SetDataFolder(FDir.path());
    SetViewIniFile(FView.get());
    // Written before OpenForm, because the terminal takes its engine from this setting when it is
    // activated.
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etMMVari);
    // Registering returns the factory that held the slot, kept so that TearDown can put it back.
    // The lambda captures the fixture and overwrites FControl each time an engine is made, so it
    // must not stay registered after the test.
    FPrevious = RegisterDigitalEngine(etMMVari, [this](TDigitalEngineHost& Host) -> std::unique_ptr<TDigitalEngine> {
      auto control = std::make_unique<TFakeMMVARI>();
      FControl = control.get();
      return std::make_unique<TMMVARIEngine>(Host, std::move(control), std::make_unique<TFakeEngineRadio>(FRadios));
    });
    TestMessages().Clear();
  }
  void TearDown() override
  {
    // The windows go first, while the engine slot and the settings file they were opened with are
    // still in place. Detaching the file earlier would leave a living form with a null settings
    // pointer.
    FreeChanelForms();
    FForm.reset();
    RegisterDigitalEngine(etMMVari, FPrevious);
    SetViewIniFile(nullptr);
    SetDataFolder(QString());
    TDigitalTest::TearDown();
  }
  void OpenForm()
  {
    auto radio = std::make_unique<TFakeEngineRadio>(FRadios);
    // The raw pointer is taken before the move, after which radio is empty.
    FRadio = radio.get();
    FForm = std::make_unique<TDigitalForm>(FMacroContext, nullptr, std::move(radio));
    FForm->show();
  }
  TMMVARIStrip& Strip() { return *FForm->MMVARIStrip; }
  TFFTPanelQZ& Panel() { return *Strip().FFTPanelQZ; }
  TMMVARIEngine& Engine() { return *Strip().Engine(); }
  void ClickStatus(int Panel)
  {
    // Panel is the zero-based index into StatusPanels; the tests use 1 for the mode, 7 for AFC, 8
    // for NET and 9 for ATC.
    QLabel* label = FForm->StatusPanels[size_t(Panel)];
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press synchronously, so the effect can be checked on the next line
    // without running the event loop. No release is sent: the panels act on the press.
    QApplication::sendEvent(label, &press);
  }
  // A right click on the spectrum at X opens its pop-up there.
  void RightClickSpectrum(int X)
  {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(X, 40), Panel().mapToGlobal(QPointF(X, 40)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&Panel(), &press);
    // The menu is hidden at once, but the frequency it was opened at stays remembered, and the
    // tests then call the strip's actions directly.
    Strip().SpectrumPopupMenu->hide();
  }

  TDigitalEngineFactory FPrevious;
  TRecordingRadios FRadios;
  TFakeMMVARI* FControl = nullptr;
  TFakeEngineRadio* FRadio = nullptr;
  TFakeMacroContext FMacroContext;
  // Declared last, so that it would be destroyed before the radios and the macro context it works
  // with.
  std::unique_ptr<TDigitalForm> FForm;
};

TEST_F(TMMVARIStripTest, ShownOnlyWhileTheMMVARIEngineIsOpen)
{
  // Both values are stored before the form is made, since the strip applies them to the panel when
  // it opens.
  FView->WriteInteger(QStringLiteral("DigitalForm"), QStringLiteral("StepFreq"), 5);
  FView->WriteInteger(QStringLiteral("DigitalForm"), QStringLiteral("WidthFreq"), 2000);
  OpenForm();
  ASSERT_TRUE(Strip().isVisible());
  EXPECT_NE(Panel().MMVARI(), nullptr) << "the panel reads the control";
  EXPECT_EQ(Panel().MouseWheelFreqStep, 5);
  EXPECT_EQ(Panel().WidthFreq(), 2000);
  EXPECT_TRUE(Strip().WidthButtons[1]->isChecked()) << "the 2000 Hz button";
  EXPECT_EQ(Strip().ModeCombo->count(), FControl->wModeMax());
  EXPECT_EQ(FForm->StatusPanels[1]->text(), "Mode : " + FControl->strMode(0));

  // The mode combo brings the mode's speeds, the width button the width.
  Strip().ModeCombo->setCurrentIndex(5);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is raised
  // by hand to make the strip act on the new index.
  emit Strip().ModeCombo->activated(5);  // rtty-L
  EXPECT_EQ(FControl->wMode(0), 5);
  EXPECT_EQ(Strip().SpeedCombo->count(), 3);
  EXPECT_EQ(Strip().SpeedCombo->currentText(), "45.45");
  // The speed is changed behind the strip's back; the combo follows only when Refresh reads the
  // control again.
  FControl->SetdblSpeed(0, 75);
  Strip().Refresh();
  EXPECT_EQ(Strip().SpeedCombo->currentText(), "75") << "the entry of the control's speed";
  Strip().WidthButtons[2]->click();
  EXPECT_EQ(Panel().WidthFreq(), 1000);
  Panel().SetWaterfallSpeed(4);
  // The default of 0 differs from the expected 4, so a missing key would fail the check.
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("WaterfallSpeed"), 0), 4);

  // Another engine: no strip, the panel reads nothing, its keys are kept.
  FForm->Terminal().SetActiveDigital(false);
  EXPECT_FALSE(Strip().isVisible());
  EXPECT_EQ(Panel().MMVARI(), nullptr);
  // 2000 was stored at the start and 1000 was clicked since, so reading 1000 shows that the
  // current width was written back.
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("DigitalForm"), QStringLiteral("WidthFreq"), 0), 1000);
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("DigitalForm"), QStringLiteral("StepFreq"), 0), 5);
  // The engine setting is changed while the terminal is inactive and takes effect at the next
  // activation.
  FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etSDC);
  FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("SDCPort"), FreeTcpPort());
  FForm->Terminal().SetActiveDigital(true);
  EXPECT_FALSE(Strip().isVisible());
}

TEST_F(TMMVARIStripTest, StatusPanelsSwitchTheControlsFunctions)
{
  OpenForm();
  // Known starting states, AFC and ATC off and NET on, so that every accepted click below shows as
  // a flip.
  FControl->SetbAFC(0, false);
  FControl->SetbNET(true);
  FControl->SetbATC(false);
  ClickStatus(7);
  EXPECT_TRUE(FControl->bAFC(0));
  // A star before the name marks a function that is on; NET below, switched off, has none.
  EXPECT_EQ(FForm->StatusPanels[7]->text(), "*AFC");
  EXPECT_TRUE(Strip().AFCButton->isChecked());
  ClickStatus(9);
  EXPECT_TRUE(FControl->bATC());
  EXPECT_FALSE(Strip().TimingEdit->isEnabled()) << "the timing edit only while ATC is off";

  // NET stays while transmitting.
  FForm->Terminal().TX();
  // The same click is sent twice, first in transmit, where NET stays on, then after RX_Now, where
  // it goes off. This shows that the transmit state is what blocks it.
  ClickStatus(8);
  EXPECT_TRUE(FControl->bNET());
  FForm->Terminal().RX_Now();
  ClickStatus(8);
  EXPECT_FALSE(FControl->bNET());
  EXPECT_EQ(FForm->StatusPanels[8]->text(), "NET");
  EXPECT_TRUE(Strip().TxCarrierCombo->isEnabled()) << "the TX carrier is free without NET";
}

TEST_F(TMMVARIStripTest, ThePopupActsAtTheFrequencyUnderTheMouse)
{
  OpenForm();
  RightClickSpectrum(100);
  // The carrier frequency is cut to whole hertz, as the pop-up's own value is; the later checks
  // compare the control with this number.
  const int freq = int(Panel().MouseFreqCarrier());
  ASSERT_EQ(Strip().PopupAudioFreq(), freq);
  // Zero would prove nothing below, as it could also be a value that was never set.
  ASSERT_GT(freq, 0);

  FControl->SetbNET(true);
  FControl->SetbTX(true);
  // With the control transmitting the call changes nothing. Once bTX is off, the same call turns
  // NET off and moves the TX carrier to freq.
  Strip().SetTxFreqHere();
  EXPECT_TRUE(FControl->bNET()) << "not while transmitting";
  FControl->SetbTX(false);
  Strip().SetTxFreqHere();
  EXPECT_FALSE(FControl->bNET());
  EXPECT_EQ(FControl->wTxCarrier(), freq);

  Strip().SetNotchHere();
  // Asserted, because the next line reads notch 0, which exists only when the count is 1.
  ASSERT_EQ(FControl->wNumNotches(), 1);
  EXPECT_EQ(FControl->wNotches(0), freq);
  EXPECT_TRUE(Strip().ClearNotchMenu->isVisible());
  Strip().ClearAllNotches();
  EXPECT_EQ(FControl->wNumNotches(), 0);
  EXPECT_FALSE(Strip().ClearNotchMenu->isVisible());

  Strip().SetNote(QStringLiteral("DX"));
  ASSERT_EQ(Panel().NotesCount(), 1);
  // A note is placed at MouseFreq, whereas the carrier and notch actions above use the value of
  // MouseFreqCarrier.
  EXPECT_EQ(Panel().Note(0).Freq, Panel().MouseFreq());
  Strip().ClearNote();
  EXPECT_EQ(Panel().NotesCount(), 0);

  // Sub-channel 2 listens where the pop-up opened.
  Strip().OpenChanel(2);
  ASSERT_NE(FindChanelForm(2), nullptr);
  EXPECT_TRUE(FindChanelForm(2)->isVisible());
  EXPECT_EQ(FindChanelForm(2)->windowTitle(), "Chanel 2");
  EXPECT_TRUE(FControl->bRxEnabled(2));
  EXPECT_EQ(FControl->wRxCarrier(2), freq);
  // Sub-channels are numbered from 1 in the menu array, so sub-channel 2 has its menu at index 1.
  EXPECT_TRUE(Strip().ChanelMenus[1]->isChecked());
  Strip().CloseAllChanels();
  EXPECT_FALSE(FControl->bRxEnabled(2));
  EXPECT_FALSE(Strip().ChanelMenus[1]->isChecked());
}

TEST_F(TMMVARIStripTest, TheScaleShowsTheSignalsRadioFrequency)
{
  // The carrier is added for LSB, 14070000 + 1500 = 14071500, and subtracted otherwise, 14070000 -
  // 1500 = 14068500.
  FRadios.Rx = 14070000;
  FRadios.Carrier = 1500;
  OpenForm();
  FRadio->Lsb = true;
  // Lsb was changed after the form opened, so the panel learns of it only through a notification.
  // This one is the frequency change; the mode change further down is the second way to the same
  // update.
  FForm->Terminal().RxFreqChangeProc();
  EXPECT_EQ(Panel().FreqHz(), 14071500u);
  EXPECT_TRUE(Panel().LSB());
  FRadio->Lsb = false;
  FForm->ModeChangeProc();
  EXPECT_EQ(Panel().FreqHz(), 14068500u);
  EXPECT_FALSE(Panel().LSB());
  Strip().NotShowFreqMenu->trigger();
  EXPECT_EQ(Panel().FreqHz(), 0u) << "No-show the Rig frequency";
}

TEST_F(TMMVARIStripTest, KeepsItsButtonsAndTakesTheColours)
{
  OpenForm();
  FControl->SetwRxCarrier(0, 1000);
  Strip().BPFButtons[2]->click();
  EXPECT_EQ(Engine().BPFButton(), 2);
  EXPECT_TRUE(FControl->bCustomFilter());
  // Destroys the first form together with its radio, so FRadio must not be used until OpenForm
  // sets it again. The filter choice has to survive in the settings for the second form to find
  // it.
  FForm.reset();

  OpenForm();
  EXPECT_TRUE(Strip().BPFButtons[2]->isChecked()) << "BPF2Button.Down kept";
  EXPECT_EQ(Engine().BPFButton(), 2) << "and in force";

  // A colour changed in the editor reaches the terminal's panel at once.
  TColorFFTForm editor;
  // Row 0 is the background. The editor's OK is not pressed, so the panel takes the colour from
  // the change itself.
  editor.SetRowColor(0, QColorToColor(QColor(10, 20, 30)));
  EXPECT_EQ(Panel().FFTColor_Background, QColor(10, 20, 30));
}

// The source passes indexes 0 to 4 on to the control, 0 being the main receiver. Above that it
// answers false or 0 and drops writes.
TEST(MMVARISpectrumSource, ReadsTheControlsFourSubChannelsOnly)
{
  TFakeMMVARI control;
  TMMVARISpectrumSource source(control);
  control.SetbRxEnabled(4, true);
  control.SetwRxCarrier(4, 1800);
  EXPECT_TRUE(source.bRxEnabled(4));
  EXPECT_EQ(source.wRxCarrier(4), 1800);
  EXPECT_FALSE(source.bRxEnabled(5)) << "the panel asks about nine";
  EXPECT_EQ(source.wRxCarrier(9), 0);
  source.SetwRxCarrier(7, 900);
  // The write to index 7 was ignored rather than clamped to the last valid index, which would have
  // turned 1800 into 900.
  EXPECT_EQ(control.wRxCarrier(4), 1800);
  // 2700 is the upper limit: a step up from it stays there, while 1500 stepped by -1 gives 1499.
  EXPECT_EQ(StepCarrier(2700, 1), 2700);
  EXPECT_EQ(StepCarrier(1500, -1), 1499);
  EXPECT_FALSE(SetTxCarrierText(control, QStringLiteral("15x0")));
  // The carrier was never set in this test, so 1500 is the value the fake starts with.
  EXPECT_EQ(control.wTxCarrier(), 1500) << "not a number keeps the carrier";
}
