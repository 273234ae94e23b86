// The Qt Multimedia alarm player: a sound is "playing" from the request until
// it ends or fails, so a file that can't be played never blocks later alarms.

#include "Utils/ThreadHelper.h"
#include "Utils/gui/AlarmSoundPlayerQt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A short WAV of silence: 16-bit mono at 8000 Hz.
QByteArray SilentWav(int Samples)
{
  auto le32 = [](quint32 V) { return QByteArray(reinterpret_cast<const char*>(&V), 4); };
  auto le16 = [](quint16 V) { return QByteArray(reinterpret_cast<const char*>(&V), 2); };
  const quint32 dataSize = Samples * 2;
  return QByteArray("RIFF") + le32(36 + dataSize) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
         le32(16000) + le16(2) + le16(16) + "data" + le32(dataSize) + QByteArray(dataSize, '\0');
}

TEST(AlarmSoundPlayerQt, EndsPlayingForAMissingFileAndAShortSound)
{
  TAlarmSoundPlayerQt player;
  EXPECT_TRUE(player.SetDeviceID(0));
  EXPECT_FALSE(player.SetDeviceID(-1));
  EXPECT_FALSE(player.SetDeviceID(1000));

  QTemporaryDir folder;
  player.PlayAsync(folder.filePath(QStringLiteral("missing.wav")));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(WaitUntil(10000, [&] { return !player.IsPlaying(); }));

  const QString sound = folder.filePath(QStringLiteral("short.wav"));
  QFile file(sound);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(SilentWav(800));
  file.close();
  player.PlayAsync(sound);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(WaitUntil(10000, [&] { return !player.IsPlaying(); }));
}

}  // namespace
