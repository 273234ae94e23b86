/*
 * Paints a grid's title row and applies a user's scroll, font, colour and menu choices to the
 * grid. The title header keeps one look per logical column plus one marked column; when a section
 * is painted, paintSection sets the painter's font and the base class then asks
 * initStyleOptionForIndex for caption and colours, so both take their values from TitleFont and
 * TitleLook. The colour and font choices go through a replaceable function if one is set and
 * through the Qt dialog otherwise. They change the grid only after the user accepts.
 */
#include "ui/gui/GridHelpersGui.h"

#include "ui/gui/GridLayout.h"

#include <QAbstractSlider>
#include <QActionGroup>
#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <vector>

TGridTitleHeader::TGridTitleHeader(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent) {}

void TGridTitleHeader::SetMarkedSection(int Logical)
{
  if (FMarked != Logical) {
    FMarked = Logical;
    viewport()->update();
  }
}

void TGridTitleHeader::SetColumnLook(int Logical, const TGridColumnLook& Look)
{
  // Replaces the whole look kept for the column. To change one part, read ColumnLook first, alter
  // the copy and pass it back, as ChooseGridFont does.
  FLooks.insert(Logical, Look);
  viewport()->update();
}

QString TGridTitleHeader::TitleText(int Logical) const
{
  const TGridColumnLook look = ColumnLook(Logical);
  if (look.Title) {
    return *look.Title;
  }
  // Without a kept caption the model's header text is shown; without a model the title is empty.
  return model() ? model()->headerData(Logical, orientation(), Qt::DisplayRole).toString() : QString();
}

QFont TGridTitleHeader::TitleFont(int Logical) const
{
  return ColumnLook(Logical).TitleFont.value_or(font());
}

TGridTitleLook TGridTitleHeader::TitleLook(int Logical) const
{
  if (Logical == FMarked) {
    return {QColor(0, 0, 255), QColor(255, 255, 0), true};
  }
  return {QColor(192, 192, 192), QColor(0, 0, 0), false};
}

void TGridTitleHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
  // The font set below must not leak into the next section drawn with the same painter, hence the
  // save and restore.
  Painter->save();
  QFont font = TitleFont(LogicalIndex);
  // Bold comes from the mark alone: a kept title font that is bold is still painted plain until
  // its column is marked.
  font.setBold(TitleLook(LogicalIndex).Bold);
  Painter->setFont(font);
  QHeaderView::paintSection(Painter, Rect, LogicalIndex);
  Painter->restore();
}

void TGridTitleHeader::initStyleOptionForIndex(QStyleOptionHeader* Option, int LogicalIndex) const
{
  // The base class fills the option first; run later, it would overwrite the colours and caption
  // set below.
  QHeaderView::initStyleOptionForIndex(Option, LogicalIndex);
  const TGridTitleLook look = TitleLook(LogicalIndex);
  Option->palette.setColor(QPalette::Button, look.Background);
  Option->palette.setColor(QPalette::Window, look.Background);
  Option->palette.setColor(QPalette::ButtonText, look.Text);
  QFont font = TitleFont(LogicalIndex);
  font.setBold(look.Bold);
  // The metrics must belong to the same font paintSection gives the painter, because styles
  // measure and shorten the caption with them.
  Option->fontMetrics = QFontMetrics(font);
  Option->text = TitleText(LogicalIndex);
}

TGridColumnLook GridColumnLook(const QTableView& Grid, int Logical)
{
  const auto* titles = qobject_cast<const TGridTitleHeader*>(Grid.horizontalHeader());
  return titles ? titles->ColumnLook(Logical) : TGridColumnLook();
}

