#include "controls/FFTPanelLogic.h"

#include "controls/Rounding.h"

#include <algorithm>
#include <cmath>

int AudioFreqToX(int Freq, int BaseFreq, int WidthFreq, int Width)
{
  // A span of 0 Hz shows nothing; every frequency sits at the left edge.
  if (WidthFreq <= 0) {
    return 0;
  }
  return RoundEven(static_cast<double>(Freq - BaseFreq) / WidthFreq * Width);
}

int XToAudioFreq(int X, int BaseFreq, int WidthFreq, int Width)
{
  if (Width <= 0) {
    return 0;
  }
  return RoundEven(static_cast<double>(X) * WidthFreq / Width + BaseFreq);
}

int RadioFreqToX(std::uint64_t RadioFreq, std::uint64_t FreqHz, bool LSB, int BaseFreq, int WidthFreq, int Width)
{
  const auto audio = static_cast<std::int32_t>(LSB ? FreqHz - RadioFreq : RadioFreq - FreqHz);
  return AudioFreqToX(audio, BaseFreq, WidthFreq, Width);
}

std::uint64_t AudioToRadioFreq(int AudioFreq, std::uint64_t FreqHz, bool LSB)
{
  if (FreqHz == 0) {
    return static_cast<std::uint64_t>(AudioFreq);
  }
  return LSB ? FreqHz - AudioFreq : FreqHz + AudioFreq;
}

int AudioFreqToBin(int Freq, int FFTWidth, double SampleFreq)
{
  if (SampleFreq <= 0) {
    return 0;
  }
  // A wide span with a large FFT reaches past the kept values: such pixels
  // show the last kept bin.
  return std::clamp(RoundEven(Freq * FFTWidth / SampleFreq), 0, FFTArraySize - 1);
}

int WaterfallIntervalFromSpeed(int Speed)
{
  return 216 - 30 * std::clamp(Speed, 1, 7);
}

int WaterfallSpeedFromInterval(int Interval)
{
  return (186 - Interval) / 30 + 1;
}

TScaleSteps ScaleSteps(int WidthFreq)
{
  if (WidthFreq < 800) {
    return {100, 50};
  }
  if (WidthFreq < 1500) {
    return {200, 50};
  }
  return {500, 100};
}

namespace {

// The frequency the scale shows at offset B from the left edge.
std::int64_t ShownFreq(std::uint64_t FreqHz, bool LSB, int BaseFreq, int B)
{
  const auto freq = static_cast<std::int64_t>(FreqHz);
  if (freq == 0) {
    return BaseFreq + B;
  }
  if (LSB) {
    return std::llabs(freq - BaseFreq - B);
  }
  return freq + BaseFreq + B;
}

}  // namespace

std::vector<TScaleMark> ScaleMarks(std::uint64_t FreqHz, bool LSB, int BaseFreq, int WidthFreq, int Width)
{
  std::vector<TScaleMark> marks;
  if (WidthFreq <= 0) {
    return marks;
  }
  const TScaleSteps steps = ScaleSteps(WidthFreq);
  const int m = static_cast<int>(FreqHz % 100);
  // Start so that the ticks fall on whole multiples of the tick step.
  int b = LSB ? m - steps.Tick - BaseFreq : steps.Tick - m - BaseFreq;
  while (b < 0) {
    b += steps.Tick;
  }
  for (; b <= WidthFreq; b += steps.Tick) {
    const int x = RoundEven(static_cast<double>(b) * Width / WidthFreq);
    const std::int64_t shown = ShownFreq(FreqHz, LSB, BaseFreq, b);
    TScaleMark mark{x, shown % steps.Label == 0, QString()};
    if (mark.IsLabel) {
      mark.Label = FreqHz == 0 ? QString::number(shown) : QString::number(shown / 1000.0, 'f', 1);
    }
    marks.push_back(mark);
  }
  return marks;
}

TSpectrumScale SpectrumScale(TfftViewType ViewType, int Height, const std::vector<int>& PixelValues)
{
  TSpectrumScale scale;
  if (ViewType == fftLinear) {
    scale.K = Height / 10900.0;
    return scale;
  }
  scale.K = Height / 2.0;
  if (ViewType != fftMaxSignal) {
    return scale;
  }
  std::int64_t sum = 0;
  int count = 0;
  int maximum = 0;
  int minimum = 10900;
  for (const int v : PixelValues) {
    if (v >= 301) {
      sum += v;
      ++count;
      maximum = std::max(maximum, v);
      minimum = std::min(minimum, v);
    }
  }
  scale.Minimum = minimum;
  if (count == 0) {
    return scale;
  }
  const int average = std::max(RoundEven(static_cast<double>(sum) / count), 1);
  scale.Maximum = maximum;
  const double peakRatio = (maximum + minimum) / 2.0 / average;
  scale.Threshold = peakRatio < 1.3 ? 0 : RoundEven(average * 1.3);
  return scale;
}

namespace {

int LogHeight(double Ratio, int Height, double K)
{
  return Height - RoundEven(std::log10(Ratio) * K);
}

}  // namespace

