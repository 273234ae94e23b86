#pragma once
// The geometry of the colour buttons: where a button's picture goes for each
// layout, and how a panel full of buttons (columns x rows, in groups with
// small gaps, some rows visible at once) is cut into button rectangles. Pure
// functions, safe on any thread; the widgets (controls/gui/ColorButtonQZ.h)
// call them while painting and on every resize of their panel.

#include <QPoint>
#include <QRect>

#include <vector>

enum TPictureLayout { PLCenterTop, PLCenterBottom, PLCenterLeft, PLCenterRight, PLCenter };
enum TCaptionLayout { ClCenter, ClTop, ClLeft, ClRight, ClBottom };

// Top-left corner of a picture of PictureWidth x PictureHeight on a button of
// ButtonWidth x ButtonHeight, with integer halves.
QPoint PicturePosition(TPictureLayout Layout, int ButtonWidth, int ButtonHeight, int PictureWidth, int PictureHeight);

// Row height of a button grid: the client height shared by the visible rows,
// rounded (halves to even), one less when the rows would not fit.
int ColorButtonsRowHeight(int ClientHeight, int VisibleRows);
// Pixels kept for the gaps between groups of GroupCount buttons in a row.
int ColorButtonsGapBudget(int Columns, int GroupCount);

// The rectangles of Rows x Columns buttons, row by row, in a client area of
// ClientWidth x ClientHeight of which VisibleRows rows show at once.
std::vector<QRect> ColorButtonsLayout(int ClientWidth, int ClientHeight, int Columns, int Rows, int VisibleRows,
                                      int GroupCount);
