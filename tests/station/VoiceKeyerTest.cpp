// The voice keyer on a private PulseAudio server with the radio on rigctld's
// dummy rig: macros play their files while the radio transmits, what is
// played is recorded back from the sink's monitor, failures release the
// radio; and the recorder control against a fake recorder program.

#include "station/RecorderControl.h"
#include "station/SoundDevices.h"
#include "station/VoiceKeyer.h"
#include "station/gui/VoiceForm.h"
#include "tests/station/CWFakes.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include "station/Hamlib.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Generous: the recorder is a program of its own, and a loaded machine (the
// whole suite at once) may take seconds to start it.
constexpr int WaitMs = 20000;

// Radio 1 on rigctld's dummy rig, PTT through CAT, as the active radio.
class StationSoundTest : public RadioTest {
protected:
  // Without windows or macro files: the voice macro file is the one the
  // settings name.
  TFakeMacroContext Macros;

  void SetUp() override
  {
    RadioTest::SetUp();
    ASSERT_TRUE(Sound.Ready());
    ASSERT_TRUE(Peer.Listening());
    View->WriteInteger("CATSetup", "CATType", ctHamlib);
    auto backEnd = BackEndFile("Hamlib");
    backEnd->WriteBool("RIGSetup", "NetworkRadio", true);
    backEnd->WriteString("RIGSetup", "NetAddress", "127.0.0.1");
    backEnd->WriteInteger("RIGSetup", "NetPort", Peer.Port);
    backEnd->WriteInteger("RIGSetup", "StatusCommandPollInterval", 20);
    backEnd->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
    backEnd.reset();
    CreateTrx([](TTrxData*, quint32) {});
    TTrxData& radio = *Trx()->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    radio.OpenCwPtt();
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp; }));
    QDir().mkpath(VoiceMacrosFolder());
  }

  // A copy of the recorder fake of this test's own: the channel is named
  // after the program's path, so tests running side by side never share one.
  QString OwnRecorderFake()
  {
    const QString copy = DataDir.path() + QStringLiteral("/RecorderFake");
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZELQO_RECORDER_FAKE), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
  }

  void TearDown() override
  {
    FreeTrx();
    RadioTest::TearDown();
  }

  // The dummy rig's PTT as rigctl reads it: "1" or "0".
  QString Ptt() { return Peer.Rigctl({"t"}).value(0); }

  // A tone of Seconds in the VoiceMacros folder.
  void MakeTone(const QString& Name, const char* Seconds)
  {
    int exitCode = -1;
    RunTool("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", VoiceFilePath(Name), "synth", Seconds, "sine", "800"},
            WaitMs, &exitCode);
    ASSERT_EQ(exitCode, 0);
  }

  int SinkIndex() const { return int(QStringList(Outputs()).indexOf(TPulseAudioServer::SinkDescription)); }
  static QStringList Outputs()
  {
    QStringList list;
    FillWaveOutDevices(list);
    return list;
  }
  static int SourceIndex()
  {
    QStringList list;
    FillWaveInDevices(list);
    return int(list.indexOf(TPulseAudioServer::SourceDescription));
  }

  TPulseAudioServer& Sound = SharedPulseAudioServer();
  TRigctldPeer Peer{{"-P", "RIG"}};
};

TEST_F(StationSoundTest, MacroPlaysBothFilesWhileTransmittingAndIsRecordedBack)
{
  MakeTone("cq1", "0.6");
  MakeTone("cq2", "0.6");
  TVoiceKeyer keyer(Macros);
  keyer.OutputDevice = SinkIndex();
  keyer.InputDevice = SourceIndex();
  ASSERT_GE(keyer.OutputDevice, 0);
  ASSERT_GE(keyer.InputDevice, 0);
  const QString recording = VoiceMacrosFolder() + QStringLiteral("heard.wav");
  int blocks = 0;
  keyer.OnLevel = [&](qint64, int) { ++blocks; };
  ASSERT_TRUE(keyer.StartRecord(recording));
  // The sound server may take a moment before the first sound arrives.
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return blocks > 2; }));
  QStringList played;
  keyer.OnStateChanged = [&] {
    if (keyer.Playing()) {
      played.append(QStringLiteral("play"));
    }
  };
  QElapsedTimer timer;
  timer.start();
  keyer.StartMacro(QStringLiteral("[TX]cq1;cq2[RX]"));
  ASSERT_TRUE(keyer.Playing());
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "1"; }));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return played.size() == 2; }));
  EXPECT_EQ(Ptt(), "1");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !keyer.Playing() && keyer.CurrentMacrosStr.isEmpty(); }));
  EXPECT_GE(timer.elapsed(), 1100);
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "0"; }));
  keyer.StopRecord();
  EXPECT_FALSE(keyer.Recording());
  // What went out to the sink came back from the source: not silence.
  // sox writes its statistics to standard error.
  const QStringList stat = RunTool("sh", {"-c", "sox \"$0\" -n stat 2>&1", recording}, WaitMs);
  const QString maximum = stat.filter(QStringLiteral("Maximum amplitude")).value(0);
  ASSERT_FALSE(maximum.isEmpty()) << qPrintable(stat.join('\n'));
  EXPECT_GT(maximum.section(u':', 1).trimmed().toDouble(), 0.1) << qPrintable(maximum);
}

