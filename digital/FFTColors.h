#pragma once
// The one program-wide set of spectrum and waterfall colours and waterfall
// level thresholds, as the view settings keep it ([FFTColors] FFTColors1..5,
// [WaterColors] WaterColors0..8, [WaterLevels] WaterLevel1..6), and the
// colour editor's arithmetic between level thresholds (0..255) and marker
// places on its level bar. The panels apply it (digital/gui/ColorFFTForm.h).
// Pure values; any thread.

#include "Utils/ColorFontText.h"

#include <array>

class TQZIniFile;

struct TFFTColorSet {
  // Background, signal, characters, scale lines, signal inside.
  std::array<TColor, 5> FFT{};
  // Waterfall background, level colours 1..7, characters.
  std::array<TColor, 9> Water{};
  std::array<int, 6> Levels{};
};

// The stored set; each missing key keeps Defaults' value.
TFFTColorSet ReadFFTColorSet(const TQZIniFile& View, const TFFTColorSet& Defaults);
void WriteFFTColorSet(TQZIniFile& View, const TFFTColorSet& Set);

// The level a marker at Left stands for on a bar Width pixels wide, and the
// marker's place for a level.
int LevelFromMarker(int Left, int BarWidth);
int MarkerFromLevel(int Level, int BarWidth);
// Where a dragged marker may go: not left of the previous marker's right edge
// (0 for the first) nor past the next marker's left edge less its own width
// (the bar's width for the last).
int ClampMarkerLeft(int Wanted, int PreviousRight, int NextLeft, int MarkerWidth);
