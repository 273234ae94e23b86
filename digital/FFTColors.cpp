/*
 * Loads and saves the colour set through the view settings and converts between marker places in
 * pixels and levels on a scale of 256. Reading and writing build the same keys with Key, so both
 * must change together or stored values are no longer found.
 */
#include "digital/FFTColors.h"

#include "Utils/IniFile.h"

#include <algorithm>
#include <cmath>

namespace {

const QString FFTSection = QStringLiteral("FFTColors");
const QString WaterSection = QStringLiteral("WaterColors");
const QString LevelSection = QStringLiteral("WaterLevels");

QString Key(const char* Prefix, int Number)
{
  return QLatin1String(Prefix) + QString::number(Number);
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double Value)
{
  return int(std::nearbyint(Value));
}

}  // namespace

TFFTColorSet ReadFFTColorSet(const TQZIniFile& View, const TFFTColorSet& Defaults)
{
  TFFTColorSet set = Defaults;
  for (size_t i = 0; i < set.FFT.size(); ++i) {
    set.FFT[i] = View.ReadColor(FFTSection, Key("FFTColors", int(i) + 1), Defaults.FFT[i]);
  }
  for (size_t i = 0; i < set.Water.size(); ++i) {
    set.Water[i] = View.ReadColor(WaterSection, Key("WaterColors", int(i)), Defaults.Water[i]);
  }
  for (size_t i = 0; i < set.Levels.size(); ++i) {
    set.Levels[i] = View.ReadInteger(LevelSection, Key("WaterLevel", int(i) + 1), Defaults.Levels[i]);
  }
  return set;
}

void WriteFFTColorSet(TQZIniFile& View, const TFFTColorSet& Set)
{
  for (size_t i = 0; i < Set.FFT.size(); ++i) {
    View.WriteColor(FFTSection, Key("FFTColors", int(i) + 1), Set.FFT[i]);
  }
  for (size_t i = 0; i < Set.Water.size(); ++i) {
    View.WriteColor(WaterSection, Key("WaterColors", int(i)), Set.Water[i]);
  }
  for (size_t i = 0; i < Set.Levels.size(); ++i) {
    View.WriteInteger(LevelSection, Key("WaterLevel", int(i) + 1), Set.Levels[i]);
  }
}

int LevelFromMarker(int Left, int BarWidth)
{
  // Left 50 on a bar of 200 gives 64, and MarkerFromLevel turns 64 back into 50; a bar without
  // width gives 0.
  return BarWidth > 0 ? RoundEven(Left * 256.0 / BarWidth) : 0;
}

int MarkerFromLevel(int Level, int BarWidth)
{
  return RoundEven(Level * BarWidth / 256.0);
}

int ClampMarkerLeft(int Wanted, int PreviousRight, int NextLeft, int MarkerWidth)
{
  // The previous marker's edge is applied last, so it wins when the gap is narrower than the
  // marker.
  return std::max(PreviousRight, std::min(Wanted, NextLeft - MarkerWidth));
}
