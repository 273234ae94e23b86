#include "controls/ColorButtonLogic.h"

#include "controls/Rounding.h"

QPoint PicturePosition(TPictureLayout Layout, int ButtonWidth, int ButtonHeight, int PictureWidth, int PictureHeight)
{
  const int centreX = ButtonWidth / 2 - PictureWidth / 2;
  const int centreY = ButtonHeight / 2 - PictureHeight / 2;
  switch (Layout) {
    case PLCenterTop:
      return {centreX, 3};
    case PLCenterBottom:
      return {centreX, ButtonHeight - PictureHeight - 2};
    case PLCenterLeft:
      return {3, centreY};
    case PLCenterRight:
      return {ButtonWidth - PictureWidth - 2, centreY};
    case PLCenter:
      break;
  }
  return {centreX, centreY};
}

int ColorButtonsRowHeight(int ClientHeight, int VisibleRows)
{
  if (VisibleRows <= 0) {
    return 0;
  }
  int height = RoundEven(static_cast<double>(ClientHeight) / VisibleRows);
  if (height * VisibleRows > ClientHeight) {
    --height;
  }
  return height;
}

int ColorButtonsGapBudget(int Columns, int GroupCount)
{
  if (GroupCount <= 0 || GroupCount >= Columns) {
    return 0;
  }
  int budget = Columns / GroupCount * 5;
  if (Columns % GroupCount == 0) {
    budget -= 5;
  }
  return budget;
}

std::vector<QRect> ColorButtonsLayout(int ClientWidth, int ClientHeight, int Columns, int Rows, int VisibleRows,
                                      int GroupCount)
{
  std::vector<QRect> rects;
  if (Columns <= 0 || Rows <= 0) {
    return rects;
  }
  const int rowHeight = ColorButtonsRowHeight(ClientHeight, VisibleRows);
  const int budget = ColorButtonsGapBudget(Columns, GroupCount);
  const int buttonWidth = (ClientWidth - budget - 1) / Columns;
  rects.reserve(static_cast<size_t>(Columns) * Rows);
  for (int row = 0; row < Rows; ++row) {
    int left = 1;
    for (int col = 0; col < Columns; ++col) {
      if (col > 0) {
        left += buttonWidth;
        // A group starts here: leave its gap unless this is the last column.
        if (budget > 0 && col % GroupCount == 0 && col != Columns - 1) {
          left += 5;
        }
      }
      // The last column covers the pixels up to ClientWidth - 2 inclusive.
      const bool last = col == Columns - 1;
      const int width = last ? ClientWidth - 1 - left : buttonWidth;
      rects.emplace_back(left, rowHeight * row + 1, width, rowHeight);
    }
  }
  return rects;
}