int SpectrumHeight(int Value, TfftViewType ViewType, int Height, const TSpectrumScale& Scale)
{
  if (ViewType == fftLinear) {
    return Height - RoundEven(Value * Scale.K);
  }
  const auto logHeight = [&] { return Value < 1 ? Height : LogHeight(Value * 100.0 / 10900.0, Height, Scale.K); };
  if (ViewType == fftLogarifmic || Scale.Maximum <= 0) {
    return logHeight();
  }
  if (Scale.Threshold > 0) {
    // Values at or below the threshold, and a peak no higher than it, lie flat.
    if (Value <= Scale.Threshold || Scale.Maximum <= Scale.Threshold) {
      return Height;
    }
    return LogHeight((Value - Scale.Threshold) * 100.0 / (Scale.Maximum - Scale.Threshold), Height, Scale.K);
  }
  return Value <= Scale.Minimum ? Height : logHeight();
}

namespace {

// One palette ramp from colour A at entry a to colour B at entry b.
void PaletteRamp(TWaterFallColors& Palette, int a, QRgb A, int b, QRgb B)
{
  a = std::clamp(a, 0, 255);
  b = std::clamp(b, 0, 255);
  if (a == b) {
    return;
  }
  Palette[a] = A;
  Palette[b] = B;
  const int n = b - a - 1;
  if (n == 1) {
    // A single inner entry lies halfway between the two colours.
    Palette[a + 1] = qRgb(RoundEven((qRed(A) + qRed(B)) / 2.0), RoundEven((qGreen(A) + qGreen(B)) / 2.0),
                          RoundEven((qBlue(A) + qBlue(B)) / 2.0));
    return;
  }
  const auto channel = [n](int i, int ca, int cb) {
    return RoundEven(static_cast<double>((1 - i) * cb + (i - n) * ca) / (1 - n));
  };
  for (int i = 1; i <= n; ++i) {
    Palette[a + i] =
        qRgb(channel(i, qRed(A), qRed(B)), channel(i, qGreen(A), qGreen(B)), channel(i, qBlue(A), qBlue(B)));
  }
}

}  // namespace

TWaterFallColors CreateWaterFallColors(QRgb Background, const std::array<QRgb, 7>& LevelColors,
                                       const std::array<int, 6>& Levels)
{
  TWaterFallColors palette;
  palette.fill(Background);
  PaletteRamp(palette, 0, Background, Levels[0], LevelColors[0]);
  for (int i = 1; i < 6; ++i) {
    PaletteRamp(palette, Levels[i - 1], LevelColors[i - 1], Levels[i], LevelColors[i]);
  }
  PaletteRamp(palette, Levels[5], LevelColors[5], 255, LevelColors[6]);
  return palette;
}

int WaterNoiseLimit(int Noise)
{
  const double x = 100.0 * std::max(Noise, MinWaterNoise) - 500;
  const double inner = std::pow(10.0, x / 1090 + 4.4494132) - 28145.8;
  // At the lowest setting the difference may come out just below zero.
  return static_cast<int>(std::pow(std::max(inner, 0.0), 0.25) * 3.7605);
}

void ResetWaterLevels(TFFTData& Data, int& NoiseL, int& NoiseH)
{
  if (NoiseH < NoiseL) {
    std::swap(NoiseL, NoiseH);
  }
  Data.Sum = 1000;
  Data.Max = 5120;
  Data.VW = 5120;
  Data.LimitL = WaterNoiseLimit(NoiseL);
  Data.LimitH = WaterNoiseLimit(NoiseH);
}

TWaterRowStats WaterfallRow(const std::vector<int>& PixelValues, const TFFTData& Data, const TWaterFallColors& Palette,
                            QRgb* Row)
{
  TWaterRowStats stats;
  stats.NoiseSum = Data.LimitL;
  const int vw = Data.VW != 0 ? Data.VW : 1;
  for (std::size_t x = 0; x < PixelValues.size(); ++x) {
    const int v = PixelValues[x];
    if (Data.LimitL < v && v < Data.LimitH) {
      stats.NoiseSum += v;
      ++stats.NoiseCount;
    }
    stats.Peak = std::max(stats.Peak, v);
    const int index = std::clamp(RoundEven(static_cast<double>(v - Data.Sum) * 256 / vw), 0, 255);
    Row[x] = Palette[index];
  }
  return stats;
}

void TrackWaterLevels(TFFTData& Data, const TWaterRowStats& Row, bool Transmitting, int ModeNumber)
{
  int noise = Data.LimitL;
  if (Transmitting) {
    const bool twoLevelMode = ModeNumber == 1 || ModeNumber == 2 || (ModeNumber >= 5 && ModeNumber <= 8);
    if (twoLevelMode) {
      noise = RoundEven((Data.LimitL + Data.LimitH) / 2.0);
    }
  } else if (Row.NoiseCount > 15) {
    noise = RoundEven(static_cast<double>(Row.NoiseSum) / Row.NoiseCount);
  }
  Data.Sum = std::min(RoundEven((noise + Data.Sum) / 2.0), Data.LimitH);
  Data.Max = RoundEven((Row.Peak + Data.Max) / 2.0);
  Data.VW = std::clamp(Data.Max - Data.Sum, 4000, 10000);
}
