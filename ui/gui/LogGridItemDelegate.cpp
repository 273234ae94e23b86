#include "ui/gui/LogGridItemDelegate.h"

#include "ui/gui/GridHelpersGui.h"

#include "ui/DisplayFormats.h"
#include "ui/LogGridEdit.h"
#include "ui/LogGridModel.h"
#include "ui/gui/LatinKeyFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <array>
#include <optional>

struct TLogGridItemDelegate::TCell {
  // The paint role asks the model for the kept rows only.
  std::array<QModelRoleData, 10> Roles{
      {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
       QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::FontRole),
       QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(TLogGridModel::PaintRole),
       QModelRoleData(TLogGridModel::QSLBandsRole), QModelRoleData(TLogGridModel::QSLPictureRole)}};
  const QVariant& Display() const { return Roles[0].data(); }
  const QVariant& CheckState() const { return Roles[1].data(); }
  const QVariant& Decoration() const { return Roles[2].data(); }
  const QVariant& Background() const { return Roles[3].data(); }
  const QVariant& Foreground() const { return Roles[4].data(); }
  const QVariant& Font() const { return Roles[5].data(); }
  const QVariant& Alignment() const { return Roles[6].data(); }
  const QVariant& QSLBands() const { return Roles[8].data(); }
  const QVariant& QSLPicture() const { return Roles[9].data(); }
};

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& Option)
{
  return Option.widget ? Option.widget->style() : QApplication::style();
}

QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& Option)
{
  if (!(Option.state & QStyle::State_Enabled)) {
    return QPalette::Disabled;
  }
  return (Option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

void FillBackground(QPainter* Painter, const QStyleOptionViewItem& Option, const QVariant& Background)
{
  if (Option.state & QStyle::State_Selected) {
    Painter->fillRect(Option.rect, Option.palette.brush(GroupOf(Option), QPalette::Highlight));
  } else if (Background.userType() == QMetaType::QColor) {
    Painter->fillRect(Option.rect, Background.value<QColor>());
  } else if (Background.userType() == QMetaType::QBrush) {
    Painter->fillRect(Option.rect, Background.value<QBrush>());
  }
}

QColor TextColor(const QStyleOptionViewItem& Option, const QVariant& Foreground)
{
  if (Option.state & QStyle::State_Selected) {
    return Option.palette.color(GroupOf(Option), QPalette::HighlightedText);
  }
  if (Foreground.userType() == QMetaType::QColor) {
    return Foreground.value<QColor>();
  }
  if (Foreground.userType() == QMetaType::QBrush) {
    return Foreground.value<QBrush>().color();
  }
  return Option.palette.color(GroupOf(Option), QPalette::Text);
}

// The space between a cell's edge and its content.
int TextMargin(const QStyleOptionViewItem& Option)
{
  return StyleOf(Option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Option.widget) + 1;
}

// The picture of a received QSL: a green check mark.
QPixmap ReceivedPicture()
{
  QPixmap picture(14, 14);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(2, 7.5), QPointF(5.5, 11), QPointF(12, 3)}));
  return picture;
}

// The picture of a sent QSL: an envelope.
QPixmap SentPicture()
{
  QPixmap picture(14, 14);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF body(1.5, 3.5, 11, 7);
  painter.setPen(QPen(QColor(0, 0, 160), 1));
  painter.setBrush(QColor(255, 255, 224));
  painter.drawRect(body);
  painter.drawPolyline(QPolygonF({body.topLeft(), QPointF(body.center().x(), body.center().y() + 1), body.topRight()}));
  return picture;
}

// Keeps the painter's state for a part that clips or draws through the
// style. The plain cells go without: a saved state per cell cost more than
// its text, and they set the font and pen they draw with.
class TSavedState {
public:
  explicit TSavedState(QPainter* Painter) : FPainter(Painter) { FPainter->save(); }
  ~TSavedState() { FPainter->restore(); }
  TSavedState(const TSavedState&) = delete;
  TSavedState& operator=(const TSavedState&) = delete;

private:
  QPainter* FPainter;
};

