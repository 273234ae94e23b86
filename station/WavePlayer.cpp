/*
 * Plays a WAV file to an output device and records one from an input device, reporting start,
 * level and end through Events. Play loads the whole file into memory and lets the sink pull from
 * FBuffer; the recorder is driven by readyRead and passes each block to FWriter. Both treat a live
 * sink or source as the sign of being active, and both end through Finish, whether by Stop, by a
 * device error or, for the player, by running out of samples. Finish releases the device before it
 * calls Deactivate, so a handler may start the next file from there.
 */
#include "station/WavePlayer.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QtEndian>

#include <cstdlib>

namespace {

constexpr int LevelIntervalMs = 100;
constexpr int DrainMarginMs = 50;

QAudioFormat AudioFormat(const TWaveFormat& Format)
{
  QAudioFormat format;
  format.setSampleRate(Format.SampleRate);
  format.setChannelCount(Format.Channels);
  format.setSampleFormat(Format.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return format;
}

}  // namespace

int PeakLevel(const QByteArray& Samples, const TWaveFormat& Format)
{
  // Both sample sizes are brought to a 32768 scale. An 8-bit sample rests at 128, so byte 0 gives
  // 128 * 256 = 32768 and level 100; a 16-bit sample of -16384 gives 50.
  int peak = 0;
  if (Format.BitsPerSample == 8) {
    for (const char byte : Samples) {
      peak = qMax(peak, std::abs(int(quint8(byte)) - 128) * 256);
    }
  } else {
    // An odd byte at the end is left out.
    for (qsizetype i = 0; i + 1 < Samples.size(); i += 2) {
      peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(Samples.constData() + i))));
    }
  }
  return qMin(100, peak * 100 / 32768);
}

TWavePlayer::TWavePlayer(QObject* Parent) : QObject(Parent)
{
  FLevelTimer.setInterval(LevelIntervalMs);
  connect(&FLevelTimer, &QTimer::timeout, this, [this] { ReportLevel(); });
  FDrainTimer.setSingleShot(true);
  connect(&FDrainTimer, &QTimer::timeout, this, [this] { Finish(); });
}

TWavePlayer::~TWavePlayer()
{
  // Cleared before Stop, so that an owner being torn down gets no Deactivate.
  Events = {};
  Stop();
}

bool TWavePlayer::SetDevice(const QAudioDevice& Device)
{
  FDevice = Device;
  return !Device.isNull();
}

bool TWavePlayer::Play(const QString& FileName, QString& Error)
{
  if (Playing()) {
    Error = QStringLiteral("already playing");
    return false;
  }
  if (FDevice.isNull()) {
    Error = QStringLiteral("no output device");
    return false;
  }
  if (!ReadWaveFile(FileName, FFormat, FSamples, Error)) {
    return false;
  }
  // QBuffer refuses new data while it is open, so it is closed first. FSamples is kept as well,
  // for ReportLevel.
  FBuffer.close();
  FBuffer.setData(FSamples);
  FBuffer.open(QIODevice::ReadOnly);
  // Each play needs a new sink, because the format comes from the file.
  FSink = std::make_unique<QAudioSink>(FDevice, AudioFormat(FFormat));
  connect(FSink.get(), &QAudioSink::stateChanged, this, [this] { StateChanged(); });
  FPaused = false;
  FSink->start(&FBuffer);
  // Checked before Activate, so a refused play reports neither a start nor an end.
  if (FSink->error() != QAudio::NoError) {
    Error = QStringLiteral("the sound device refused to play");
    FSink.reset();
    return false;
  }
  FLevelTimer.start();
  if (Events.Activate) {
    Events.Activate();
  }
  return true;
}

void TWavePlayer::StateChanged()
{
  if (FSink == nullptr) {
    return;
  }
  // Finish destroys the sink, which is still emitting this signal, so the call is queued until the
  // signal has returned.
  if (FSink->state() == QAudio::StoppedState) {
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  } else if (FSink->state() == QAudio::IdleState && !FDrainTimer.isActive()) {
    // Idle: every sample has gone to the sound server, whose buffer still
    // has to play out before the transmitter may drop.
    FDrainTimer.start(int(WaveDurationMs(FFormat, FSink->bufferSize())) + DrainMarginMs);
  }
}

void TWavePlayer::ReportLevel()
{
  if (FSink == nullptr || !Events.Level) {
    return;
  }
  const qint64 position = FSink->processedUSecs() / 1000;
  // One tick's worth of samples: 44100 Hz, mono, 16 bits gives 8820 bytes. The level is the peak
  // of the stretch that ends at the current position.
  const qint64 bytesPerTick = qint64(FFormat.BytesPerSecond()) * LevelIntervalMs / 1000;
  const qint64 at = qMin<qint64>(position * FFormat.BytesPerSecond() / 1000, FSamples.size());
  Events.Level(position, PeakLevel(FSamples.mid(qMax<qint64>(0, at - bytesPerTick), bytesPerTick), FFormat));
}

