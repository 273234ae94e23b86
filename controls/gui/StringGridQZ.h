#pragma once
// `TStringGridQZ`: a string grid of columns x rows of text cells, the first
// FixedCols columns and FixedRows rows fixed, that can stretch its columns
// and rows over the client area in the proportions they had, size the cell
// font from the row height, move the selection one row per wheel step, and
// insert, delete and move rows and columns. Main thread only.

#include "controls/StringGridLogic.h"

#include <QTableWidget>

#include <functional>

class TStringGridQZ : public QTableWidget {
  Q_OBJECT
  Q_PROPERTY(bool ColAutoFit READ ColAutoFit WRITE SetColAutoFit)
  Q_PROPERTY(bool RowAutoFit READ RowAutoFit WRITE SetRowAutoFit)
  Q_PROPERTY(bool AutoFontHeight READ AutoFontHeight WRITE SetAutoFontHeight)
  Q_PROPERTY(int MaxFontHeightForAutoHeight READ MaxFontHeightForAutoHeight WRITE SetMaxFontHeightForAutoHeight)
  Q_PROPERTY(int MinFontHeightForAutoHeight READ MinFontHeightForAutoHeight WRITE SetMinFontHeightForAutoHeight)

public:
  // A wheel handler of the owner; setting Handled stops the grid's own step.
  using TWheelEvent = std::function<void(TStringGridQZ* Sender, bool& Handled)>;

  explicit TStringGridQZ(QWidget* Parent = nullptr);

  // The grid as a string grid knows it.
  int ColCount() const { return columnCount(); }
  void SetColCount(int Value);
  int RowCount() const { return rowCount(); }
  void SetRowCount(int Value);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int Value);
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& Value);
  QVariant Objects(int ACol, int ARow) const;
  void SetObjects(int ACol, int ARow, const QVariant& Value);
  int Row() const { return currentRow(); }
  void SetRow(int Value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int Value) { FDefaultColWidth = Value; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value) { FDefaultRowHeight = Value; }
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value) { FGridLineWidth = Value; }

  bool ColAutoFit() const { return FColAutoFit; }
  void SetColAutoFit(bool Value);
  bool RowAutoFit() const { return FRowAutoFit; }
  void SetRowAutoFit(bool Value);
  bool AutoFontHeight() const { return FAutoFontHeight; }
  void SetAutoFontHeight(bool Value);
  int MaxFontHeightForAutoHeight() const { return FMaxFontHeight; }
  void SetMaxFontHeightForAutoHeight(int Value);
  int MinFontHeightForAutoHeight() const { return FMinFontHeight; }
  void SetMinFontHeightForAutoHeight(int Value);

  // Stored widths and heights, and those the grid shows.
  int ColWidths(int Index) const;
  int RowHeights(int Index) const;
  int RealGetColWidths(int Index) const { return columnWidth(Index); }
  int RealGetRowHeights(int Index) const { return rowHeight(Index); }
  void SetColWidths(int Index, int Value);
  void SetRowHeights(int Index, int Value);

  void MoveRow(int FromIndex, int ToIndex);
  void MoveColumn(int FromIndex, int ToIndex);
  void InsertRow(int ToIndex);
  void DeleteRow(int FromIndex);
  void InsertColumn(int ToIndex);
  void DeleteColumn(int FromIndex);
  void _ShowEditor();
  void _HideEditor();

  // The cell font size AutoFontHeight gives a row.
  int AutoFontSize(int ARow) const;

  TWheelEvent OnMouseWheelDown;
  TWheelEvent OnMouseWheelUp;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  void CountsChanged();
  void RecordProportions();
  void FitColumns();
  void FitRows();
  void ShowStoredColumns();
  void ShowStoredRows();
  void FitToClient();
  void MarkFixedCells();
  QTableWidgetItem* CellItem(int ACol, int ARow);
  // Moves one row or column by taking its items out and putting them back.
  void MoveLine(Qt::Orientation Orientation, int FromIndex, int ToIndex);

  bool FColAutoFit = false;
  bool FRowAutoFit = false;
  bool FAutoFontHeight = false;
  int FMaxFontHeight = -1;
  int FMinFontHeight = -1;
  int FFixedCols = 0;
  int FFixedRows = 0;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  int FGridLineWidth = 1;
  std::vector<int> FColsWidth;
  std::vector<int> FRowsHeight;
  std::vector<double> FColWidthProcent;
  std::vector<double> FRowHeightProcent;
};