// Setting a font or pen makes a new one each time even when it is the same;
// most cells of a row draw with the font and colour of the cell before.
void UseFont(QPainter* Painter, const QFont& Font)
{
  if (Painter->font() != Font) {
    Painter->setFont(Font);
  }
}

void UseTextColor(QPainter* Painter, const QColor& Color)
{
  const QPen& pen = Painter->pen();
  if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color() != Color) {
    Painter->setPen(Color);
  }
}

// Lets a frequency editor take only digits and the decimal separator.
class TFreqKeyFilter : public QObject {
public:
  explicit TFreqKeyFilter(QObject* Editor) : QObject(Editor) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() != QEvent::KeyPress) {
      return QObject::eventFilter(Watched, Event);
    }
    const auto* key = static_cast<QKeyEvent*>(Event);
    const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const QString text = key->text();
    return !chord && text.size() == 1 && !GridFreqKeyAccepted(text.at(0), DisplayFormats().DecimalSeparator);
  }
};

// The line edit of an editor (a pick list's own), or null.
QLineEdit* LineEditOf(QWidget* Editor)
{
  if (auto* combo = qobject_cast<QComboBox*>(Editor)) {
    return combo->lineEdit();
  }
  return qobject_cast<QLineEdit*>(Editor);
}

}  // namespace

TLogGridItemDelegate::TLogGridItemDelegate(QTableView* Grid) : QStyledItemDelegate(Grid)
{
  // The view keeps the pixel of its lines between the cells; with no pen
  // it draws nothing there.
  Grid->setGridStyle(Qt::NoPen);
}

// The colour the style draws Grid's lines in. The style works it out from
// the palette on every call (a darker shade, through HSV), so it is kept for
// the style, palette and colour group it was asked for.
const QColor& TLogGridItemDelegate::GridLineColor(const QStyleOptionViewItem& Option, const QTableView* Grid) const
{
  const QStyle* style = StyleOf(Option);
  const qint64 palette = Option.palette.cacheKey();
  const QPalette::ColorGroup group = Option.palette.currentColorGroup();
  if (style != FGridLineStyle || palette != FGridLinePalette || group != FGridLineGroup) {
    FGridLineStyle = style;
    FGridLinePalette = palette;
    FGridLineGroup = group;
    FGridLineColor = QColor::fromRgba(QRgb(style->styleHint(QStyle::SH_Table_GridLineColor, &Option, Grid)));
  }
  return FGridLineColor;
}

// The grid line below the cell and the one to its right, in the gap the
// view leaves between cells, in the colour the view would draw them.
void TLogGridItemDelegate::DrawGridLines(QPainter* Painter, const QStyleOptionViewItem& Option) const
{
  const auto* grid = qobject_cast<const QTableView*>(Option.widget);
  if (grid == nullptr || !grid->showGrid()) {
    return;
  }
  const QColor& colour = GridLineColor(Option, grid);
  const QRect& cell = Option.rect;
  if (RowLines) {
    Painter->fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + 1, 1), colour);
  }
  if (ColumnLines) {
    Painter->fillRect(QRect(cell.right() + 1, cell.top(), 1, cell.height()), colour);
  }
}

// The kept look of the cell's column (font, alignment, colour) where the
// model gives none of its own; a white column colour leaves the grid's.
void TLogGridItemDelegate::ApplyColumnLook(const QStyleOptionViewItem& Option, int Column, TCell& Cell)
{
  const auto* grid = qobject_cast<const QTableView*>(Option.widget);
  if (grid == nullptr) {
    return;
  }
  const TGridColumnLook look = GridColumnLook(*grid, Column);
  if (look.Font && !Cell.Font().isValid()) {
    Cell.Roles[5].setData(*look.Font);
  }
  if (look.Alignment && !Cell.Alignment().isValid()) {
    static const int Alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    Cell.Roles[6].setData(Alignments[std::clamp(*look.Alignment, 0, 2)]);
  }
  if (look.Color && *look.Color != QColor(Qt::white) && !Cell.Background().isValid()) {
    Cell.Roles[3].setData(*look.Color);
  }
}

void TLogGridItemDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
  // Without "Always show selection" the selection shows only while the grid
  // (or its cell editor) has the focus.
  const QWidget* grid = Option.widget;
  if (!AlwaysShowSelection && (Option.state & QStyle::State_Selected) && grid && !grid->hasFocus() &&
      !grid->isAncestorOf(QApplication::focusWidget())) {
    QStyleOptionViewItem unselected(Option);
    unselected.state &= ~QStyle::State_Selected;
    PaintCell(Painter, unselected, Index);
    return;
  }
  PaintCell(Painter, Option, Index);
}

void TLogGridItemDelegate::PaintCell(QPainter* Painter, const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) const
{
  TCell cell;
  Index.multiData(QModelRoleDataSpan(cell.Roles));
  ApplyColumnLook(Option, Index.column(), cell);
  const int picture = cell.QSLPicture().toInt();
  if (cell.QSLBands().isValid()) {
    TSavedState saved(Painter);
    DrawBands(Painter, Option, cell);
  } else if (picture != qpNone) {
    FillBackground(Painter, Option, cell.Background());
    TSavedState saved(Painter);
    DrawPicture(Painter, Option, picture);
  } else {
    FillBackground(Painter, Option, cell.Background());
    DrawContent(Painter, Option, cell);
  }
  if ((Option.state & QStyle::State_HasFocus) && Option.widget && Option.widget->hasFocus()) {
    TSavedState saved(Painter);
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(Option);
    focus.backgroundColor = Option.palette.color(GroupOf(Option), QPalette::Highlight);
    StyleOf(Option)->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, Painter, Option.widget);
  }
  DrawGridLines(Painter, Option);
}

// The check mark, flag picture and text of a cell, left to right.
void TLogGridItemDelegate::DrawContent(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const
{
  const int margin = TextMargin(Option);
  QRect rect = Option.rect.adjusted(margin, 0, -margin, 0);
  if (Cell.CheckState().isValid()) {
    DrawCheck(Painter, Option, Cell.CheckState().toInt() == Qt::Checked, rect);
  }
  const QString text = Cell.Display().toString();
  if (Cell.Decoration().userType() == QMetaType::QImage) {
    const QImage image = Cell.Decoration().value<QImage>();
    QRect place(QPoint(), image.size());
    place.moveCenter(rect.center());
    if (!text.isEmpty()) {
      place.moveLeft(rect.left());
      rect.setLeft(place.right() + 1 + margin);
    }
    Painter->drawImage(place.topLeft(), image);
  }
  if (!text.isEmpty()) {
    DrawText(Painter, Option, Cell, rect);
  }
}

// The call cell over one band per confirming service, top to bottom, the
// call written over them as on a plain cell; a selected cell keeps its bands
// and gets a frame in the highlight colour instead.
void TLogGridItemDelegate::DrawBands(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell) const
{
  const QVariantList bands = Cell.QSLBands().toList();
  const QRect& cellRect = Option.rect;
  const int count = int(bands.size());
  for (int i = 0; i < count; ++i) {
    const int top = cellRect.top() + cellRect.height() * i / count;
    const int bottom = cellRect.top() + cellRect.height() * (i + 1) / count;
    Painter->fillRect(QRect(cellRect.left(), top, cellRect.width(), bottom - top), bands[i].value<QColor>());
  }
  QStyleOptionViewItem plain(Option);
  plain.state &= ~QStyle::State_Selected;
  const int margin = TextMargin(Option);
  if (!Cell.Display().toString().isEmpty()) {
    DrawText(Painter, plain, Cell, cellRect.adjusted(margin, 0, -margin, 0));
  }
  if (Option.state & QStyle::State_Selected) {
    Painter->setClipping(false);
    Painter->setPen(Option.palette.color(GroupOf(Option), QPalette::Highlight));
    Painter->setBrush(Qt::NoBrush);
    Painter->drawRect(cellRect.adjusted(0, 0, -1, -1));
  }
}

// A QSL flag's picture centred at its own size, cut to the cell.
void TLogGridItemDelegate::DrawPicture(QPainter* Painter, const QStyleOptionViewItem& Option, int Picture) const
{
  if (FPictures[0].isNull()) {
    FPictures[0] = ReceivedPicture();
    FPictures[1] = SentPicture();
  }
  const QPixmap& picture = FPictures[Picture == qpReceived ? 0 : 1];
  QRect place(QPoint(), picture.deviceIndependentSize().toSize());
  place.moveCenter(Option.rect.center());
  if (!Option.rect.contains(place)) {
    Painter->setClipRect(Option.rect, Qt::IntersectClip);
  }
  Painter->drawPixmap(place.topLeft(), picture);
}

// Where DrawCheck puts the mark of a cell.
QRect TLogGridItemDelegate::CheckRect(const QStyleOptionViewItem& Option) const
{
  const QStyle* style = StyleOf(Option);
  const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Option.widget),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, Option.widget));
  const QRect rect = Option.rect.adjusted(TextMargin(Option), 0, 0, 0);
  return QRect(QPoint(rect.left(), rect.top() + (rect.height() - size.height()) / 2), size);
}