void TWavePlayer::Stop()
{
  // Ends at once without waiting for the drain timer, and Deactivate has run by the time this
  // returns.
  Finish();
}

void TWavePlayer::Pause(bool Paused)
{
  if (FSink == nullptr || Paused == FPaused) {
    return;
  }
  FPaused = Paused;
  if (Paused) {
    FSink->suspend();
  } else {
    FSink->resume();
  }
}

void TWavePlayer::Finish()
{
  // Makes a second call harmless, such as a queued Finish that arrives after Stop, so Deactivate
  // is not repeated for the same play.
  if (FSink == nullptr) {
    return;
  }
  // Both timers stop before Deactivate, whose handler may start a new file that needs them
  // running.
  FLevelTimer.stop();
  FDrainTimer.stop();
  // Taken out first: Stop() re-enters through stateChanged.
  std::unique_ptr<QAudioSink> sink = std::move(FSink);
  sink->disconnect(this);
  sink->stop();
  FPaused = false;
  // Kept as the last step: the voice keyer starts its next file from this handler, and Play would
  // refuse while FSink was still set.
  if (Events.Deactivate) {
    Events.Deactivate();
  }
}

TWaveRecorder::TWaveRecorder(QObject* Parent) : QObject(Parent) {}

TWaveRecorder::~TWaveRecorder()
{
  Events = {};
  Stop();
}

bool TWaveRecorder::SetDevice(const QAudioDevice& Device)
{
  FDevice = Device;
  return !Device.isNull();
}

bool TWaveRecorder::Record(const QString& FileName, const TWaveFormat& Format, QString& Error)
{
  if (Recording()) {
    Error = QStringLiteral("already recording");
    return false;
  }
  if (FDevice.isNull()) {
    Error = QStringLiteral("no input device");
    return false;
  }
  // Opened before the device, so a device that refuses leaves a file with a header and no samples.
  if (!FWriter.Open(FileName, Format, Error)) {
    return false;
  }
  FFormat = Format;
  FSource = std::make_unique<QAudioSource>(FDevice, AudioFormat(Format));
  connect(FSource.get(), &QAudioSource::stateChanged, this, [this] { StateChanged(); });
  // The returned device belongs to the source, so FInput has to be cleared whenever the source
  // goes.
  FInput = FSource->start();
  if (FInput == nullptr || FSource->error() != QAudio::NoError) {
    Error = QStringLiteral("the sound device refused to record");
    FSource.reset();
    FInput = nullptr;
    FWriter.Close();
    return false;
  }
  connect(FInput, &QIODevice::readyRead, this, [this] { ReadSamples(); });
  FPaused = false;
  if (Events.Activate) {
    Events.Activate();
  }
  return true;
}

void TWaveRecorder::ReadSamples()
{
  // Also called from Finish, where there may be nothing left to read.
  const QByteArray samples = FInput != nullptr ? FInput->readAll() : QByteArray();
  if (samples.isEmpty()) {
    return;
  }
  if (!FWriter.Write(samples)) {
    qWarning("Recording stopped: %s", qPrintable(FWriter.ErrorString()));
    // Queued because this may be running inside the input's own signal or inside Finish; in the
    // latter case the later call finds no source and returns.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
    return;
  }
  FLastLevel = PeakLevel(samples, FFormat);
  if (Events.Level) {
    // The position is counted from the bytes written, not from a clock, so it matches the file's
    // length.
    Events.Level(WaveDurationMs(FFormat, FWriter.DataBytes()), FLastLevel);
  }
}

void TWaveRecorder::StateChanged()
{
  // Only a stop with an error is handled here; an ordinary one comes from Finish, which
  // disconnects first.
  if (FSource != nullptr && FSource->state() == QAudio::StoppedState && FSource->error() != QAudio::NoError) {
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  }
}

void TWaveRecorder::Stop()
{
  Finish();
}

void TWaveRecorder::Pause(bool Paused)
{
  if (FSource == nullptr || Paused == FPaused) {
    return;
  }
  FPaused = Paused;
  if (Paused) {
    FSource->suspend();
  } else {
    FSource->resume();
  }
}

void TWaveRecorder::Finish()
{
  if (FSource == nullptr) {
    return;
  }
  // Fetches the last samples while the source still runs; after it stops, FInput can no longer be
  // relied on.
  ReadSamples();
  std::unique_ptr<QAudioSource> source = std::move(FSource);
  source->disconnect(this);
  source->stop();
  FInput = nullptr;
  // Closed before Deactivate, so the handler finds the recording finished on disk.
  FWriter.Close();
  FPaused = false;
  if (Events.Deactivate) {
    Events.Deactivate();
  }
}
