// WAV files, device volumes on a private PulseAudio server, and pictures.
// The mixer tests check our volume scale against pactl's reading of the
// same sink and tell our own changes from an operator's (pactl).

#include "station/AudioVolume.h"
#include "station/QZMixer.h"
#include "station/SoundDevices.h"
#include "station/WaveFile.h"
#include "station/gui/PictureLoad.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/RigctldPeer.h"

#include "Utils/IniFile.h"

#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 5000;

QByteArray Ramp(int Bytes)
{
  QByteArray samples;
  for (int i = 0; i < Bytes; ++i) {
    samples.append(char(i * 7));
  }
  return samples;
}

class WaveFileTest : public testing::Test {
protected:
  QString Path(const char* Name) const { return Dir.path() + QLatin1Char('/') + QLatin1String(Name); }
  QTemporaryDir Dir;
};

TEST_F(WaveFileTest, WrittenFilesReadBackAndSoxAgrees)
{
  struct TCase {
    TWaveFormat Format;
    const char* SoxChannels;
    const char* SoxRate;
  };
  const TCase cases[] = {
      {{8000, 1, 8}, "1", "8000"},
      {{44100, 2, 16}, "2", "44100"},
      {{22050, 2, 8}, "2", "22050"},
  };
  for (const TCase& c : cases) {
    const QString file = Path("out.wav");
    TWaveWriter writer;
    QString error;
    ASSERT_TRUE(writer.Open(file, c.Format, error)) << qPrintable(error);
    const QByteArray samples = Ramp(c.Format.BytesPerFrame() * 1000);
    // Split inside a frame: the writer keeps whole frames only.
    ASSERT_TRUE(writer.Write(samples.left(3)));
    ASSERT_TRUE(writer.Write(samples.mid(3)));
    // Valid while still open, as after a crash.
    TWaveFormat format;
    QByteArray read;
    ASSERT_TRUE(ReadWaveFile(file, format, read, error)) << qPrintable(error);
    EXPECT_EQ(read, samples);
    writer.Close();
    EXPECT_TRUE(format == c.Format);
    EXPECT_EQ(RunTool("soxi", {"-c", file}, WaitMs), QStringList{c.SoxChannels});
    EXPECT_EQ(RunTool("soxi", {"-r", file}, WaitMs), QStringList{c.SoxRate});
    EXPECT_EQ(RunTool("soxi", {"-s", file}, WaitMs), QStringList{"1000"});
  }
}

