#include "Utils/LayoutHelpers.h"

#include "Utils/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<int> FitGridColumnSizes(int ClientWidth, int ScrollBarWidth, int LineWidth, int Count)
{
  std::vector<int> widths;
  if (Count <= 0) {
    return widths;
  }
  const int lines = LineWidth * (Count + 1);
  int width = (ClientWidth - ScrollBarWidth - lines) / Count;
  if (width < 2) {
    width = 1;
  }
  widths.assign(static_cast<size_t>(Count), width);
  widths[0] = ClientWidth - lines - width * (Count - 1);
  return widths;
}

int StatusBarPanelAtX(const std::vector<int>& PanelWidths, int BarWidth, int X)
{
  int left = 0;
  for (size_t i = 0; i < PanelWidths.size(); ++i) {
    const bool last = i + 1 == PanelWidths.size();
    const int right = last ? BarWidth : left + PanelWidths[i];
    if (X > left && X < right) {
      return static_cast<int>(i);
    }
    left += PanelWidths[i];
  }
  return -1;
}

std::vector<TWeightedPlace> ArrangeByWeight(int TotalWidth, const std::vector<double>& Weights, int Gap)
{
  std::vector<TWeightedPlace> places;
  const double sum = std::accumulate(Weights.begin(), Weights.end(), 0.0);
  if (Weights.empty() || sum <= 0) {
    return places;
  }
  const double unit = (TotalWidth - Gap * (static_cast<double>(Weights.size()) + 1)) / sum;
  int left = Gap;
  for (double weight : Weights) {
    const int width = static_cast<int>(std::floor(unit * weight));
    places.push_back({left, width});
    left += width + Gap;
  }
  return places;
}

int MenuBarHeightFromTops(const std::vector<int>& ItemTops)
{
  int smallest = 0;
  for (int top : ItemTops) {
    smallest = std::min(smallest, top);
  }
  return -smallest;
}

QString CheckedItemsCommaText(const QStringList& Items, const std::vector<bool>& Checked, bool Quote)
{
  QStringList chosen;
  for (qsizetype i = 0; i < Items.size() && i < static_cast<qsizetype>(Checked.size()); ++i) {
    if (!Checked[i]) {
      continue;
    }
    chosen << (Quote ? QuotedSQL(Items[i]) : Items[i]);
  }
  return chosen.join(QLatin1Char(','));
}
