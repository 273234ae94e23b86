#pragma once
// `TLogGridItemDelegate`, the cell painter of the log grid: background,
// check mark, flag picture and text of a cell, the QSL flag pictures and the
// call over the bands of the services that confirmed the QSO, read from the model with one
// multiData call per cell, with TLogGridModel::PaintRole so that a row not
// read yet paints empty instead of waiting for the database. The style's own item painting lays each text out
// twice per cell on every paint (measure, then draw), which made a page step
// of the grid a visible stall; here a text is laid out once and kept
// (QStaticText), and the check marks are pictures made once. Editing stays
// the base class's. Main thread only.

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

class TLogGridItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

  // Texts laid out and kept per font, at most.
  static constexpr int MaxCachedTexts = 8192;

private:
  struct TCell;
  static void ApplyColumnLook(const QStyleOptionViewItem& Option, int Column, TCell& Cell);
  void DrawContent(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const;
  void DrawBands(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const;
  void DrawPicture(QPainter* Painter, const QStyleOptionViewItem& Option, int Picture) const;
  void DrawCheck(QPainter* Painter, const QStyleOptionViewItem& Option, bool Checked, QRect& Rect) const;
  void DrawText(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell, const QRect& Rect) const;
  const QStaticText& LaidOut(const QString& Text, const QFont& Font, const QFont& GridFont, int Width) const;

  // Kept texts: the recent ones, and the ones before them that move back to
  // the recent when used again, so that a full cache never leaves a screen
  // to lay out anew.
  struct TTexts {
    QHash<QString, QStaticText> Recent;
    QHash<QString, QStaticText> Older;
  };
  static const QStaticText& Kept(TTexts& Texts, const QString& Key, const QString& Shown, const QFont& Font);
  // In the grid's font, plain and bold.
  mutable TTexts FTexts[2];
  mutable QFont FTextsFont;
  // Unchecked and checked mark, for the style and size they were made for.
  mutable QPixmap FChecks[2];
  mutable QSize FCheckSize;
  // The received and sent pictures of QSL flags, made on first use.
  mutable QPixmap FPictures[2];
};