TEST_F(WaveFileTest, SoxFilesAreReadAndBadFilesRefused)
{
  const QString tone = Path("tone.wav");
  int exitCode = -1;
  RunTool("sox", {"-n", "-r", "11025", "-c", "1", "-b", "16", tone, "synth", "0.5", "sine", "1000"}, WaitMs, &exitCode);
  ASSERT_EQ(exitCode, 0);
  TWaveFormat format;
  QByteArray samples;
  QString error;
  ASSERT_TRUE(ReadWaveFile(tone, format, samples, error)) << qPrintable(error);
  EXPECT_TRUE(format == (TWaveFormat{11025, 1, 16}));
  EXPECT_NEAR(WaveDurationMs(format, samples.size()), 500, 1);

  // 32-bit float, a text file, a file cut inside its header.
  RunTool("sox", {"-n", "-e", "floating-point", "-b", "32", Path("float.wav"), "synth", "0.1", "sine", "500"}, WaitMs);
  QFile text(Path("text.wav"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("hello");
  text.close();
  QFile whole(tone);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QFile cut(Path("cut.wav"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(whole.read(30));
  cut.close();
  for (const char* name : {"float.wav", "text.wav", "cut.wav", "missing.wav"}) {
    EXPECT_FALSE(ReadWaveFile(Path(name), format, samples, error)) << name;
    EXPECT_FALSE(error.isEmpty()) << name;
  }
}

TEST(PictureTest, DecoderFollowsTheExtension)
{
  QTemporaryDir dir;
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString base = dir.path() + QStringLiteral("/pic");
  ASSERT_TRUE(image.save(base + ".jpg", "JPEG"));
  ASSERT_TRUE(image.save(base + ".png", "PNG"));
  ASSERT_TRUE(QFile::copy(base + ".jpg", base + ".jpeg"));
  ASSERT_TRUE(QFile::copy(base + ".png", base + ".bmp"));
  // Qt writes no GIF: ImageMagick makes it.
  int exitCode = -1;
  RunTool("convert", {base + ".png", base + ".gif"}, WaitMs, &exitCode);
  ASSERT_EQ(exitCode, 0);
  struct TCase {
    const char* Suffix;
    bool Loads;
  };
  const TCase cases[] = {{".jpg", true}, {".png", true}, {".gif", true}, {".jpeg", false}, {".bmp", false}};
  for (const TCase& c : cases) {
    QImage bitmap;
    EXPECT_EQ(LoadPictureToBitmap(base + c.Suffix, bitmap), c.Loads) << c.Suffix;
    EXPECT_EQ(bitmap.isNull() ? QSize() : bitmap.size(), c.Loads ? QSize(8, 6) : QSize()) << c.Suffix;
  }
  QImage missing;
  EXPECT_FALSE(LoadPictureToBitmap(base + "none.png", missing));

  // A stream named .jpeg decodes, and is saved first into a new folder.
  QFile jpeg(base + ".jpeg");
  ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
  QImage bitmap;
  const QString saved = dir.path() + QStringLiteral("/new/folder/photo.jpeg");
  EXPECT_TRUE(LoadStreamPictureToBitmap(jpeg, ".JPEG", bitmap, saved));
  EXPECT_EQ(bitmap.size(), QSize(8, 6));
  EXPECT_TRUE(QFile::exists(saved));
  QBuffer broken;
  broken.setData("not a picture");
  broken.open(QIODevice::ReadOnly);
  EXPECT_FALSE(LoadStreamPictureToBitmap(broken, ".png", bitmap));
  EXPECT_TRUE(bitmap.isNull());
}

class MixerTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Server.Ready());
    // Every test starts at full volume.
    Server.Pactl({"set-sink-volume", TPulseAudioServer::SinkName, "100%"});
  }

  // The sink's volume as pactl reads it, in PulseAudio units (65536 = 100 %).
  int PactlVolume() const
  {
    const QString line = Server.Pactl({"get-sink-volume", TPulseAudioServer::SinkName}).value(0);
    // "Volume: front-left: 32768 /  50% / ..."
    return line.section(u':', 2).section(u'/', 0, 0).trimmed().toInt();
  }

  TPulseAudioServer& Server = SharedPulseAudioServer();
};

TEST_F(MixerTest, DevicesAreListedByQtAndTheSoundServer)
{
  QStringList outputs;
  QStringList inputs;
  FillWaveOutDevices(outputs);
  FillWaveInDevices(inputs);
  EXPECT_THAT(outputs, testing::Contains(QString(TPulseAudioServer::SinkDescription)));
  EXPECT_THAT(inputs, testing::Contains(QString(TPulseAudioServer::SourceDescription)));
  QStringList endpoints;
  FillAudioEndpointNames(endpoints, MixerPlayback);
  EXPECT_EQ(endpoints, QStringList{TPulseAudioServer::SinkDescription});
  endpoints.clear();
  // The sink's monitor is no recording device of its own.
  FillAudioEndpointNames(endpoints, MixerRecording);
  EXPECT_EQ(endpoints, QStringList{TPulseAudioServer::SourceDescription});
  EXPECT_EQ(GetWaveOutDeviceName(int(outputs.size())), QString());
}

TEST_F(MixerTest, VolumeScaleRunsAgainstLoudness)
{
  TQZMixer mixer(MixerPlayback);
  ASSERT_TRUE(mixer.SetMixerId(0));
  EXPECT_EQ(mixer.GetVolume(), 0);
  struct TCase {
    int Set;
    int Pactl;  // PulseAudio units after it
  };
  const TCase cases[] = {
      {65535, 0},      // silence
      {0, 65536},      // full
      {32768, 32767},  // half, rounded
      {70000, 32767},  // outside the scale: unchanged
      {-1, 32767},
  };
  for (const TCase& c : cases) {
    mixer.SetVolume(c.Set);
    EXPECT_NEAR(PactlVolume(), c.Pactl, 2) << c.Set;
  }
  EXPECT_NEAR(mixer.GetVolume(), 32768, 2);
}

TEST_F(MixerTest, OwnChangesAreToldFromTheOperators)
{
  TAudioVolumeVista7QZ volume;
  ASSERT_TRUE(volume.SetActive(true));
  ASSERT_TRUE(volume.SelectAudioDevice(0));
  std::vector<std::pair<bool, float>> events;
  volume.SetOnMasterVolumeEvent([&](bool ByMyAction, float Volume, bool) { events.emplace_back(ByMyAction, Volume); });
  ASSERT_TRUE(volume.SetMasterVolume(0.5f));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return events.size() == 1; }));
  ASSERT_TRUE(volume.SetMasterVolume(0.25f));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return events.size() == 2; }));
  Server.Pactl({"set-sink-volume", TPulseAudioServer::SinkName, "80%"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return events.size() == 3; }));
  EXPECT_TRUE(events[0].first);
  EXPECT_NEAR(events[0].second, 0.5, 0.001);
  EXPECT_TRUE(events[1].first);
  EXPECT_FALSE(events[2].first);
  EXPECT_NEAR(events[2].second, 0.8, 0.001);
  // Mute of our own, then the operator's.
  ASSERT_TRUE(volume.SetMasterMute(true));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return events.size() == 4; }));
  EXPECT_TRUE(events[3].first);
  EXPECT_TRUE(volume.IsMasterMuted());
  Server.Pactl({"set-sink-mute", TPulseAudioServer::SinkName, "0"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return events.size() == 5; }));
  EXPECT_FALSE(events[4].first);
}

