#pragma once
// The arithmetic of the spectrum and waterfall panel: frequency <-> pixel and
// FFT bin, the scale strip's ticks and labels, spectrum curve heights, the
// waterfall palette, row colouring and level tracking, and the speed <-> timer
// interval table. Pure functions and value types, safe on any thread; the
// panel (controls/gui/FFTPanelQZ.h) calls them while painting.

#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Number of spectrum values the panel keeps, one per FFT bin.
constexpr int FFTArraySize = 2047;
// Lowest noise setting for which the level formula has a real value.
constexpr int MinWaterNoise = 5;

enum TfftViewType { fftLinear, fftLogarifmic, fftMaxSignal };

// The waterfall's level tracking (only Max, Sum, VW, LimitL, LimitH are used).
struct TFFTData {
  int WMax = 0;
  int Max = 0;
  int Sum = 0;
  int dBSum = 0;
  int dBMax = 0;
  int dBWMax = 0;
  int Timer = 0;
  int VW = 0;
  int LimitL = 0;
  int LimitH = 0;
  int Sig = 0;
  int DispSig = 0;
};

// Frequency and pixel: Width is the drawn width in pixels.
int AudioFreqToX(int Freq, int BaseFreq, int WidthFreq, int Width);
int XToAudioFreq(int X, int BaseFreq, int WidthFreq, int Width);
int RadioFreqToX(std::uint64_t RadioFreq, std::uint64_t FreqHz, bool LSB, int BaseFreq, int WidthFreq, int Width);
// The radio frequency of an audio frequency; the audio frequency when FreqHz is 0.
std::uint64_t AudioToRadioFreq(int AudioFreq, std::uint64_t FreqHz, bool LSB);
// The FFT bin of an audio frequency, within the panel's array.
int AudioFreqToBin(int Freq, int FFTWidth, double SampleFreq);

// Waterfall speed 1..7 and the read timer's interval in ms.
int WaterfallIntervalFromSpeed(int Speed);
int WaterfallSpeedFromInterval(int Interval);

// Scale strip: label and tick steps for a span, and the marks to draw.
struct TScaleSteps {
  int Label;
  int Tick;
};
TScaleSteps ScaleSteps(int WidthFreq);
struct TScaleMark {
  int X;
  bool IsLabel;  // a whole multiple of the label step: long tick and label
  QString Label;
};
std::vector<TScaleMark> ScaleMarks(std::uint64_t FreqHz, bool LSB, int BaseFreq, int WidthFreq, int Width);

// Spectrum curve: the scale of one spectrum and the height of a value.
struct TSpectrumScale {
  double K = 0;
  int Threshold = 0;
  int Maximum = 0;
  int Minimum = 0;
};
// PixelValues holds the value of each pixel x = 1 .. W - 1.
TSpectrumScale SpectrumScale(TfftViewType ViewType, int Height, const std::vector<int>& PixelValues);
int SpectrumHeight(int Value, TfftViewType ViewType, int Height, const TSpectrumScale& Scale);

// Waterfall palette: 256 entries, ramps from the background through the seven
// level colours at the six thresholds.
using TWaterFallColors = std::array<QRgb, 256>;
TWaterFallColors CreateWaterFallColors(QRgb Background, const std::array<QRgb, 7>& LevelColors,
                                       const std::array<int, 6>& Levels);

// Waterfall levels.
int WaterNoiseLimit(int Noise);
void ResetWaterLevels(TFFTData& Data, int& NoiseL, int& NoiseH);
// Colours one waterfall row from the values of its pixels and tracks the levels.
struct TWaterRowStats {
  std::int64_t NoiseSum = 0;
  int NoiseCount = 0;
  int Peak = 0;
};
TWaterRowStats WaterfallRow(const std::vector<int>& PixelValues, const TFFTData& Data, const TWaterFallColors& Palette,
                            QRgb* Row);
void TrackWaterLevels(TFFTData& Data, const TWaterRowStats& Row, bool Transmitting, int ModeNumber);
