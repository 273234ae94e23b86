#pragma once
// Small helpers that several windows share: the height of a menu bar, the
// checked items of a check list, grid columns that fill the client width,
// enabling a control tree, and laying controls out by weight. The arithmetic
// is in Utils/LayoutHelpers.h. Main thread only.

#include <QString>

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
