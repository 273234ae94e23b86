// The radio spectrum window and the spectrum colours: the dial of the scale,
// the settings of each radio, the spectrum of a real sound path (a private
// PulseAudio server, a tone played by sox into its null sink and recorded
// from the remapped monitor), and the colour editor's markers and storing.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/gui/FFTPanelQZ.h"
#include "digital/FFTColors.h"
#include "digital/RadioSpectrum.h"
#include "digital/gui/ColorFFTForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "station/SoundDevices.h"
#include "tests/digital/EngineFakes.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

// The third argument is LSB, which adds the carrier to the dial; without it the carrier is
// subtracted. The last argument hides the frequency and overrides both, giving 0.
TEST(RadioSpectrum, TheScaleStartsAtTheSignalsRadioFrequency)
{
  EXPECT_EQ(SpectrumDialFreq(14070000, 1500, true, false), 14071500u);
  EXPECT_EQ(SpectrumDialFreq(14070000, 1500, false, false), 14068500u);
  EXPECT_EQ(SpectrumDialFreq(14070000, 1500, true, true), 0u) << "No-show the Rig frequency";
}

TEST(FFTColorLevels, MarkersAndLevelsRoundToTheBar)
{
  // A level is the marker's position scaled from the bar's width to 256 steps, here one to one.
  EXPECT_EQ(LevelFromMarker(128, 256), 128);
  // 100 * 200 / 256 = 78.1 rounds to 78, and back 78 * 256 / 200 = 99.8 rounds to 100. Cutting off
  // instead of rounding would lose a level on each trip.
  EXPECT_EQ(MarkerFromLevel(100, 200), 78);
  EXPECT_EQ(LevelFromMarker(78, 200), 100);
  // Marker 3 (8 px wide) dragged right stops at marker 4's left edge less its width.
  EXPECT_EQ(ClampMarkerLeft(500, 60, 134, 8), 126);
  EXPECT_EQ(ClampMarkerLeft(-20, 60, 134, 8), 60) << "nor left of marker 2's right edge";
  EXPECT_EQ(ClampMarkerLeft(90, 60, 134, 8), 90);
}

// Fixture for the spectrum window on fake radios, with a settings file of its own. FRadio points
// into the window made last and is valid only while that window lives.
class TSpectrumWindowTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Qt Multimedia finds its sound server once per process: start it first.
    ASSERT_TRUE(SharedPulseAudioServer().Ready());
    FView = std::make_unique<TQZIniFile>(FDir.path() + "/view.ini");
    SetViewIniFile(FView.get());
    TestMessages().Clear();
  }
  void TearDown() override
  {
    // Detached before it is destroyed, so that the global pointer never refers to a freed file.
    // This also holds when SetUp stopped early and FView is still null.
    SetViewIniFile(nullptr);
    FView.reset();
  }
  std::unique_ptr<TRadioSpectrumForm> MakeWindow(int Radio)
  {
    auto radio = std::make_unique<TFakeEngineRadio>(FRadios);
    // Set before the form takes the radio, since the number decides which radio's settings it
    // reads.
    radio->RadioNumber = Radio;
    FRadio = radio.get();
    auto form = std::make_unique<TRadioSpectrumForm>(nullptr, std::move(radio));
    // The caller's unique_ptr owns the form; with delete on close left on, close() would have it
    // deleted a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return form;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TQZIniFile> FView;
  TRecordingRadios FRadios;
  TFakeEngineRadio* FRadio = nullptr;
};

TEST_F(TSpectrumWindowTest, FollowsTheActiveRadiosSettingsAndDial)
{
  // Only radio 2 gets stored settings, so switching from radio 1 must visibly replace the
  // defaults.
  TRadioSpectrumSettings second;
  second.SoundCard = 99;  // gone: said once, nothing shown
  second.FFTAmplitude = 1;
  second.MarkerFreq = 1200;
  second.SpectrumBaseFreq = 300;
  second.SpectrumWidth = 2000;
  WriteRadioSpectrumSettings(*FView, 2, second);

  auto form = MakeWindow(1);
  FRadios.Rx = 14070000;
  FRadios.Carrier = 1500;
  FRadio->Lsb = true;
  form->show();
  EXPECT_EQ(form->FFTPanelQZ->WidthFreq(), 3000) << "radio 1 has the defaults";
  EXPECT_EQ(form->FFTPanelQZ->FreqHz(), 14071500u);
  EXPECT_TRUE(form->FFTPanelQZ->LSB());
  FRadio->Lsb = false;
  // Changing the fake radio tells the window nothing; this call makes it read the dial again, now
  // with the carrier subtracted.
  form->GlobalCatProc();
  EXPECT_EQ(form->FFTPanelQZ->FreqHz(), 14068500u);

  FRadio->RadioNumber = 2;
  // Announces the new radio number, on which the open window loads that radio's settings.
  RadioSpectrumRadioChanged();
  EXPECT_EQ(form->FFTPanelQZ->WidthFreq(), 2000);
  EXPECT_EQ(form->FFTPanelQZ->BaseFreq(), 300);
  // The stored FFTAmplitude of 1 selects this view.
  EXPECT_EQ(form->FFTPanelQZ->FFTViewType(), fftLogarifmic);
  EXPECT_EQ(form->Source().wRxCarrier(0), 1200);
  EXPECT_FALSE(form->Source().bActive());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.contains("input sound card 99"));
  // Runs the setup again with the card still missing; the count must stay at 1.
  form->SetupRadioSpectrum();
  EXPECT_EQ(TestMessages().Count(), 1u) << "the missing card is said once";
  form->close();
}