TGridTitleHeader* InstallGridTitleHeader(QTableView& Grid)
{
  QHeaderView* old = Grid.horizontalHeader();
  if (auto* ours = qobject_cast<TGridTitleHeader*>(old)) {
    return ours;
  }
  auto* header = new TGridTitleHeader(&Grid);
  // All settings are copied before setHorizontalHeader, which deletes the header the view owned
  // until then; old must not be used after that call.
  header->setSectionsClickable(old->sectionsClickable());
  header->setSectionsMovable(old->sectionsMovable());
  header->setSortIndicatorShown(old->isSortIndicatorShown());
  header->setHighlightSections(old->highlightSections());
  header->setStretchLastSection(old->stretchLastSection());
  header->setDefaultAlignment(old->defaultAlignment());
  header->setFont(old->font());
  Grid.setHorizontalHeader(header);
  return header;
}

bool MarkSortColumn(QTableView& Grid, const QString& FieldName, bool Ascending, bool NoMarker)
{
  // The name is compared with the model's header text, not with a caption from a column look. A
  // missing name gives -1, which also clears an earlier mark in SetMarkedSection.
  const int column = GridColumnOfTitle(Grid, FieldName);
  if (auto* titles = qobject_cast<TGridTitleHeader*>(Grid.horizontalHeader())) {
    titles->SetMarkedSection(column);
  }
  QHeaderView* header = Grid.horizontalHeader();
  // NoMarker hides only the arrow; the title found keeps its marked colours.
  header->setSortIndicatorShown(!NoMarker && column >= 0);
  header->setSortIndicator(column, Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  return column >= 0;
}

TScrollCode ScrollCodeOfSliderAction(int Action)
{
  switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
      return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return scLineDown;
    case QAbstractSlider::SliderPageStepSub:
      return scPageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return scPageDown;
    case QAbstractSlider::SliderToMinimum:
      return scTop;
    case QAbstractSlider::SliderToMaximum:
      return scBottom;
    case QAbstractSlider::SliderMove:
      return scTrack;
    // Actions without a case, SliderNoAction among them, count as the end of scrolling.
    default:
      return scEndScroll;
  }
}

namespace {

// The rows the grid shows whole.
int VisibleRowCount(const QTableView& Grid)
{
  // At least 1 on both lines: the first avoids dividing by zero, the second keeps a page from
  // being no rows. A 205 pixel viewport with 20 pixel rows gives 10; a 15 pixel one gives 1.
  const int rowHeight = std::max(Grid.verticalHeader()->defaultSectionSize(), 1);
  return std::max(Grid.viewport()->height() / rowHeight, 1);
}

}  // namespace

void ScrollGridByScrollBar(QScrollBar& ScrollBar, QTableView& Grid, int& ScrollPos, TScrollCode Code)
{
  if (Grid.model() == nullptr) {
    return;
  }
  const QModelIndex current = Grid.currentIndex();
  // With no current cell, current.row() is -1 and the move is reckoned from row 0. A negative
  // result means there is nothing to move to, and ScrollPos and the bar stay as they are.
  const int row =
      ScrollTargetRow(std::max(current.row(), 0), Grid.model()->rowCount(), VisibleRowCount(Grid), Code, ScrollPos);
  if (row < 0) {
    return;
  }
  // Compared with the real current row, not the clamped one, so a grid without a current cell gets
  // one even when the target is row 0.
  if (row != current.row()) {
    const QModelIndex target = Grid.model()->index(row, std::max(current.column(), 0));
    Grid.setCurrentIndex(target);
    Grid.scrollTo(target);
  }
  ScrollPos = row;
  // Without the blocker, setValue would emit valueChanged and could start another scroll from the
  // bar's own handlers.
  const QSignalBlocker blocker(ScrollBar);
  ScrollBar.setValue(ScrollPos);
  ScrollBar.update();
}

namespace {

TGridColorChooser& ColorChooser()
{
  // Built on first use and returned by reference, so SetGridColorChooser replaces the very
  // function that ChooseGridDialogColor calls.
  static TGridColorChooser chooser;
  return chooser;
}

}  // namespace

bool ChooseGridDialogColor(QColor& Color, QWidget* Parent)
{
  if (ColorChooser()) {
    return ColorChooser()(Color, Parent);
  }
  const QColor chosen = QColorDialog::getColor(Color, Parent);
  // A cancelled dialog returns an invalid colour; Color then keeps its preset.
  if (chosen.isValid()) {
    Color = chosen;
  }
  return chosen.isValid();
}