TEST_F(StationSoundTest, FailedStepsReleaseTheRadio)
{
  MakeTone("cq1", "0.3");
  TVoiceKeyer keyer(Macros);
  keyer.OutputDevice = SinkIndex();
  struct TCase {
    const char* Macro;
    int Device;
    const char* Message;
  };
  const TCase cases[] = {
      {"[TX]nothere;cq1[RX]", SinkIndex(), "not found!"},
      {"[TX]cq1[RX]", -1, "Output device not selected!"},
  };
  for (const TCase& c : cases) {
    TestMessages().Clear();
    keyer.OutputDevice = c.Device;
    keyer.StartMacro(QString::fromLatin1(c.Macro));
    EXPECT_FALSE(keyer.Playing()) << c.Macro;
    EXPECT_TRUE(keyer.CurrentMacrosStr.isEmpty()) << c.Macro;
    EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr(c.Message));
    EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "0"; })) << c.Macro;
  }
}

TEST_F(StationSoundTest, EscapeEndsOnReceiveAndAutoCQRepeats)
{
  MakeTone("long", "3");
  MakeTone("cq1", "0.3");
  TVoiceKeyer keyer(Macros);
  keyer.OutputDevice = SinkIndex();
  keyer.StartMacro(QStringLiteral("[TX]long[RX]"));
  ASSERT_TRUE(keyer.Playing());
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "1"; }));
  keyer.Escape(0);
  EXPECT_FALSE(keyer.Playing());
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "0"; }));

  // Automatic CQ: plays at once, then again after the interval that counts
  // from the end of the file; the radio is not switched by it.
  VoiceMacroFile(Macros)->WriteString(VoiceMacrosSection, "FileForAutoCQ", "cq1");
  VoiceMacroFile(Macros)->WriteInteger(VoiceMacrosSection, "AutoCQInt", 1);
  int plays = 0;
  keyer.OnStateChanged = [&] { plays += keyer.Playing() ? 1 : 0; };
  keyer.SetAutoCQ(true);
  EXPECT_EQ(keyer.Caption(), "ReruzEZ: TX (AutoCQ)");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !keyer.Playing(); }));
  EXPECT_TRUE(keyer.AutoCQTimer.isActive());
  EXPECT_EQ(keyer.Caption(), "ReruzEZ: RX (AutoCQ)");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return plays == 2; }));
  keyer.FunctionKey(5, 0);  // any function key stops it
  EXPECT_FALSE(keyer.AutoCQ());
  EXPECT_FALSE(keyer.AutoCQTimer.isActive());
  EXPECT_EQ(Ptt(), "0");
}

TEST_F(StationSoundTest, RecorderControlKeysForPlaybackOnly)
{
  const QString log = DataDir.path() + QStringLiteral("/recorder.log");
  qputenv("ZELQO_RECORDER_FAKE_LOG", log.toUtf8());
  const auto readLog = [&] {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
      return QStringList();
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  };
  {
    TRecorderControl control(OwnRecorderFake());
    std::vector<bool> states;
    control.OnBusyChanged = [&](bool Busy) { states.push_back(Busy); };
    ASSERT_TRUE(control.Start());
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return readLog().contains("STARTED"); }));
    control.RecButtonClick();
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return control.Busy(); }));
    EXPECT_EQ(Ptt(), "0");
    control.StopButtonClick();
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !control.Busy(); }));
    control.PlayButtonClick();
    EXPECT_TRUE(control.Transmitting());
    ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return states.size() == 4; }));
    EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "0"; }));
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
  }
  // Closing the control closes the program.
  EXPECT_EQ(readLog(), (QStringList{"STARTED", "REC", "STOP", "PLAY", "CLOSE"}));
}

TEST_F(StationSoundTest, RecorderThatNeverPlaysReleasesTheRadio)
{
  qputenv("ZELQO_RECORDER_FAKE_MODE", "silent");
  TRecorderControl control(OwnRecorderFake());
  ASSERT_TRUE(control.Start());
  QElapsedTimer timer;
  timer.start();
  control.PlayButtonClick();
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return Ptt() == "1"; }));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !control.Transmitting(); }));
  EXPECT_GE(timer.elapsed(), TRecorderControl::ActivationTimeoutMs - 200);
  EXPECT_EQ(Ptt(), "0");
  qunsetenv("ZELQO_RECORDER_FAKE_MODE");

  // A recorder that is gone: "Play" keys nothing.
  TRecorderControl missing(DataDir.path() + QStringLiteral("/QsoRecorder"));
  TestMessages().Clear();
  EXPECT_FALSE(missing.Start());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Unable to run "));
  missing.PlayButtonClick();
  EXPECT_FALSE(missing.Transmitting());
  EXPECT_EQ(Ptt(), "0");
}

}  // namespace

namespace {

TEST_F(StationSoundTest, VoiceWindowSetsItsLevelAndRestoresTheStartLevel)
{
  const auto sinkVolume = [this] {
    const QString line = Sound.Pactl({"get-sink-volume", TPulseAudioServer::SinkName}).value(0);
    return line.section(u':', 2).section(u'/', 0, 0).trimmed().toInt();
  };
  Sound.Pactl({"set-sink-volume", TPulseAudioServer::SinkName, "40%"});
  View->WriteString("VoiceForm", "TXSoundDevice", "ZelqoTest");
  View->WriteInteger("VoiceForm", "TXVolume", 0);  // full volume
  auto* form = new TVoiceForm(Macros);
  EXPECT_EQ(form->OutSoundBox->currentText(), TPulseAudioServer::SinkDescription);
  EXPECT_TRUE(form->TXLevelTrackBar->isEnabled());
  EXPECT_EQ(sinkVolume(), 65536);
  // The operator moves the bar; the level is kept for the next opening.
  form->TXLevelTrackBar->setValue(32768);
  EXPECT_NEAR(sinkVolume(), 32767, 2);
  delete form;
  EXPECT_NEAR(sinkVolume(), 26214, 2);  // 40 %, as found
  EXPECT_NEAR(View->ReadInteger("VoiceForm", "TXVolume", -1), 32768, 2);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

}  // namespace