TEST_F(TSpectrumWindowTest, ShowsTheSpectrumOfTheSoundCard)
{
  QStringList inputs;
  FillWaveInDevices(inputs);
  // The setting holds the card's index in this list. indexOf gives -1 for an absent source, which
  // the assertion catches.
  const int mic = int(inputs.indexOf(TPulseAudioServer::SourceDescription));
  ASSERT_GE(mic, 0) << inputs.join(", ").toStdString();
  TRadioSpectrumSettings settings;
  settings.SoundCard = mic;
  WriteRadioSpectrumSettings(*FView, 1, settings);

  auto form = MakeWindow(1);
  form->show();
  ASSERT_TRUE(form->Source().bActive());
  // sox makes the tone, the sound server's own player plays it into the sink.
  const QString tone = FDir.path() + "/tone.wav";
  int exitCode = -1;
  // The tone lasts 20 seconds, longer than the 10 seconds the check below may wait, so it cannot
  // run out first.
  RunTool("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", tone, "synth", "20", "sine", "1000", "vol", "0.5"}, 10000,
          &exitCode);
  ASSERT_EQ(exitCode, 0);
  TChildProcess player;
  ASSERT_TRUE(player.Start(QStandardPaths::findExecutable("paplay"), {"-d", TPulseAudioServer::SinkName, tone}, false));
  std::vector<int> spectrum(FFTArraySize);
  // Width of one spectrum bin in Hz, which turns a bin index into a frequency and is also the
  // tolerance: were bins 5 Hz wide, a peak from 995 to 1005 Hz would pass.
  const double binHz = form->Source().dblFFTSampleFreq() / form->Source().wFFTWidth();
  const auto peakHz = [&] {
    const int n = form->Source().ReadFFT(spectrum.data(), int(spectrum.size()));
    // Without data the result is -1, far from 1000, so the wait goes on instead of passing on an
    // empty spectrum.
    return n > 0 ? PeakBin(spectrum.data(), n) * binHz : -1.0;
  };
  // Polled, because the sound has to travel through the player, the server and the recording
  // before the peak appears.
  EXPECT_TRUE(WaitForCondition(10000, [&] { return std::abs(peakHz() - 1000) <= binHz; }))
      << "peak at " << peakHz() << " Hz, bins of " << binHz << " Hz";
  player.Kill();
  form->close();
}

TEST_F(TSpectrumWindowTest, TheColourEditorReachesEveryOpenPanel)
{
  // Two panels are registered and the third is not, which shows that the editor reaches panels
  // through the registry alone.
  TFFTPanelQZ terminal, beacons, closed;
  RegisterFFTPanel(&terminal);
  RegisterFFTPanel(&beacons);
  {
    TColorFFTForm editor;
    editor.SetRowColor(1, clRed);   // spectrum signal
    editor.SetRowColor(6, clBlue);  // waterfall level 1
    // Far beyond the neighbour, so the marker is held one marker width left of marker 3.
    editor.DragMarker(2, 1000);
    EXPECT_EQ(editor.MarkerLeft(2), editor.MarkerLeft(3) - TColorFFTForm::MarkerWidth);
  }
  for (const TFFTPanelQZ* panel : {&terminal, &beacons}) {
    EXPECT_EQ(panel->FFTColor_Signal, ColorToQColor(clRed));
    EXPECT_EQ(panel->GetWaterFallLevelColors(1), ColorToQColor(clBlue));
  }
  EXPECT_NE(closed.FFTColor_Signal, ColorToQColor(clRed)) << "a closed window reads them when it opens";
  // Row numbers start at 0 and the stored keys at 1, so row 1 is kept under FFTColors2.
  EXPECT_EQ(FView->ReadColor("FFTColors", "FFTColors2", clBlack), clRed);
  // The panels are local objects; left registered, they would leave dangling pointers for the next
  // editor.
  UnregisterFFTPanel(&terminal);
  UnregisterFFTPanel(&beacons);

  // "Set default value" stores nothing before the next change or OK.
  TColorFFTForm editor;
  editor.DefaultButton->click();
  // Still the red stored by the first editor: the default button changed only the editor's own
  // state.
  EXPECT_EQ(FView->ReadColor("FFTColors", "FFTColors2", clBlack), clRed);
  editor.OKButton->click();
  EXPECT_EQ(FView->ReadColor("FFTColors", "FFTColors2", clBlack), DefaultFFTColorSet().FFT[1]);
  EXPECT_EQ(FView->ReadInteger("WaterLevels", "WaterLevel3", -1), DefaultFFTColorSet().Levels[2]);
}

TEST_F(TSpectrumWindowTest, OpensByItsClassNameOnceAtATime)
{
  RegisterRadioSpectrumForm();
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TRadioSpectrumForm"), nullptr));
  ASSERT_NE(dynamic_cast<TRadioSpectrumForm*>(window.get()), nullptr);
  // While the window exists, a second request returns the same pointer. It is only compared here,
  // since a second owner would delete it twice.
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TRadioSpectrumForm"), nullptr), window.get());
  window.reset();
  // The window's destruction clears the global pointer, so that a later request can make a new
  // one.
  EXPECT_EQ(RadioSpectrumForm(), nullptr);
}