TEST_F(MixerTest, TheBoundBarFollowsTheDevice)
{
  TQZMixer mixer(MixerPlayback);
  int position = -1;
  bool enabled = false;
  mixer.SetVolumeBar(
      {[&](int Value) { position = Value; }, [&](bool Value) { enabled = Value; }, [&] { return enabled; }});
  ASSERT_TRUE(mixer.SetMixerId(0));
  EXPECT_EQ(mixer.GetVolume(), 0);
  EXPECT_TRUE(enabled);
  Server.Pactl({"set-sink-volume", TPulseAudioServer::SinkName, "50%"});
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return std::abs(position - 32768) <= 2; })) << position;
  // An unknown device disables the bar.
  EXPECT_FALSE(mixer.SetMixerId(5));
  EXPECT_FALSE(enabled);
  EXPECT_EQ(mixer.GetVolume(), -1);
}

TEST_F(MixerTest, SavedNamesMatchByPrefixOrFallBack)
{
  QTemporaryDir dir;
  TQZIniFile settings(dir.path() + QStringLiteral("/view.ini"));
  EXPECT_EQ(FindMixerIdByName("ZelqoTest", MixerPlayback), 0);
  EXPECT_EQ(FindMixerIdByName("Other card", MixerPlayback), -1);
  EXPECT_EQ(FindMixerIdByName("ZelqoTestSinkAndMore", MixerPlayback), -1);
  EXPECT_EQ(DefaultMixerId(MixerRecording), 0);
  const struct {
    const char* Saved;
    bool Succeeds;
  } cases[] = {{"ZelqoTe", true}, {"Gone device", true}, {"", true}};
  for (const auto& c : cases) {
    settings.WriteString("VoiceForm", "TXSoundDevice", c.Saved);
    TQZMixer mixer(MixerPlayback);
    EXPECT_EQ(
        RestoreMixerSettings(mixer, MixerPlayback, &settings, "TXLineDevice", QString(), "TXSoundDevice", "VoiceForm"),
        c.Succeeds)
        << c.Saved;
    EXPECT_EQ(mixer.MixerId(), 0) << c.Saved;
  }
}

