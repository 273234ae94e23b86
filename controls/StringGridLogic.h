#pragma once
// The arithmetic of the string grid (controls/gui/StringGridQZ.h): the
// proportions its columns and rows had, how they are stretched over the
// client area, the cell font size that follows the row height, and the row a
// wheel step selects. Pure functions, safe on any thread.

#include <vector>

// Stored sizes and each size's share in per cent, for columns or rows.
struct TGridShares {
  std::vector<int> Sizes;
  std::vector<double> Shares;
};

// Records the proportions of Sizes from index First on (the fixed columns
// before it keep their size and get no share): a size of 0 counts as
// DefaultSize; each share is 100 / sum x size.
TGridShares RecordGridShares(const std::vector<int>& Sizes, int First, int DefaultSize);

// The shown sizes that stretch the shares over Space pixels: the first
// FixedCount entries keep their stored size (taken off the space), the others
// get share x space / 100, truncated, and the pixels that the truncation left
// over go one each to the first of them. Empty when no shares were recorded.
std::vector<int> FitGridSizes(const TGridShares& Shares, int FixedCount, int Space);

// The space to share: the client extent less one grid line before, between
// and after the Count cells.
int GridFitSpace(int ClientExtent, int GridLineWidth, int Count);

// The cell font size for a row RowHeight pixels high on a font of
// PixelsPerInch; MinSize and MaxSize bound it unless they are -1.
int AutoFontSizeForRow(int RowHeight, int PixelsPerInch, int MinSize, int MaxSize);
// The limits as the grid keeps them: -1 stays (no limit), other values below
// 8 (largest) or 1 (smallest) are raised to that.
int NormalizeMaxFontHeight(int Value);
int NormalizeMinFontHeight(int Value);

// The row selected after one wheel step from Row (Down: towards the end);
// the selection never leaves the scrollable rows.
int WheelStepRow(int Row, int FixedRows, int RowCount, bool Down);
