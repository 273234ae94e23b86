/*
 * Keeps the wanted column widths and row heights in its own vectors, apart from the section sizes
 * on screen. Changes of count or size update the vectors and the shares derived from them, and the
 * fit methods divide the viewport from both. A fit changes only what is shown, so switching it off
 * can bring the stored sizes back. Insertion and deletion combine a change of count at the end
 * with MoveLine. Counts must be set with SetColCount and SetRowCount, because the vectors are
 * indexed by line number.
 */
#include "controls/gui/StringGridQZ.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/SystemBeep.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Draws a cell as usual, in the font size that follows its row's height.
class TAutoFontDelegate : public QStyledItemDelegate {
public:
  explicit TAutoFontDelegate(TStringGridQZ* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
  {
    // The base class fills in the item's own font, so the size must be set after it. Only the
    // drawing option changes, not the item.
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (FGrid->AutoFontHeight()) {
      Option->font.setPointSize(FGrid->AutoFontSize(Index.row()));
    }
  }

private:
  TStringGridQZ* FGrid;
};

// Sizes of Count lines: Stored where it has an entry, else the default.
void ResizeStored(std::vector<int>& Stored, int Count, int Default)
{
  // Existing entries stay, surplus ones are cut and new ones get Default. A negative count is
  // raised to 0, as size_t would turn it into a huge number.
  Stored.resize(static_cast<size_t>(std::max(Count, 0)), Default);
}

}  // namespace