TEST_F(MixerTest, ThePeakMeterMovesWithATone)
{
  QTemporaryDir dir;
  const QString tone = dir.path() + "/tone.wav";
  int exitCode = -1;
  RunTool("sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", tone, "synth", "30", "sine", "1000", "vol", "0.5"},
          WaitMs, &exitCode);
  ASSERT_EQ(exitCode, 0);
  // The sink's peak through its monitor, and the source remapped from it.
  for (const int flow : {TAudioVolumeVista7QZ::FlowRender, TAudioVolumeVista7QZ::FlowCapture}) {
    TAudioVolumeVista7QZ volume;
    volume.SetInOutDev(flow);
    ASSERT_TRUE(volume.SetActive(true));
    ASSERT_TRUE(volume.SelectAudioDevice(0));
    EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return volume.GetMasterPeak() < 0.01f; }))
        << flow << ": " << volume.GetMasterPeak();
    TChildProcess player;
    ASSERT_TRUE(
        player.Start(QStandardPaths::findExecutable("paplay"), {"-d", TPulseAudioServer::SinkName, tone}, false));
    EXPECT_TRUE(WaitForCondition(4 * WaitMs, [&] { return volume.GetMasterPeak() > 0.3f; }))
        << flow << ": " << volume.GetMasterPeak();
    EXPECT_LE(volume.GetMasterPeak(), 1.0f);
    player.Kill();
    EXPECT_TRUE(WaitForCondition(4 * WaitMs, [&] { return volume.GetMasterPeak() < 0.01f; }))
        << flow << " rests without the tone: " << volume.GetMasterPeak();
  }
}

TEST_F(MixerTest, TheProgramsOwnStreamHasItsVolumeAndMute)
{
  TAudioVolumeVista7QZ volume;
  ASSERT_TRUE(volume.SetActive(true));
  EXPECT_FALSE(volume.SetVolume(0.5f)) << "no stream of ours yet";
  EXPECT_EQ(volume.GetVolume(), 0.0f);

  QAudioDevice sink;
  for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
    if (device.description() == TPulseAudioServer::SinkDescription) {
      sink = device;
    }
  }
  ASSERT_FALSE(sink.isNull());
  QAudioSink player(sink, sink.preferredFormat());
  QIODevice* output = player.start();
  ASSERT_NE(output, nullptr);
  const QByteArray silence(player.format().bytesForDuration(200000), 0);
  ASSERT_TRUE(WaitForCondition(4 * WaitMs, [&] {
    output->write(silence);
    return volume.GetVolume() > 0;
  })) << "the stream reaches the server";

  // pactl's view of our stream: its volume in PulseAudio units and its mute.
  const auto serverView = [&] {
    const QStringList lines = Server.Pactl({"list", "sink-inputs"});
    QString volumeText;
    QString muteText;
    for (const QString& line : lines) {
      const QString text = line.trimmed();
      if (text.startsWith("Volume:")) {
        volumeText = text.section(u':', 2).section(u'/', 0, 0).trimmed();
      } else if (text.startsWith("Mute:")) {
        muteText = text.section(u':', 1).trimmed();
      }
    }
    return volumeText + " " + muteText;
  };
  ASSERT_TRUE(volume.SetVolume(0.5f));
  EXPECT_NEAR(volume.GetVolume(), 0.5f, 0.001f);
  EXPECT_EQ(serverView(), "32768 no");
  EXPECT_FALSE(volume.SetVolume(1.5f));
  EXPECT_NEAR(volume.GetVolume(), 0.5f, 0.001f) << "out of range: unchanged";
  ASSERT_TRUE(volume.SetMute(true));
  EXPECT_TRUE(volume.IsMuted());
  EXPECT_EQ(serverView(), "32768 yes");
  ASSERT_TRUE(volume.SetMute(false));
  EXPECT_FALSE(volume.IsMuted());
  EXPECT_NEAR(PactlVolume(), 65536, 2) << "the device's own volume is untouched";
  player.stop();
}

}  // namespace
