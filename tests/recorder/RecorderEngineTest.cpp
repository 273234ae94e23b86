// The QSO recorder on a private PulseAudio server: what a tone played on
// the sink leaves in RecFile.wav, the notices and their order, playing
// without a recording, pause and resume, the last recording kept when a new
// one cannot start; and the built program's single-instance rule.

#include "recorder/RecorderEngine.h"
#include "station/SoundDevices.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

TEST(RecorderFormatTest, TwentyFormatsAndTimeTexts)
{
  const auto& formats = RecorderPCMFormats();
  ASSERT_EQ(formats.size(), 20u);
  EXPECT_TRUE(formats[0].Format == (TWaveFormat{8000, 1, 8}));
  EXPECT_TRUE(formats[1].Format == (TWaveFormat{8000, 2, 8}));
  EXPECT_TRUE(formats[2].Format == (TWaveFormat{8000, 1, 16}));
  EXPECT_TRUE(formats[DefaultRecorderFormat].Format == (TWaveFormat{44100, 1, 16}));
  EXPECT_TRUE(formats[19].Format == (TWaveFormat{48000, 2, 16}));
  const struct {
    qint64 Ms;
    const char* Text;
  } cases[] = {
      {0, "Sec: 0.00"},          {1234, "Sec: 1.23"},          {59990, "Sec: 59.99"},       {60000, "Sec: 1:00.00"},
      {754321, "Sec: 12:34.32"}, {3600000, "Sec: 1:00:00.00"}, {3723450, "Sec: 1:02:03.45"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RecorderTimeText(c.Ms), c.Text) << c.Ms;
  }
}

class RecorderEngineTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Sound.Ready());
    ASSERT_TRUE(Dir.isValid());
    Engine = std::make_unique<TRecorderEngine>(Dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(Engine->Init());
    QStringList inputs;
    QStringList outputs;
    FillWaveInDevices(inputs);
    FillWaveOutDevices(outputs);
    Engine->RecDevice = int(inputs.indexOf(TPulseAudioServer::SourceDescription));
    Engine->PlayDevice = int(outputs.indexOf(TPulseAudioServer::SinkDescription));
    ASSERT_GE(Engine->RecDevice, 0);
    ASSERT_GE(Engine->PlayDevice, 0);
    WarmUp();
    Engine->Notify = [this](const QString& Text) { Notices.append(Text); };
    TestMessages().Clear();
  }

  // Qt 6.4's first capture stream of a process delivers no sound here:
  // one recording of the process is made and dropped before the tests.
  void WarmUp()
  {
    static bool warm = false;
    for (int tries = 0; tries < 5 && !warm; ++tries) {
      Engine->Rec();
      WaitForCondition(800, [] { return false; });
      Engine->Stop();
      warm = QFileInfo(Engine->RecFile()).size() > 44;
    }
    QFile::remove(Engine->RecFile());
  }

  // Sends a command as the channel does and waits for Notice.
  bool CommandAndWait(const char* Command, const char* Notice)
  {
    Engine->Command(QString::fromLatin1(Command));
    return WaitForCondition(WaitMs, [&] { return Notices.contains(QString::fromLatin1(Notice)); });
  }

  TPulseAudioServer& Sound = SharedPulseAudioServer();
  QTemporaryDir Dir;
  std::unique_ptr<TRecorderEngine> Engine;
  QStringList Notices;
};