namespace {

TGridFontChooser& FontChooser()
{
  static TGridFontChooser chooser;
  return chooser;
}

bool ChooseFont(QFont& Font, QWidget* Parent)
{
  if (FontChooser()) {
    return FontChooser()(Font, Parent);
  }
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, Font, Parent);
  if (ok) {
    Font = chosen;
  }
  return ok;
}

bool ChoosePaletteColor(QTableView& Grid, QPalette::ColorRole Role)
{
  // Works on a copy of the palette, so the other roles keep their colours and a cancelled choice
  // leaves the grid untouched.
  QPalette palette = Grid.palette();
  QColor color = palette.color(Role);
  if (!ChooseGridDialogColor(color, &Grid)) {
    return false;
  }
  palette.setColor(Role, color);
  Grid.setPalette(palette);
  Grid.viewport()->update();
  return true;
}

}  // namespace

void SetGridFontChooser(TGridFontChooser Chooser)
{
  FontChooser() = std::move(Chooser);
}

void SetGridColorChooser(TGridColorChooser Chooser)
{
  ColorChooser() = std::move(Chooser);
}

bool ChooseGridFont(QTableView& Grid)
{
  QFont font = Grid.font();
  if (!ChooseFont(font, &Grid)) {
    return false;
  }
  QHeaderView* header = Grid.horizontalHeader();
  // Sizes are read by logical index before any font changes and put back by the same index in the
  // loop below.
  std::vector<int> widths;
  for (int i = 0; i < header->count(); ++i) {
    widths.push_back(header->sectionSize(i));
  }
  Grid.setFont(font);
  QFont titles = font;
  // The titles take the family and size of the chosen font but none of its emphasis; bold is left
  // to mark the sort column.
  titles.setBold(false);
  titles.setItalic(false);
  titles.setUnderline(false);
  titles.setStrikeOut(false);
  header->setFont(titles);
  auto* looks = qobject_cast<TGridTitleHeader*>(header);
  for (int i = 0; i < int(widths.size()); ++i) {
    if (looks != nullptr) {
      // Every column and title takes the chosen font.
      TGridColumnLook look = looks->ColumnLook(i);
      // Unset fonts fall back to the grid's and the header's font, both just set. Caption, colour
      // and alignment survive because the look is read, changed and written back.
      look.Font.reset();
      look.TitleFont.reset();
      looks->SetColumnLook(i, look);
    }
    header->resizeSection(i, widths[size_t(i)]);
  }
  // Must follow setFont, as the row height is measured from the grid's current font.
  FitGridRowsToFont(Grid);
  Grid.viewport()->update();
  return true;
}

bool ChooseGridColor(QTableView& Grid)
{
  return ChoosePaletteColor(Grid, QPalette::Base);
}

bool ChooseGridEvenRowColor(QTableView& Grid)
{
  return ChoosePaletteColor(Grid, QPalette::AlternateBase);
}

void FillMenuFromList(const QStringList& List, QMenu& Parent, int Kind, const std::function<void(QAction*)>& OnClick)
{
  // Deletes the actions the menu owns, but not their group, which is a separate child of the menu;
  // the loop below removes it so that repeated fills don't pile up groups.
  Parent.clear();
  // The radio group of an earlier fill goes with its items.
  for (QActionGroup* group : Parent.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete group;
  }
  QActionGroup* group = nullptr;
  if (Kind == 2) {
    group = new QActionGroup(&Parent);
    group->setExclusive(true);
  }
  for (const QString& caption : List) {
    QAction* item = Parent.addAction(caption);
    if (group != nullptr) {
      item->setCheckable(true);
      group->addAction(item);
    }
    // The lambda holds its own copy of OnClick, so the caller's function object need not outlive
    // this call. An empty function makes the items do nothing.
    QObject::connect(item, &QAction::triggered, &Parent, [OnClick, item]() {
      if (OnClick) {
        OnClick(item);
      }
    });
  }
}
