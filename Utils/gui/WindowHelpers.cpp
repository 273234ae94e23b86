/*
 * Reads positions, widths and check marks from live widgets into plain lists, lets the layout
 * arithmetic work on them and, where something is to change, writes the result back.
 * SetControlsEnabled and FreePlaceForWindow do all their work here. Nothing is remembered between
 * calls, and the widget pointers passed in must not be null.
 */
#include "Utils/gui/WindowHelpers.h"

#include "Utils/LayoutHelpers.h"

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

int GetMainMenuBarHeight(QWidget* Form, QMenuBar* MainMenu)
{
  std::vector<int> tops;
  for (QAction* item : MainMenu->actions()) {
    // The menu bar and the form have different origins, so each item's top goes through screen
    // coordinates. An item above the client area gets a negative y.
    const QRect onScreen(MainMenu->mapToGlobal(MainMenu->actionGeometry(item).topLeft()), QSize());
    tops.push_back(Form->mapFromGlobal(onScreen.topLeft()).y());
  }
  return MenuBarHeightFromTops(tops);
}

QString GetCheckedItemsCommaText(QListWidget* CheckListBox, bool Quote)
{
  QStringList items;
  std::vector<bool> checked;
  for (int i = 0; i < CheckListBox->count(); ++i) {
    items << CheckListBox->item(i)->text();
    checked.push_back(CheckListBox->item(i)->checkState() == Qt::Checked);
  }
  return CheckedItemsCommaText(items, checked, Quote);
}

void FitGridColWidths(QTableWidget* Grid, int GridLineWidth)
{
  const QScrollBar* bar = Grid->verticalScrollBar();
  const int barWidth = bar->isVisible() ? bar->width() : 0;
  const std::vector<int> widths =
      FitGridColumnSizes(Grid->viewport()->width(), barWidth, GridLineWidth, Grid->columnCount());
  for (int col = 0; col < static_cast<int>(widths.size()); ++col) {
    if (Grid->columnWidth(col) != widths[col]) {
      Grid->setColumnWidth(col, widths[col]);
    }
  }
}

void SetControlsEnabled(QWidget* Control, bool Enabled)
{
  Control->setEnabled(Enabled);
  // Enabling only the parent would leave a child that was disabled on its own still grey, so each
  // level is set explicitly. Individual states inside the tree are overwritten by this.
  for (QWidget* child : Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SetControlsEnabled(child, Enabled);
  }
}

void ArrangeControlsByWeight(int TotalWidth, const std::vector<std::pair<QWidget*, double>>& Items, int Gap)
{
  std::vector<double> weights;
  for (const auto& item : Items) {
    weights.push_back(item.second);
  }
  const std::vector<TWeightedPlace> places = ArrangeByWeight(TotalWidth, weights, Gap);
  for (size_t i = 0; i < places.size(); ++i) {
    QWidget* control = Items[i].first;
    // Only the left edge and the width come from the weights; y and height stay the control's own.
    control->setGeometry(places[i].Left, control->y(), places[i].Width, control->height());
  }
}

std::optional<QRect> FreePlaceForWindow(QSize Size, QSize MinimumSize, const QList<QRect>& Taken, const QRect& Area)
{
  QList<QPoint> corners = {Area.topLeft()};
  for (const QRect& window : Taken) {
    // QRect::right() and bottom() name the last pixel inside, so the next free one is 1 further. A
    // window at (0,0) of 300x200 offers (300,0) and (0,200).
    corners << QPoint(window.right() + 1, window.top()) << QPoint(window.left(), window.bottom() + 1)
            << QPoint(Area.left(), window.bottom() + 1);
  }
  std::sort(corners.begin(), corners.end(),
            [](const QPoint& A, const QPoint& B) { return A.y() != B.y() ? A.y() < B.y() : A.x() < B.x(); });
  for (const QPoint& corner : corners) {
    // The size is cut to what remains right of and below the corner: with the area's last column
    // at 999 and a corner at x = 700, a width of 400 becomes 300.
    const QRect place(corner, QSize(std::min(Size.width(), Area.right() + 1 - corner.x()),
                                    std::min(Size.height(), Area.bottom() + 1 - corner.y())));
    const bool roomy = place.width() >= MinimumSize.width() && place.height() >= MinimumSize.height();
    if (roomy && Area.contains(corner) &&
        std::none_of(Taken.begin(), Taken.end(), [&](const QRect& Window) { return Window.intersects(place); })) {
      return place;
    }
  }
  return std::nullopt;
}
