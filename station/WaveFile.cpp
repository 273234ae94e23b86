/*
 * Reads PCM WAV files into a format and a block of samples, and writes them piece by piece.
 * ReadWaveFile loads the whole file and ParseWave walks its chunks until it meets the sound data.
 * TWaveWriter starts with a header for zero bytes; each successful Write then appends whole frames
 * and rewrites the header through WriteSizes. Reader and writer rely on TWaveFormat for the frame
 * size, so a format has to pass Valid before it is used.
 */
#include "station/WaveFile.h"

#include <QtEndian>

namespace {

// 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk head; WaveHeader must produce
// exactly this many, as sample positions are counted from here.
constexpr int HeaderBytes = 44;
constexpr quint16 PcmFormatTag = 1;

quint16 ReadU16(const char* P)
{
  return qFromLittleEndian<quint16>(P);
}

quint32 ReadU32(const char* P)
{
  return qFromLittleEndian<quint32>(P);
}

void AppendU16(QByteArray& Out, quint16 Value)
{
  char bytes[2];
  qToLittleEndian(Value, bytes);
  Out.append(bytes, 2);
}

void AppendU32(QByteArray& Out, quint32 Value)
{
  char bytes[4];
  qToLittleEndian(Value, bytes);
  Out.append(bytes, 4);
}

QByteArray WaveHeader(const TWaveFormat& Format, quint32 DataBytes)
{
  QByteArray header("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036.
  AppendU32(header, HeaderBytes - 8 + DataBytes);
  header.append("WAVEfmt ");
  AppendU32(header, 16);
  AppendU16(header, PcmFormatTag);
  AppendU16(header, quint16(Format.Channels));
  AppendU32(header, quint32(Format.SampleRate));
  AppendU32(header, quint32(Format.BytesPerSecond()));
  AppendU16(header, quint16(Format.BytesPerFrame()));
  AppendU16(header, quint16(Format.BitsPerSample));
  header.append("data");
  AppendU32(header, DataBytes);
  return header;
}

// Reads the "fmt " chunk; false for anything but the PCM layouts we play.
bool ReadFormatChunk(const char* P, quint32 Size, TWaveFormat& Format)
{
  if (Size < 16 || ReadU16(P) != PcmFormatTag) {
    return false;
  }
  // The byte rate and frame size at offsets 8 to 13 are not read, since TWaveFormat derives them
  // from these three fields.
  Format.Channels = ReadU16(P + 2);
  Format.SampleRate = int(ReadU32(P + 4));
  Format.BitsPerSample = ReadU16(P + 14);
  return Format.Valid();
}

bool ParseWave(const QByteArray& Bytes, TWaveFormat& Format, QByteArray& Samples, QString& Error)
{
  if (Bytes.size() < 12 || !Bytes.startsWith("RIFF") || Bytes.mid(8, 4) != "WAVE") {
    Error = QStringLiteral("not a WAV file");
    return false;
  }
  bool haveFormat = false;
  qsizetype pos = 12;
  while (pos + 8 <= Bytes.size()) {
    const QByteArray id = Bytes.mid(pos, 4);
    const quint32 size = ReadU32(Bytes.constData() + pos + 4);
    const qsizetype body = pos + 8;
    // A chunk may claim more bytes than the file holds; reading is limited to what is there.
    const qsizetype available = qMin<qsizetype>(size, Bytes.size() - body);
    if (id == "fmt ") {
      if (available < 16 || !ReadFormatChunk(Bytes.constData() + body, quint32(available), Format)) {
        Error = QStringLiteral("not a PCM WAV file of 8 or 16 bits, mono or stereo");
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      // Without a format there is no frame size to trim the samples to.
      if (!haveFormat) {
        Error = QStringLiteral("data before the format");
        return false;
      }
      // A file cut short keeps the samples it has, in whole frames.
      Samples = Bytes.mid(body, available - available % Format.BytesPerFrame());
      return true;
    }
    // Chunks are padded to even length, so one of 5 bytes moves the position on by 6. Unknown
    // chunks are skipped this way too.
    pos = body + size + (size & 1);
  }
  Error = haveFormat ? QStringLiteral("no sound data") : QStringLiteral("no format");
  return false;
}

}  // namespace

bool TWaveFormat::Valid() const
{
  return (BitsPerSample == 8 || BitsPerSample == 16) && (Channels == 1 || Channels == 2) && SampleRate >= 1000 &&
         SampleRate <= 192000;
}

bool ReadWaveFile(const QString& FileName, TWaveFormat& Format, QByteArray& Samples, QString& Error)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = file.errorString();
    return false;
  }
  return ParseWave(file.readAll(), Format, Samples, Error);
}

qint64 WaveDurationMs(const TWaveFormat& Format, qint64 Bytes)
{
  // A format not filled in gives 0 instead of a division by zero. At 44100 Hz, mono, 16 bits,
  // 44100 bytes last 500 ms.
  return Format.BytesPerSecond() > 0 ? Bytes * 1000 / Format.BytesPerSecond() : 0;
}

bool TWaveWriter::Open(const QString& FileName, const TWaveFormat& Format, QString& Error)
{
  // Lets one writer be used for several files in turn.
  Close();
  if (!Format.Valid()) {
    Error = QStringLiteral("unsupported sound format");
    return false;
  }
  FFormat = Format;
  FDataBytes = 0;
  FPartialFrame.clear();
  FFile.setFileName(FileName);
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || FFile.write(WaveHeader(Format, 0)) != HeaderBytes) {
    Error = FFile.errorString();
    FFile.close();
    return false;
  }
  return true;
}

bool TWaveWriter::Write(const QByteArray& Samples)
{
  if (!FFile.isOpen()) {
    return false;
  }
  FPartialFrame += Samples;
  // With 4-byte frames, 10 waiting bytes give 8 to write and 2 to keep for the next block.
  const qsizetype whole = FPartialFrame.size() - FPartialFrame.size() % FFormat.BytesPerFrame();
  if (whole == 0) {
    return true;
  }
  // The seek is needed because WriteSizes leaves the file position just behind the header.
  if (!FFile.seek(HeaderBytes + FDataBytes) || FFile.write(FPartialFrame.constData(), whole) != whole) {
    return false;
  }
  // Counted only after a complete write, so the header never includes a block that failed.
  FDataBytes += whole;
  FPartialFrame.remove(0, whole);
  return WriteSizes();
}

bool TWaveWriter::WriteSizes()
{
  const QByteArray header = WaveHeader(FFormat, quint32(FDataBytes));
  // Flushed so that the new sizes and samples do not linger in the file object's own buffer.
  return FFile.seek(0) && FFile.write(header) == HeaderBytes && FFile.flush();
}

// A partial frame still held is not written; DataBytes keeps its value until the next Open.
void TWaveWriter::Close()
{
  if (FFile.isOpen()) {
    FFile.close();
  }
}