bool TLogGridItemDelegate::editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                                       const QModelIndex& Index)
{
  if (!(Model->flags(Index) & Qt::ItemIsUserCheckable)) {
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
  }
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(Event);
      if (mouse->button() != Qt::LeftButton || !CheckRect(Option).contains(mouse->position().toPoint())) {
        return false;
      }
      if (Event->type() != QEvent::MouseButtonRelease) {
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(Event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) {
        return false;
      }
      break;
    }
    default:
      return false;
  }
  const bool checked = Index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return Model->setData(Index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* TLogGridItemDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                            const QModelIndex& Index) const
{
  const auto* model = qobject_cast<const TLogGridModel*>(Index.model());
  if (model == nullptr) {
    return QStyledItemDelegate::createEditor(Parent, Option, Index);
  }
  const TFieldTag& tag = FieldTags[size_t(model->FieldIndexOfColumn(Index.column()))];
  QWidget* editor = nullptr;
  const QStringList items = GridPickList(tag.FieldName);
  if (!items.isEmpty()) {
    auto* combo = new QComboBox(Parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    editor = combo;
  } else {
    editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
  }
  if (auto* dateTime = qobject_cast<QDateTimeEdit*>(editor)) {
    dateTime->setDisplayFormat(tag.DataType == ftTime ? DisplayFormats().TimeFormat : DisplayFormats().DateFormat);
  }
  QLineEdit* line = LineEditOf(editor);
  if (line == nullptr) {
    return editor;
  }
  if (tag.DataType == ftString && tag.Size > 0) {
    line->setMaxLength(tag.Size);
  }
  if (const int mode = GridLatinKeyMode(tag.FieldName); mode >= 0) {
    TLatinKeyFilter::Install(line, mode);
  } else if (IsGridFreqField(tag.FieldName)) {
    line->installEventFilter(new TFreqKeyFilter(line));
  }
  return editor;
}

void TLogGridItemDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
  const QLineEdit* line = LineEditOf(Editor);
  if (line == nullptr || !line->isModified()) {
    QStyledItemDelegate::setEditorData(Editor, Index);
  }
}

