#include "controls/StringGridLogic.h"

#include <algorithm>

TGridShares RecordGridShares(const std::vector<int>& Sizes, int First, int DefaultSize)
{
  TGridShares result;
  result.Sizes = Sizes;
  result.Shares.assign(Sizes.size(), 0.0);
  double sum = 0;
  for (size_t i = static_cast<size_t>(First); i < Sizes.size(); ++i) {
    if (result.Sizes[i] == 0) {
      result.Sizes[i] = DefaultSize;
    }
    sum += result.Sizes[i];
  }
  if (sum <= 0) {
    return result;
  }
  for (size_t i = static_cast<size_t>(First); i < Sizes.size(); ++i) {
    result.Shares[i] = 100.0 / sum * result.Sizes[i];
  }
  return result;
}

std::vector<int> FitGridSizes(const TGridShares& Shares, int FixedCount, int Space)
{
  std::vector<int> shown;
  if (Shares.Sizes.empty() || Shares.Sizes.size() != Shares.Shares.size()) {
    return shown;
  }
  const size_t count = Shares.Sizes.size();
  const size_t fixed = std::min(static_cast<size_t>(std::max(FixedCount, 0)), count);
  shown.resize(count);
  for (size_t i = 0; i < fixed; ++i) {
    shown[i] = Shares.Sizes[i];
    Space -= Shares.Sizes[i];
  }
  int used = 0;
  for (size_t i = fixed; i < count; ++i) {
    shown[i] = static_cast<int>(Shares.Shares[i] * Space / 100);
    used += shown[i];
  }
  // Hand out what the truncation left, one pixel each from the first on.
  for (size_t i = fixed; i < count && used < Space; ++i) {
    ++shown[i];
    ++used;
  }
  return shown;
}

int GridFitSpace(int ClientExtent, int GridLineWidth, int Count)
{
  return ClientExtent - GridLineWidth * (Count + 1);
}

int AutoFontSizeForRow(int RowHeight, int PixelsPerInch, int MinSize, int MaxSize)
{
  const int points = PixelsPerInch > 0 ? RowHeight * 72 / PixelsPerInch : 0;
  int size = 1;
  if (points < 3) {
    size = 1;
  } else if (points <= 14) {
    size = points - 2;
  } else if (points == 15) {
    size = 12;
  } else {
    size = points - 4;
  }
  if (MinSize != -1 && size < MinSize) {
    size = MinSize;
  }
  if (MaxSize != -1 && size > MaxSize) {
    size = MaxSize;
  }
  return size;
}

int NormalizeMaxFontHeight(int Value)
{
  return Value == -1 || Value >= 8 ? Value : 8;
}

int NormalizeMinFontHeight(int Value)
{
  return Value == -1 || Value >= 1 ? Value : 1;
}

int WheelStepRow(int Row, int FixedRows, int RowCount, bool Down)
{
  if (Down) {
    return Row >= FixedRows && Row < RowCount - 1 ? Row + 1 : Row;
  }
  return Row > FixedRows ? Row - 1 : Row;
}
