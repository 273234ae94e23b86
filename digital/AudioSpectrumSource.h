#pragma once
// `TAudioSpectrumSource`, the radio spectrum window's spectrum: records one
// input sound device through Qt Multimedia (mono, or the left or right
// channel), and after every quarter window of new samples computes the
// amplitude spectrum of the last window (Hann window, FFTW3) for the
// spectrum panel to read. It serves the panel as a modem would, with one
// marker at the receive carrier and nothing to tune. A device index that no
// longer exists is said once and shows nothing. Main thread only: sound
// arrives through the event loop and each spectrum takes well under a
// millisecond.

#include "controls/SpectrumSource.h"

#include <QAudioFormat>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

// The FFT length for a sample rate: the power of two that gives bins of at
// most 6 Hz, so neighbouring audio tones stay apart.
int SpectrumFFTSize(int SampleRate);
// The bin of the highest value among the first Count values.
int PeakBin(const int* Values, int Count);

class TAudioSpectrumSource : public QObject, public TSpectrumSource {
public:
  TAudioSpectrumSource();
  ~TAudioSpectrumSource() override;

  // Records input device DeviceIndex (the wave input list's order); Channel
  // 0 mono, 1 left, 2 right. False when the device is missing or does not
  // start; the first failure for an index is told the operator.
  bool Start(int DeviceIndex, int Channel);
  void Stop();
  // The window and its sound-card command that the failure messages name.
  void SetMessageNames(const QString& WindowName, const QString& SetupCommand)
  {
    FWindowName = WindowName;
    FSetupCommand = SetupCommand;
  }
  // The device's name, or empty while stopped.
  QString DeviceName() const { return FDeviceName; }
  // How many spectra were computed since Start.
  int SpectrumCount() const { return FSpectrumCount; }

  // ---- TSpectrumSource
  bool bActive() const override { return FActive; }
  int ReadFFT(int* Buffer, int Count) override;
  int wFFTWidth() const override { return FFFTSize; }
  double dblFFTSampleFreq() const override { return FFormat.sampleRate(); }
  int wRxCarrier(int Channel) const override { return Channel == 0 ? FCarrier : 0; }
  void SetwRxCarrier(int Channel, int Value) override;
  int wTxCarrier() const override { return FCarrier; }
  bool bNET() const override { return true; }
  bool bTX() const override { return false; }
  int wMode(int Channel) const override
  {
    Q_UNUSED(Channel);
    return 0;
  }
  QString strMode(int Channel) const override
  {
    Q_UNUSED(Channel);
    return QString();
  }
  int wSQLevel(int Channel) const override
  {
    Q_UNUSED(Channel);
    return 0;
  }
  bool bRxEnabled(int Channel) const override
  {
    Q_UNUSED(Channel);
    return false;
  }
  int wNumNotches() const override { return 0; }
  int wNotches(int Index) const override
  {
    Q_UNUSED(Index);
    return 0;
  }
  void SetwNotches(int Index, int Value) override
  {
    Q_UNUSED(Index);
    Q_UNUSED(Value);
  }

private:
  class TFFT;
  void ReadSamples();
  void AddFrames(const char* Data, qint64 Bytes);
  void ComputeSpectrum();
  void ReportOnce(int DeviceIndex, const QString& Text);

  std::unique_ptr<QAudioSource> FSource;
  QIODevice* FInput = nullptr;
  QAudioFormat FFormat;
  int FChannel = 0;
  bool FActive = false;
  QString FDeviceName;
  int FCarrier = 1000;
  int FFFTSize = 2048;
  std::unique_ptr<TFFT> FFFT;
  std::vector<float> FSamples;  // the last FFT window as a ring
  int FWritePos = 0;            // the next sample's place, so the oldest
  int FNewSamples = 0;
  std::vector<int> FSpectrum;
  int FSpectrumCount = 0;
  int FReportedIndex = -1;
  QString FWindowName = QStringLiteral("Radio spectrum");
  QString FSetupCommand = QStringLiteral("Spectrum setup");
};
