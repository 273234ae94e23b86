#pragma once
// PCM WAV files, read and written by us for the voice keyer and the QSO
// recorder: 8-bit unsigned or 16-bit signed little-endian samples, any rate,
// one or two channels. The writer keeps the header valid after every block,
// so a recording cut short by a crash still opens. Any thread; one object
// per thread.

#include <QByteArray>
#include <QFile>
#include <QString>

struct TWaveFormat {
  int SampleRate = 0;
  int Channels = 0;
  int BitsPerSample = 0;

  int BytesPerFrame() const { return Channels * BitsPerSample / 8; }
  int BytesPerSecond() const { return SampleRate * BytesPerFrame(); }
  // 8 or 16 bits, 1 or 2 channels, a rate between 1000 and 192000 Hz.
  bool Valid() const;
  bool operator==(const TWaveFormat& Other) const
  {
    return SampleRate == Other.SampleRate && Channels == Other.Channels && BitsPerSample == Other.BitsPerSample;
  }
};

// The format and the sample bytes of a whole file; false with the reason in
// Error when it is no PCM WAV file we can play.
bool ReadWaveFile(const QString& FileName, TWaveFormat& Format, QByteArray& Samples, QString& Error);

// Milliseconds that Bytes of samples last in Format.
qint64 WaveDurationMs(const TWaveFormat& Format, qint64 Bytes);

class TWaveWriter {
public:
  TWaveWriter() = default;
  ~TWaveWriter() { Close(); }
  TWaveWriter(const TWaveWriter&) = delete;
  TWaveWriter& operator=(const TWaveWriter&) = delete;

  // Creates or truncates FileName with an empty data chunk.
  bool Open(const QString& FileName, const TWaveFormat& Format, QString& Error);
  // Appends whole frames (a partial frame at the end is kept for the next
  // block) and brings the header's sizes up to date.
  bool Write(const QByteArray& Samples);
  void Close();
  bool IsOpen() const { return FFile.isOpen(); }
  qint64 DataBytes() const { return FDataBytes; }
  QString ErrorString() const { return FFile.errorString(); }

private:
  bool WriteSizes();

  QFile FFile;
  TWaveFormat FFormat;
  qint64 FDataBytes = 0;
  QByteArray FPartialFrame;
};
