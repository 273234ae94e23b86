// The beacon window as the program wires it: its waterfall records the
// receive sound card of "BeaconsSetup" (a private PulseAudio server, a tone
// played by sox into its null sink and recorded from the remapped monitor),
// and while shown it owns the active radio's carrier and shows the radio's
// receive frequency in its caption.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "app/InstrumentWindowPeers.h"
#include "app/WindowRegistration.h"
#include "controls/SpectrumSource.h"
#include "controls/gui/FFTPanelQZ.h"
#include "refdata/gui/BeaconsForm.h"
#include "station/SoundDevices.h"
#include "station/Trx.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Rows of the waterfall's data area (below the scale) that are not all one
// colour: silence paints even rows, a tone a line across them. The receive
// marker, a line of its own, is left out.
int PaintedWaterfallRows(TFFTPanelQZ& Panel)
{
  Panel.SetDrawMainMarker(false);
  const QImage image = Panel.grab().toImage();
  int rows = 0;
  for (int y = TFFTPanelQZ::ScaleHeight + 1; y < image.height(); ++y) {
    const QRgb first = image.pixel(0, y);
    for (int x = 1; x < image.width(); ++x) {
      if (image.pixel(x, y) != first) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

}  // namespace

class BeaconWaterfallTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Qt Multimedia finds its sound server once per process: start it first.
    ASSERT_TRUE(SharedPulseAudioServer().Ready());
    FMain = std::make_unique<TQZIniFile>(FDir.path() + "/main.ini");
    FView = std::make_unique<TQZIniFile>(FDir.path() + "/view.ini");
    SetMainIniFile(FMain.get());
    SetViewIniFile(FView.get());
    // The radio takes data only while the program is not closing (an earlier program run may have closed).
    FAppState = AppState.load();
    AppState = asRunning;
    RegisterProgramWindows();
    FMain->WriteString("Beacons", "MapFile", FDir.path() + "/none.gif");
  }
  void TearDown() override
  {
    FreeTrx();
    SetMainIniFile(nullptr);
    SetViewIniFile(nullptr);
    AppState = FAppState;
  }

  QTemporaryDir FDir;
  TAppState FAppState = asCreated;
  std::unique_ptr<TQZIniFile> FMain;
  std::unique_ptr<TQZIniFile> FView;
  TProgramBeaconsPeer FPeer;
};

TEST_F(BeaconWaterfallTest, TheWaterfallShowsTheReceiveSoundCard)
{
  QStringList inputs;
  FillWaveInDevices(inputs);
  const int mic = int(inputs.indexOf(TPulseAudioServer::SourceDescription));
  ASSERT_GE(mic, 0) << inputs.join(", ").toStdString();
  FMain->WriteString("BeaconsSetup", "SoundCards", QStringLiteral("%1,0").arg(mic));

  TBeaconsForm form(FMain.get(), FView.get(), &FPeer);
  form.InfoPageControl->setCurrentWidget(form.BeaconFFTPanel);
  form.show();
  ASSERT_NE(form.Source(), nullptr);
  ASSERT_TRUE(form.Source()->bActive());
  EXPECT_EQ(form.Source()->wRxCarrier(0), 700);
  EXPECT_EQ(form.BeaconFFTPanel->WidthFreq(), 1500);
  EXPECT_EQ(form.BeaconFFTPanel->ViewType(), vtWATER);

  const QString tone = FDir.path() + "/tone.wav";
  int exitCode = -1;
  RunTool("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", tone, "synth", "30", "sine", "700", "vol", "0.5"}, 10000,
          &exitCode);
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(PaintedWaterfallRows(*form.BeaconFFTPanel), 0) << "nothing sounds yet";
  TChildProcess player;
  ASSERT_TRUE(player.Start(QStandardPaths::findExecutable("paplay"), {"-d", TPulseAudioServer::SinkName, tone}, false));
  EXPECT_TRUE(WaitForCondition(20000, [&] { return PaintedWaterfallRows(*form.BeaconFFTPanel) >= 5; }))
      << "rows " << PaintedWaterfallRows(*form.BeaconFFTPanel);
  player.Kill();
  form.close();
  EXPECT_EQ(form.Source(), nullptr) << "the sound card is let go on close";
}

TEST_F(BeaconWaterfallTest, TakesTheRadiosCarrierWhileShownAndNamesItsFrequency)
{
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData* radio = Trx()->Active();
  radio->CATType = ctNoRadio;
  radio->SetModeFrom(mfManual);
  radio->SetTrxFreqRx(14100000);

  TBeaconsForm form(FMain.get(), FView.get(), &FPeer);
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  form.UseCATMenu->setChecked(true);
  form.show();
  EXPECT_EQ(radio->CarrierFreq(), 700u);
  EXPECT_EQ(radio->ModeFrom(), mfRadio) << "\"Use CAT\" gives the mode to the radio";
  form.GlobalCatProc();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Beacon / Rx freq: 14100.0 kHz"));
  EXPECT_EQ(form.BeaconFFTPanel->FreqHz(), 14100000u - 700u) << "upper sideband";
  radio->SetTrxFreqRx(21150500);
  BeaconsCatProc();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Beacon / Rx freq: 21150.5 kHz"));

  form.close();
  EXPECT_EQ(radio->CarrierFreq(), 0u);
  EXPECT_EQ(radio->ModeFrom(), mfManual) << "the mode source of before the window";
}
