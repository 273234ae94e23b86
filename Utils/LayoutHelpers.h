#pragma once
// The arithmetic of the small window helpers (Utils/gui/WindowHelpers.h):
// grid columns that fill a client width, the status-bar panel under a point,
// controls laid out by weight, the menu bar height, and the comma text of
// checked list items. Pure functions, safe on any thread.

#include <QString>
#include <QStringList>

#include <vector>

// Widths of Count columns filling ClientWidth (less ScrollBarWidth when a
// vertical scroll bar shows) with grid lines LineWidth wide: every column but
// the first gets the same width W (1 when W is below 2), the first the rest.
std::vector<int> FitGridColumnSizes(int ClientWidth, int ScrollBarWidth, int LineWidth, int Count);

// The panel whose span holds X strictly inside; the last panel reaches to
// BarWidth. -1 when none (X on a border or outside).
int StatusBarPanelAtX(const std::vector<int>& PanelWidths, int BarWidth, int X);

// Left and width of each control laid out by weight in TotalWidth with Gap
// before, between and after them.
struct TWeightedPlace {
  int Left;
  int Width;
};
std::vector<TWeightedPlace> ArrangeByWeight(int TotalWidth, const std::vector<double>& Weights, int Gap);

// The height a menu bar takes above the client area, from the tops of its
// items in client coordinates: minus the smallest of those tops and 0.
int MenuBarHeightFromTops(const std::vector<int>& ItemTops);

// The checked items in order joined by ","; with Quote each in single quotes,
// inner single quotes doubled.
QString CheckedItemsCommaText(const QStringList& Items, const std::vector<bool>& Checked, bool Quote);
