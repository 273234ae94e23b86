#pragma once
// Small helpers that several windows share: the height of a menu bar, the
// checked items of a check list, grid columns that fill the client width,
// enabling a control tree, laying controls out by weight, and a free place
// for a new window. The arithmetic of the others is in Utils/LayoutHelpers.h.
// Main thread only.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QListWidget;
class QMenuBar;
class QTableWidget;
class QWidget;

// The height the menu bar's items take above the form's client area.
int GetMainMenuBarHeight(QWidget* Form, QMenuBar* MainMenu);
// The checked items in list order joined by ","; Quote puts each in single quotes.
QString GetCheckedItemsCommaText(QListWidget* CheckListBox, bool Quote);
// Columns that fill the grid's client width; the first takes the rest.
void FitGridColWidths(QTableWidget* Grid, int GridLineWidth = 1);
// Sets Control and every widget inside it.
void SetControlsEnabled(QWidget* Control, bool Enabled);
// Places the controls left to right, each as wide as its weight's share.
void ArrangeControlsByWeight(int TotalWidth, const std::vector<std::pair<QWidget*, double>>& Items, int Gap);

// Where a window of Size opens that the layout kept no place for (a first
// start): the topmost, then leftmost, spot inside Area that touches none of
// the Taken windows, tried at Area's corner and right of and below each taken
// window. There the window may be narrowed or shortened to the room left, but
// not below MinimumSize. None when no spot has room.
std::optional<QRect> FreePlaceForWindow(QSize Size, QSize MinimumSize, const QList<QRect>& Taken, const QRect& Area);
