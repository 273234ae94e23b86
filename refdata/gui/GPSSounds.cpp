/*
 * Builds tones as a WAV file in memory, writes it to a fixed name in the temporary folder and
 * hands the path to one shared alarm sound player. The beep skips all that and goes straight to
 * the system.
 */
#include "refdata/gui/GPSSounds.h"

#include "Utils/gui/AlarmSoundPlayerQt.h"
#include "Utils/gui/SystemBeep.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

constexpr int cSampleRate = 8000;

// Appends the lowest Size bytes of Value, lowest first, as RIFF requires: 16000 with Size 4
// becomes 80 3E 00 00.
void AppendLE(QByteArray& Bytes, quint32 Value, int Size)
{
  for (int i = 0; i < Size; ++i) {
    Bytes.append(char((Value >> (8 * i)) & 0xFF));
  }
}

// The tones as a mono 16-bit WAV file, silence of GapMs between them.
QByteArray ToneWav(const std::vector<TGPSTone>& Tones, int GapMs)
{
  QByteArray samples;
  for (size_t t = 0; t < Tones.size(); ++t) {
    const int count = cSampleRate * Tones[t].Milliseconds / 1000;
    for (int i = 0; i < count; ++i) {
      const double value = 0.5 * std::sin(2 * M_PI * Tones[t].FrequencyHz * i / cSampleRate);
      AppendLE(samples, quint32(quint16(qint16(value * 32767))), 2);
    }
    if (t + 1 < Tones.size()) {
      // Two bytes a sample: a gap of 100 ms is 1600 zero bytes, or 800 samples.
      samples.append(QByteArray(2 * cSampleRate * GapMs / 1000, '\0'));
    }
  }
  QByteArray wav("RIFF");
  // The 36 counts the header bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for
  // the data chunk's head.
  AppendLE(wav, quint32(36 + samples.size()), 4);
  wav.append("WAVEfmt ");
  AppendLE(wav, 16, 4);
  AppendLE(wav, 1, 2);  // PCM
  AppendLE(wav, 1, 2);  // mono
  AppendLE(wav, cSampleRate, 4);
  AppendLE(wav, cSampleRate * 2, 4);
  AppendLE(wav, 2, 2);
  AppendLE(wav, 16, 2);
  wav.append("data");
  AppendLE(wav, quint32(samples.size()), 4);
  return wav + samples;
}

}  // namespace

void TGPSSoundsQt::PlayTones(const std::vector<TGPSTone>& Tones, int GapMs) const
{
  // Kept for the program's life: a sound may still play at its end.
  static auto* player = new TAlarmSoundPlayerQt();
  const QString file = QDir::temp().filePath(QStringLiteral("zelqo-gps-alarm.wav"));
  QFile out(file);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(ToneWav(Tones, GapMs)) > 0) {
    // Closing flushes the file, so the player finds it complete.
    out.close();
    player->PlayAsync(file);
  }
}

void TGPSSoundsQt::Beep() const
{
  SystemBeep();
}
