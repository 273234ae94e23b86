#pragma once
// The widget side of the grid helpers shared by the windows that show tables:
// the title row that marks the sort column, the moves of a scroll bar beside
// a grid, the font and colour choices of a grid and menus filled from a list.
// The dialogs sit behind replaceable chooser functions so that tests never
// wait for a window. Main thread only; no state besides the choosers.

#include "ui/GridHelpers.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QScrollBar;
class QTableView;

// How one title of a grid is painted.
struct TGridTitleLook {
  QColor Background;
  QColor Text;
  bool Bold = false;
};

// What a kept layout gives one column beyond its place, width and
// visibility (unset: the grid's own). The title's caption and font are
// painted by TGridTitleHeader; the cells' font, colour and alignment are
// kept for the grid's cell painter and written back with the layout.
struct TGridColumnLook {
  std::optional<QString> Title;
  std::optional<QFont> TitleFont;
  std::optional<QFont> Font;
  std::optional<QColor> Color;
  // 0 left, 1 right, 2 centre.
  std::optional<int> Alignment;
};

// The title row of a grid: every title silver with black plain text, the
// marked (sort) column's title blue with yellow bold text; each column's
// look from the kept layout.
class TGridTitleHeader : public QHeaderView {
  Q_OBJECT

public:
  explicit TGridTitleHeader(QWidget* Parent = nullptr);

  void SetColumnLook(int Logical, const TGridColumnLook& Look);
  TGridColumnLook ColumnLook(int Logical) const { return FLooks.value(Logical); }
  // The caption and font a title is painted with.
  QString TitleText(int Logical) const;
  QFont TitleFont(int Logical) const;

  // The logical column marked, -1 for none.
  void SetMarkedSection(int Logical);
  int MarkedSection() const { return FMarked; }
  TGridTitleLook TitleLook(int Logical) const;

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;
  void initStyleOptionForIndex(QStyleOptionHeader* Option, int LogicalIndex) const override;

private:
  int FMarked = -1;
  QHash<int, TGridColumnLook> FLooks;
};

// The look of a grid's column: the one its TGridTitleHeader keeps, unset
// when the grid has none.
TGridColumnLook GridColumnLook(const QTableView& Grid, int Logical);

// Gives Grid a TGridTitleHeader (keeping the header's click, move and sort
// marker settings) and returns it; the one it has already when it has one.
// Call it while building the grid, before its layout is restored and the
// header's signals are connected: a new header starts with fresh sections.
TGridTitleHeader* InstallGridTitleHeader(QTableView& Grid);

// Marks the column whose title is FieldName: its title coloured (when the
// grid has a TGridTitleHeader) and the sort marker on it, up when
// Ascending, down otherwise, none with NoMarker. A name no column has
// leaves every title plain. False when no column has that title.
bool MarkSortColumn(QTableView& Grid, const QString& FieldName, bool Ascending, bool NoMarker);

// The scroll code of a scroll bar action (QAbstractSlider::SliderAction).
TScrollCode ScrollCodeOfSliderAction(int Action);
// Moves Grid's current row as Code asks (a page is the rows the grid shows),
// then ScrollPos becomes the current row and the bar shows it.
void ScrollGridByScrollBar(QScrollBar& ScrollBar, QTableView& Grid, int& ScrollPos, TScrollCode Code);

// The dialogs behind the choices: each gets the preset value and the parent
// and gives true with the chosen value on OK. An empty function puts the
// standard dialog back.
using TGridFontChooser = std::function<bool(QFont& Font, QWidget* Parent)>;
using TGridColorChooser = std::function<bool(QColor& Color, QWidget* Parent)>;
void SetGridFontChooser(TGridFontChooser Chooser);
void SetGridColorChooser(TGridColorChooser Chooser);
// The colour choice through the chooser above: true with Color set on OK.
bool ChooseGridDialogColor(QColor& Color, QWidget* Parent);

// The font dialog on the grid's font; on OK the font goes to the grid, its
// titles (plain) and so to every column, widths kept, rows re-measured.
bool ChooseGridFont(QTableView& Grid);
// The colour dialog on the grid's background or even-row colour; on OK that
// colour is set.
bool ChooseGridColor(QTableView& Grid);
bool ChooseGridEvenRowColor(QTableView& Grid);

// Clears Parent and adds one item per string of List captioned with it, all
// calling OnClick with the item; with Kind 2 they are radio items (one
// checked at a time).
void FillMenuFromList(const QStringList& List, QMenu& Parent, int Kind, const std::function<void(QAction*)>& OnClick);
