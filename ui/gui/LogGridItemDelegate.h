#pragma once
// `TLogGridItemDelegate`, the cell painter of the log grid: background,
// check mark, flag picture and text of a cell, the QSL flag pictures and the
// call over the bands of the services that confirmed the QSO, and the grid
// lines, read from the model with one multiData call per cell, with
// TLogGridModel::PaintRole so that a row not read yet paints empty instead
// of waiting for the database. The style's own item painting lays each text
// out twice per cell on every paint (measure, then draw), which made a page
// step of the grid a visible stall; here a text is laid out once and kept
// (QStaticText, the least recently used dropped one at a time), and the check
// marks are pictures made once. The view's own grid lines go through the
// raster engine's line stroker pixel by pixel, which cost more than all the
// texts of a page step; the cells fill them in instead. A plain cell saves
// no painter state and sets its font and pen only when they change (each
// of these made new objects per cell); the lines' colour is kept. An
// editable cell gets its column's editor: a list to pick from, the key
// filter of calls, locators and frequencies, dates and times in the
// program's formats; a flag cell open for editing is checked by a click on
// its mark or by the space bar. Main thread only.

#include <QCache>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

class QTableView;

class TLogGridItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  // Paints Grid's cells and its grid lines (the view draws none of its own
  // from now on).
  explicit TLogGridItemDelegate(QTableView* Grid);

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // A page of rows that arrives repaints its cells and so asks the open
  // editor to show its cell again: text the operator has typed stays.
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;

  // The lines between columns and between rows.
  bool ColumnLines = false;
  bool RowLines = false;
  // The selected row stays marked while the grid has no focus.
  bool AlwaysShowSelection = false;

  // Texts laid out and kept per font, at most.
  static constexpr int MaxCachedTexts = 8192;

protected:
  bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

private:
  struct TCell;
  QRect CheckRect(const QStyleOptionViewItem& Option) const;
  void PaintCell(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const;
  static void ApplyColumnLook(const QStyleOptionViewItem& Option, int Column, TCell& Cell);
  void DrawGridLines(QPainter* Painter, const QStyleOptionViewItem& Option) const;
  const QColor& GridLineColor(const QStyleOptionViewItem& Option, const QTableView* Grid) const;
  void DrawContent(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const;
  void DrawBands(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const;
  void DrawPicture(QPainter* Painter, const QStyleOptionViewItem& Option, int Picture) const;
  void DrawCheck(QPainter* Painter, const QStyleOptionViewItem& Option, bool Checked, QRect& Rect) const;
  void DrawText(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell, const QRect& Rect) const;
  const QStaticText& LaidOut(const QString& Text, const QFont& Font, const QFont& GridFont, int Width) const;

  // Kept texts, the least recently used dropped first, so that a full cache
  // never leaves a screen to lay out anew nor drops many texts at once.
  using TTexts = QCache<QString, QStaticText>;
  static const QStaticText& Kept(TTexts& Texts, const QString& Key, const QString& Shown, const QFont& Font);
  // In the grid's font, plain and bold.
  mutable TTexts FTexts[2]{TTexts(MaxCachedTexts), TTexts(MaxCachedTexts)};
  // The grid's font the texts are kept for, and it plain and bold.
  mutable QFont FTextsFont;
  mutable QFont FGridFonts[2];
  // Unchecked and checked mark, for the style and size they were made for.
  mutable QPixmap FChecks[2];
  mutable QSize FCheckSize;
  // The grid lines' colour, for the style, palette (cache key) and colour
  // group it was worked out for.
  mutable QColor FGridLineColor;
  mutable const QStyle* FGridLineStyle = nullptr;
  mutable qint64 FGridLinePalette = 0;
  mutable QPalette::ColorGroup FGridLineGroup = QPalette::NColorGroups;
  // The received and sent pictures of QSL flags, made on first use.
  mutable QPixmap FPictures[2];
};