TStringGridQZ::TStringGridQZ(QWidget* Parent) : QTableWidget(Parent)
{
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Lets a fit go below the style's minimum section size.
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
  verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
  // The view does not own its delegate; the grid, passed as its parent, deletes it.
  setItemDelegate(new TAutoFontDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// ---- String-grid basics

void TStringGridQZ::SetColCount(int Value)
{
  setColumnCount(std::max(Value, 0));
  CountsChanged();
}

void TStringGridQZ::SetRowCount(int Value)
{
  setRowCount(std::max(Value, 0));
  CountsChanged();
}

void TStringGridQZ::SetFixedCols(int Value)
{
  FFixedCols = std::max(Value, 0);
  MarkFixedCells();
}

void TStringGridQZ::SetFixedRows(int Value)
{
  FFixedRows = std::max(Value, 0);
  MarkFixedCells();
}

// Arguments run column, row, the reverse of Qt's order. A cell inside the grid gets its item when
// first needed; outside the grid the result is null, and SetCells and SetObjects then do nothing.
QTableWidgetItem* TStringGridQZ::CellItem(int ACol, int ARow)
{
  QTableWidgetItem* cell = item(ARow, ACol);
  if (cell == nullptr && ACol >= 0 && ARow >= 0 && ACol < columnCount() && ARow < rowCount()) {
    cell = new QTableWidgetItem;
    setItem(ARow, ACol, cell);
    // A new item starts out selectable and editable, so the fixed cells are marked again.
    MarkFixedCells();
  }
  return cell;
}

QString TStringGridQZ::Cells(int ACol, int ARow) const
{
  const QTableWidgetItem* cell = item(ARow, ACol);
  return cell != nullptr ? cell->text() : QString();
}

void TStringGridQZ::SetCells(int ACol, int ARow, const QString& Value)
{
  if (QTableWidgetItem* cell = CellItem(ACol, ARow)) {
    cell->setText(Value);
  }
}

QVariant TStringGridQZ::Objects(int ACol, int ARow) const
{
  const QTableWidgetItem* cell = item(ARow, ACol);
  return cell != nullptr ? cell->data(Qt::UserRole) : QVariant();
}

void TStringGridQZ::SetObjects(int ACol, int ARow, const QVariant& Value)
{
  if (QTableWidgetItem* cell = CellItem(ACol, ARow)) {
    cell->setData(Qt::UserRole, Value);
  }
}

void TStringGridQZ::SetRow(int Value)
{
  // With no current cell currentColumn() is -1, and max turns that into the first column that is
  // not fixed.
  setCurrentCell(Value, std::max(currentColumn(), FFixedCols));
}

void TStringGridQZ::MarkFixedCells()
{
  // Fixed cells look like buttons and can be neither selected nor edited.
  for (int row = 0; row < rowCount(); ++row) {
    for (int col = 0; col < columnCount(); ++col) {
      QTableWidgetItem* cell = item(row, col);
      if (cell == nullptr) {
        continue;
      }
      const bool fixed = row < FFixedRows || col < FFixedCols;
      cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      cell->setBackground(fixed ? palette().button() : QBrush());
    }
  }
}

// ---- Stored sizes and fitting

int TStringGridQZ::ColWidths(int Index) const
{
  // This is the wanted width, which can differ from the one on screen while the fit is on.
  return Index >= 0 && Index < static_cast<int>(FColsWidth.size()) ? FColsWidth[Index] : columnWidth(Index);
}

int TStringGridQZ::RowHeights(int Index) const
{
  return Index >= 0 && Index < static_cast<int>(FRowsHeight.size()) ? FRowsHeight[Index] : rowHeight(Index);
}

void TStringGridQZ::CountsChanged()
{
  ResizeStored(FColsWidth, columnCount(), FDefaultColWidth);
  ResizeStored(FRowsHeight, rowCount(), FDefaultRowHeight);
  MarkFixedCells();
  RecordProportions();
  FitToClient();
}

void TStringGridQZ::RecordProportions()
{
  ResizeStored(FColsWidth, columnCount(), FDefaultColWidth);
  ResizeStored(FRowsHeight, rowCount(), FDefaultRowHeight);
  std::vector<int> widths = FColsWidth;
  for (int col = FFixedCols; col < columnCount(); ++col) {
    // With the fit on, the shown widths are results of the stored ones, and recording them would
    // feed one fit into the next. With it off, a width set straight on the table is taken over.
    // Fixed columns keep their stored width.
    widths[col] = FColAutoFit ? FColsWidth[col] : columnWidth(col);
  }
  TGridShares columns = RecordGridShares(widths, FFixedCols, FDefaultColWidth);
  FColsWidth = columns.Sizes;
  FColWidthProcent = columns.Shares;

  std::vector<int> heights = FRowsHeight;
  // Counting starts at 0, so fixed rows share the height too, unlike fixed columns.
  for (int row = 0; row < rowCount(); ++row) {
    heights[row] = FRowAutoFit ? FRowsHeight[row] : rowHeight(row);
  }
  TGridShares rows = RecordGridShares(heights, 0, FDefaultRowHeight);
  FRowsHeight = rows.Sizes;
  FRowHeightProcent = rows.Shares;
}

void TStringGridQZ::FitColumns()
{
  const int space = GridFitSpace(viewport()->width(), FGridLineWidth, columnCount());
  const std::vector<int> shown = FitGridSizes({FColsWidth, FColWidthProcent}, FFixedCols, space);
  for (size_t col = 0; col < shown.size() && static_cast<int>(col) < columnCount(); ++col) {
    // Only the section size changes; FColsWidth still holds the wanted widths for
    // ShowStoredColumns.
    setColumnWidth(static_cast<int>(col), shown[col]);
  }
}

void TStringGridQZ::FitRows()
{
  const int space = GridFitSpace(viewport()->height(), FGridLineWidth, rowCount());
  const std::vector<int> shown = FitGridSizes({FRowsHeight, FRowHeightProcent}, 0, space);
  for (size_t row = 0; row < shown.size() && static_cast<int>(row) < rowCount(); ++row) {
    setRowHeight(static_cast<int>(row), shown[row]);
  }
}

void TStringGridQZ::ShowStoredColumns()
{
  for (int col = 0; col < columnCount() && col < static_cast<int>(FColsWidth.size()); ++col) {
    setColumnWidth(col, FColsWidth[col]);
  }
}

void TStringGridQZ::ShowStoredRows()
{
  for (int row = 0; row < rowCount() && row < static_cast<int>(FRowsHeight.size()); ++row) {
    setRowHeight(row, FRowsHeight[row]);
  }
}

void TStringGridQZ::FitToClient()
{
  if (FColAutoFit) {
    FitColumns();
  }
  if (FRowAutoFit) {
    FitRows();
  }
}

void TStringGridQZ::SetColAutoFit(bool Value)
{
  if (FColAutoFit == Value) {
    return;
  }
  FColAutoFit = Value;
  if (Value) {
    FitColumns();
  } else {
    ShowStoredColumns();
  }
}

void TStringGridQZ::SetRowAutoFit(bool Value)
{
  if (FRowAutoFit == Value) {
    return;
  }
  FRowAutoFit = Value;
  if (Value) {
    FitRows();
  } else {
    ShowStoredRows();
  }
}

void TStringGridQZ::SetColWidths(int Index, int Value)
{
  if (Index < 0 || Index >= columnCount()) {
    MSG(QStringLiteral("Column index out of rage!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  FColsWidth[Index] = Value;
  // RecordProportions reads FColsWidth here, so the new width had to be stored first. A fixed
  // column takes its width as given, and the queued fit then divides the space again.
  if (FColAutoFit && Index >= FFixedCols) {
    RecordProportions();
    FitColumns();
  } else {
    setColumnWidth(Index, Value);
  }
  // Fit again once the current event is done, as a resize would.
  QMetaObject::invokeMethod(this, &TStringGridQZ::FitToClient, Qt::QueuedConnection);
}

void TStringGridQZ::SetRowHeights(int Index, int Value)
{
  if (Index < 0 || Index >= rowCount()) {
    MSG(QStringLiteral("Row index out of rage!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  FRowsHeight[Index] = Value;
  if (FRowAutoFit) {
    RecordProportions();
    FitRows();
  } else {
    setRowHeight(Index, Value);
  }
}

void TStringGridQZ::resizeEvent(QResizeEvent* Event)
{
  QTableWidget::resizeEvent(Event);
  FitToClient();
}

void TStringGridQZ::showEvent(QShowEvent* Event)
{
  QTableWidget::showEvent(Event);
  RecordProportions();
  FitToClient();
}

// ---- Font and wheel

void TStringGridQZ::SetAutoFontHeight(bool Value)
{
  FAutoFontHeight = Value;
  viewport()->update();
}

void TStringGridQZ::SetMaxFontHeightForAutoHeight(int Value)
{
  FMaxFontHeight = NormalizeMaxFontHeight(Value);
  viewport()->update();
}

void TStringGridQZ::SetMinFontHeightForAutoHeight(int Value)
{
  FMinFontHeight = NormalizeMinFontHeight(Value);
  viewport()->update();
}

int TStringGridQZ::AutoFontSize(int ARow) const
{
  // Takes the row height on screen, so the font follows a fit as well.
  return AutoFontSizeForRow(rowHeight(ARow), logicalDpiY(), FMinFontHeight, FMaxFontHeight);
}

void TStringGridQZ::wheelEvent(QWheelEvent* Event)
{
  // Accepted before anything else, so a parent does not scroll too. The base class is not called,
  // so the wheel moves the current row instead of the view.
  Event->accept();
  const int delta = Event->angleDelta().y();
  if (delta == 0) {
    return;
  }
  const bool down = delta < 0;
  bool handled = false;
  const TWheelEvent& handler = down ? OnMouseWheelDown : OnMouseWheelUp;
  if (handler) {
    handler(this, handled);
  }
  if (handled) {
    return;
  }
  // Only the sign of the delta counts: -120 and -360 make the same step.
  const int row = WheelStepRow(currentRow(), FFixedRows, rowCount(), down);
  if (row != currentRow()) {
    SetRow(row);
  }
}

// ---- Rows and columns

void TStringGridQZ::MoveLine(Qt::Orientation Orientation, int FromIndex, int ToIndex)
{
  const bool rows = Orientation == Qt::Vertical;
  const int count = rows ? rowCount() : columnCount();
  const int across = rows ? columnCount() : rowCount();
  if (FromIndex < 0 || FromIndex >= count || ToIndex < 0 || ToIndex >= count || FromIndex == ToIndex) {
    return;
  }
  std::vector<QTableWidgetItem*> items(static_cast<size_t>(across));
  for (int i = 0; i < across; ++i) {
    // Taken out first, because removing the row or column would delete the items still in it.
    items[i] = rows ? takeItem(FromIndex, i) : takeItem(i, FromIndex);
  }
  std::vector<int>& stored = rows ? FRowsHeight : FColsWidth;
  const int size = stored[FromIndex];
  // ToIndex is the place after the removal: sizes 10, 20, 30 moved from 0 to 2 become 20, 30 and
  // then 20, 30, 10.
  stored.erase(stored.begin() + FromIndex);
  stored.insert(stored.begin() + ToIndex, size);
  if (rows) {
    // The table's own calls are used rather than SetRowCount, whose CountsChanged would cut the
    // vectors between the two steps.
    removeRow(FromIndex);
    insertRow(ToIndex);
    setRowHeight(ToIndex, size);
  } else {
    removeColumn(FromIndex);
    insertColumn(ToIndex);
    setColumnWidth(ToIndex, size);
  }
  for (int i = 0; i < across; ++i) {
    if (items[i] != nullptr) {
      rows ? setItem(ToIndex, i, items[i]) : setItem(i, ToIndex, items[i]);
    }
  }
  // The line may have crossed the border of the fixed cells.
  MarkFixedCells();
}

void TStringGridQZ::MoveRow(int FromIndex, int ToIndex)
{
  MoveLine(Qt::Vertical, FromIndex, ToIndex);
}

void TStringGridQZ::MoveColumn(int FromIndex, int ToIndex)
{
  MoveLine(Qt::Horizontal, FromIndex, ToIndex);
}

void TStringGridQZ::InsertRow(int ToIndex)
{
  if (ToIndex < 0 || ToIndex > rowCount()) {
    SystemBeep();
    return;
  }
  // With 3 rows and ToIndex 1, a row 3 is added and moved to 1, and the old rows 1 and 2 become 2
  // and 3. ToIndex equal to the old count appends, as MoveLine does nothing for equal indexes.
  SetRowCount(rowCount() + 1);
  const int last = rowCount() - 1;
  for (int col = 0; col < columnCount(); ++col) {
    SetCells(col, last, QStringLiteral(" "));
    SetObjects(col, last, QVariant());
  }
  MoveRow(last, ToIndex);
}

void TStringGridQZ::DeleteRow(int FromIndex)
{
  // A grid keeps at least one row below its fixed rows.
  if (FromIndex < 0 || FromIndex >= rowCount() || rowCount() - 1 <= FFixedRows) {
    SystemBeep();
    return;
  }
  // Moved to the end first, since a smaller count drops the last row together with the last stored
  // height.
  MoveRow(FromIndex, rowCount() - 1);
  SetRowCount(rowCount() - 1);
}

void TStringGridQZ::InsertColumn(int ToIndex)
{
  if (ToIndex < 0 || ToIndex > columnCount()) {
    SystemBeep();
    return;
  }
  SetColCount(columnCount() + 1);
  const int last = columnCount() - 1;
  for (int row = 0; row < rowCount(); ++row) {
    SetCells(last, row, QStringLiteral(" "));
    SetObjects(last, row, QVariant());
  }
  MoveColumn(last, ToIndex);
}

void TStringGridQZ::DeleteColumn(int FromIndex)
{
  // With one fixed column, 3 columns may lose one but 2 may not, as 2 - 1 <= 1.
  if (FromIndex < 0 || FromIndex >= columnCount() || columnCount() - 1 <= FFixedCols) {
    SystemBeep();
    return;
  }
  MoveColumn(FromIndex, columnCount() - 1);
  SetColCount(columnCount() - 1);
}

void TStringGridQZ::_ShowEditor()
{
  // Fixed cells lack the editable flag, so no editor opens on them.
  if (currentItem() != nullptr) {
    editItem(currentItem());
  }
}

void TStringGridQZ::_HideEditor()
{
  // The open editor holds the focus; its text goes into the cell first.
  QWidget* editor = QApplication::focusWidget();
  if (state() != QAbstractItemView::EditingState || editor == nullptr || !isAncestorOf(editor)) {
    return;
  }
  // This must come first, as closeEditor discards the editor with its text. NoHint keeps the
  // current cell where it is.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}