// The check mark at the left of the cell, as the style draws it; Rect then
// starts after it.
void TLogGridItemDelegate::DrawCheck(QPainter* Painter, const QStyleOptionViewItem& Option, bool Checked,
                                     QRect& Rect) const
{
  QStyle* style = StyleOf(Option);
  const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Option.widget),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, Option.widget));
  if (size != FCheckSize || FChecks[0].isNull()) {
    FCheckSize = size;
    for (int i = 0; i < 2; ++i) {
      FChecks[i] = QPixmap(size);
      FChecks[i].fill(Qt::transparent);
      QPainter painter(&FChecks[i]);
      QStyleOptionViewItem check(Option);
      check.rect = QRect(QPoint(), size);
      check.state = (Option.state & QStyle::State_Enabled) | (i ? QStyle::State_On : QStyle::State_Off);
      style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &painter, Option.widget);
    }
  }
  const QPoint at(Rect.left(), Rect.top() + (Rect.height() - size.height()) / 2);
  Painter->drawPixmap(at, FChecks[Checked ? 1 : 0]);
  Rect.setLeft(at.x() + size.width() + 2);
}

void TLogGridItemDelegate::DrawText(QPainter* Painter, const QStyleOptionViewItem& Option, const TCell& Cell,
                                    const QRect& Rect) const
{
  const QFont font = Cell.Font().isValid() ? Cell.Font().value<QFont>() : Option.font;
  const QStaticText& text = LaidOut(Cell.Display().toString(), font, Option.font, Rect.width());
  const int alignment = Cell.Alignment().isValid() ? Cell.Alignment().toInt() : int(Qt::AlignLeft);
  const QSizeF size = text.size();
  qreal x = Rect.left();
  if (alignment & Qt::AlignRight) {
    x = Rect.right() + 1 - size.width();
  } else if (alignment & Qt::AlignHCenter) {
    x = Rect.left() + (Rect.width() - size.width()) / 2;
  }
  const qreal y = Rect.top() + (Rect.height() - size.height()) / 2;
  UseFont(Painter, font);
  UseTextColor(Painter, TextColor(Option, Cell.Foreground()));
  // Only a text cut at the cell's edge needs a clip (a clip per cell is a
  // good part of a paint).
  std::optional<TSavedState> clipped;
  if (size.width() > Rect.width() || size.height() > Option.rect.height()) {
    clipped.emplace(Painter);
    Painter->setClipRect(Option.rect, Qt::IntersectClip);
  }
  Painter->drawStaticText(QPointF(x, y), text);
}

// The laid-out text of Key (showing Shown), from the kept ones or laid out
// now.
const QStaticText& TLogGridItemDelegate::Kept(TTexts& Texts, const QString& Key, const QString& Shown,
                                              const QFont& Font)
{
  if (const QStaticText* kept = Texts.object(Key)) {
    return *kept;
  }
  auto* laid = new QStaticText(Shown);
  laid->setTextFormat(Qt::PlainText);
  laid->prepare(QTransform(), Font);
  // The new text is the most recent: the cache drops another one for it.
  Texts.insert(Key, laid);
  return *laid;
}

// The laid-out text for a cell Width pixels wide: as it is when it fits,
// else cut with an ellipsis at the end. Cells use the grid's font, some of
// them bold; a change of the grid's font starts the kept texts anew.
const QStaticText& TLogGridItemDelegate::LaidOut(const QString& Text, const QFont& Font, const QFont& GridFont,
                                                 int Width) const
{
  if (GridFont != FTextsFont) {
    FTextsFont = GridFont;
    for (int bold = 0; bold < 2; ++bold) {
      FGridFonts[bold] = GridFont;
      FGridFonts[bold].setBold(bold != 0);
      FTexts[bold].clear();
    }
  }
  const int bold = Font.bold() ? 1 : 0;
  TTexts& texts = FTexts[bold];
  // A column with a font of its own keeps its texts under that font's key.
  const QString prefix = Font == FGridFonts[bold] ? QString() : Font.key() + QChar(0x1E);
  const QStaticText& whole = Kept(texts, prefix + Text, Text, Font);
  if (whole.size().width() <= Width) {
    return whole;
  }
  const QString key = prefix + Text + QChar(0x1F) + QString::number(Width);
  return Kept(texts, key, QFontMetrics(Font).elidedText(Text, Qt::ElideRight, Width), Font);
}