TEST_F(RecorderEngineTest, PlayWithoutRecordingShowsItsMessageOnly)
{
  Engine->Command(QStringLiteral("PLAY"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [] { return TestMessages().Count() == 1; }));
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith("Not found file to play!"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Player error!");
  // STOP while idle changes nothing; other texts are ignored.
  Engine->Command(QStringLiteral("STOP"));
  Engine->Command(QStringLiteral("HELLO"));
  WaitForCondition(300, [] { return false; });
  EXPECT_TRUE(Notices.isEmpty());
}

TEST_F(RecorderEngineTest, RecordsATonePlayedOnTheSinkAndPlaysItBack)
{
  const QString tone = Dir.path() + QStringLiteral("/tone.wav");
  int exitCode = -1;
  RunTool("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", tone, "synth", "8", "sine", "1000"}, WaitMs, &exitCode);
  ASSERT_EQ(exitCode, 0);
  TWavePlayer source;
  ASSERT_TRUE(source.SetDevice(WaveOutDevice(Engine->PlayDevice)));
  QString error;
  Engine->FormatIndex = 15;  // 44100 Hz stereo 16-bit
  int level = 0;
  Engine->OnLevel = [&](qint64, int Level) { level = Level; };
  ASSERT_TRUE(CommandAndWait("REC", "RecorderActivate"));
  ASSERT_TRUE(source.Play(tone, error)) << qPrintable(error);
  // The sound server may take a moment before the first sound arrives.
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return level > 20; }));
  WaitForCondition(500, [] { return false; });
  ASSERT_TRUE(CommandAndWait("STOP", "RecorderDeactivate"));
  source.Stop();
  const QString recording = Engine->RecFile();
  ASSERT_TRUE(QFile::exists(recording));
  EXPECT_EQ(RunTool("soxi", {"-r", recording}, WaitMs), QStringList{"44100"});
  EXPECT_EQ(RunTool("soxi", {"-c", recording}, WaitMs), QStringList{"2"});
  // sox writes its statistics to standard error.
  const QStringList stat = RunTool("sh", {"-c", "sox \"$0\" -n remix 1 stat 2>&1", recording}, WaitMs);
  const QString frequency = stat.filter(QStringLiteral("Rough   frequency")).value(0);
  EXPECT_NEAR(frequency.section(u':', 1).trimmed().toInt(), 1000, 60) << qPrintable(stat.join('\n'));

  // Played back; PAUSE twice resumes and the file plays to its end.
  ASSERT_TRUE(CommandAndWait("PLAY", "PlayerActivate"));
  Engine->Command(QStringLiteral("PAUSE"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Engine->Player.Paused(); }));
  Engine->Command(QStringLiteral("PAUSE"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !Engine->Player.Paused(); }));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Notices.contains("PlayerDeactivate"); }));
  EXPECT_EQ(Notices, (QStringList{"RecorderActivate", "RecorderDeactivate", "PlayerActivate", "PlayerDeactivate"}));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(RecorderEngineTest, AFailedStartKeepsTheLastRecording)
{
  int blocks = 0;
  Engine->OnLevel = [&](qint64, int) { ++blocks; };
  ASSERT_TRUE(CommandAndWait("REC", "RecorderActivate"));
  // The sound server may take a moment before the first sound arrives.
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return blocks > 2; }));
  ASSERT_TRUE(CommandAndWait("STOP", "RecorderDeactivate"));
  QFile file(Engine->RecFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray last = file.readAll();
  file.close();
  ASSERT_GT(last.size(), 44);
  Engine->RecDevice = -1;
  Engine->Rec();
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Can not open recorder!"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), last);
  EXPECT_EQ(Notices, (QStringList{"RecorderActivate", "RecorderDeactivate"}));
}

TEST(QsoRecorderProgramTest, ASecondCopyEndsSilently)
{
  // A copy in the test's own program folder, where it keeps its files.
  const QString program = TestProgramFolder() + QStringLiteral("/QsoRecorder");
  QFile::remove(program);
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_QSORECORDER), program));
  TChildProcess first;
  ASSERT_TRUE(first.Start(program, {}, true, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}));
  WaitForCondition(1500, [] { return false; });
  ASSERT_TRUE(first.Running());
  TChildProcess second;
  ASSERT_TRUE(second.Start(program, {}, true, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !second.Running(); }));
  EXPECT_EQ(second.ExitCode(), 0);
  QByteArray line;
  EXPECT_FALSE(second.ReadLine(line));
  EXPECT_TRUE(first.Running());
  first.Kill();
}

}  // namespace
