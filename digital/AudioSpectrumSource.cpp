#include "digital/AudioSpectrumSource.h"

#include "Utils/MessageBox.h"
#include "station/SoundDevices.h"

#include <QAudioSource>
#include <QIODevice>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double MaxBinHz = 6.0;
// The panel's full scale; a full-scale sine reaches it.
constexpr double FullScale = 10900.0;

}  // namespace

int SpectrumFFTSize(int SampleRate)
{
  int size = 256;
  while (SampleRate / double(size) > MaxBinHz) {
    size *= 2;
  }
  return size;
}

int PeakBin(const int* Values, int Count)
{
  return Count <= 0 ? -1 : int(std::max_element(Values, Values + Count) - Values);
}

// One real-input FFTW plan with its buffers and Hann window.
class TAudioSpectrumSource::TFFT {
public:
  explicit TFFT(int Size)
      : FSize(Size),
        FIn(fftwf_alloc_real(size_t(Size))),
        FOut(fftwf_alloc_complex(size_t(Size / 2 + 1))),
        FPlan(fftwf_plan_dft_r2c_1d(Size, FIn, FOut, FFTW_ESTIMATE)),
        FWindow(size_t(Size))
  {
    double sum = 0;
    for (int i = 0; i < Size; ++i) {
      FWindow[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (Size - 1)));
      sum += FWindow[size_t(i)];
    }
    // A sine of amplitude 1 gives 1 in its bin.
    FScale = 2.0 / sum;
  }
  ~TFFT()
  {
    fftwf_destroy_plan(FPlan);
    fftwf_free(FOut);
    fftwf_free(FIn);
  }
  TFFT(const TFFT&) = delete;
  TFFT& operator=(const TFFT&) = delete;

  // Amplitudes of the ring Samples (Size values, the oldest at Oldest) in
  // Spectrum, scaled to the panel.
  void Run(const std::vector<float>& Samples, int Oldest, std::vector<int>& Spectrum)
  {
    for (int i = 0; i < FSize; ++i) {
      FIn[i] = Samples[size_t((Oldest + i) % FSize)] * FWindow[size_t(i)];
    }
    fftwf_execute(FPlan);
    Spectrum.resize(size_t(FSize / 2));
    for (int k = 0; k < FSize / 2; ++k) {
      const double amplitude = std::hypot(FOut[k][0], FOut[k][1]) * FScale;
      Spectrum[size_t(k)] = int(std::min(amplitude * FullScale, FullScale));
    }
  }

private:
  const int FSize;
  float* FIn;
  fftwf_complex* FOut;
  fftwf_plan FPlan;
  std::vector<float> FWindow;
  double FScale = 1;
};

TAudioSpectrumSource::TAudioSpectrumSource() = default;

TAudioSpectrumSource::~TAudioSpectrumSource()
{
  Stop();
}

void TAudioSpectrumSource::ReportOnce(int DeviceIndex, const QString& Text)
{
  if (FReportedIndex == DeviceIndex) {
    return;
  }
  FReportedIndex = DeviceIndex;
  MSG(Text, QStringLiteral("Warning!"), mbOK | mbIconWarning, false);
}

bool TAudioSpectrumSource::Start(int DeviceIndex, int Channel)
{
  Stop();
  const QAudioDevice device = WaveInDevice(DeviceIndex);
  if (device.isNull()) {
    ReportOnce(DeviceIndex, QStringLiteral("%1: the input sound card %2 does not exist on this system; "
                                           "no spectrum is shown. Choose another one in \"%3\".")
                                .arg(FWindowName)
                                .arg(DeviceIndex)
                                .arg(FSetupCommand));
    return false;
  }
  FFormat = device.preferredFormat();
  FChannel = FFormat.channelCount() > 1 ? std::clamp(Channel, 0, 2) : 0;
  FFFTSize = SpectrumFFTSize(FFormat.sampleRate());
  FFFT = std::make_unique<TFFT>(FFFTSize);
  FSamples.assign(size_t(FFFTSize), 0.0f);
  FWritePos = 0;
  FNewSamples = 0;
  FSpectrum.clear();
  FSpectrumCount = 0;
  FSource = std::make_unique<QAudioSource>(device, FFormat);
  FInput = FSource->start();
  if (FInput == nullptr) {
    ReportOnce(
        DeviceIndex,
        QStringLiteral("%1: the input sound card \"%2\" does not start.").arg(FWindowName, device.description()));
    FSource.reset();
    return false;
  }
  FReportedIndex = -1;
  FDeviceName = device.description();
  connect(FInput, &QIODevice::readyRead, this, [this] { ReadSamples(); });
  FActive = true;
  return true;
}

void TAudioSpectrumSource::Stop()
{
  FActive = false;
  FDeviceName.clear();
  if (FSource != nullptr) {
    if (FInput != nullptr) {
      disconnect(FInput, nullptr, this, nullptr);
    }
    FSource->stop();
    FSource.reset();
  }
  FInput = nullptr;
}

void TAudioSpectrumSource::SetwRxCarrier(int Channel, int Value)
{
  if (Channel == 0) {
    FCarrier = Value;
  }
}

void TAudioSpectrumSource::ReadSamples()
{
  const QByteArray data = FInput->readAll();
  AddFrames(data.constData(), data.size());
}

void TAudioSpectrumSource::AddFrames(const char* Data, qint64 Bytes)
{
  const int frameBytes = FFormat.bytesPerFrame();
  const int sampleBytes = FFormat.bytesPerSample();
  const int channels = FFormat.channelCount();
  if (frameBytes <= 0) {
    return;
  }
  for (qint64 at = 0; at + frameBytes <= Bytes; at += frameBytes) {
    float value = 0;
    if (FChannel == 0) {
      for (int c = 0; c < channels; ++c) {
        value += FFormat.normalizedSampleValue(Data + at + c * sampleBytes);
      }
      value /= float(channels);
    } else {
      value = FFormat.normalizedSampleValue(Data + at + (FChannel - 1) * sampleBytes);
    }
    FSamples[size_t(FWritePos)] = value;
    FWritePos = (FWritePos + 1) % FFFTSize;
    if (++FNewSamples >= FFFTSize / 4) {
      FNewSamples = 0;
      ComputeSpectrum();
    }
  }
}

void TAudioSpectrumSource::ComputeSpectrum()
{
  FFFT->Run(FSamples, FWritePos, FSpectrum);
  ++FSpectrumCount;
}

int TAudioSpectrumSource::ReadFFT(int* Buffer, int Count)
{
  const int n = std::min(Count, int(FSpectrum.size()));
  std::copy_n(FSpectrum.begin(), n, Buffer);
  return n;
}
