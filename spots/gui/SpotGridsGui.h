#pragma once
// The spot grids and telnet text controls of the spot windows: the table
// models the grids show, the cell painting by country status (the frame of
// the spots on the radio's frequency included), the click on a grid row or a
// telnet line that puts a spot into the QSO entry or the favourites, and the
// scrolling rules of spots/SpotGrids.h applied to a QTableView. Main thread.

#include "spots/SpotGrids.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QTableView;
class TEditQZ;

// A grid's table: columns named by field, values read by field name.
class TSpotGridModel : public QAbstractTableModel {
public:
  // The field of a cell, its row's status word and its row's frequency.
  enum TRole { FieldRole = Qt::UserRole + 1, StatusRole, FreqRole };
  struct TColumn {
    QString Field;
    QString Title;
  };

  explicit TSpotGridModel(std::vector<TColumn> Columns, QObject* Parent = nullptr);

  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;

  QString ColumnField(int Column) const;
  int ColumnOfField(const QString& Field) const;
  virtual bool HasField(const QString& Field) const = 0;
  virtual QVariant FieldValue(int Row, const QString& Field) const = 0;
  // The favourites table itself: a Ctrl-click adds no favourite.
  virtual bool IsFavorites() const { return false; }
  // The text of a group header row; empty for a data row.
  virtual QString GroupText(int Row) const
  {
    Q_UNUSED(Row);
    return {};
  }
  // The Country column shows the country's name instead of the stored main
  // prefix ("Show country name").
  void SetShowCountryName(bool Value);

private:
  QString DisplayText(int Row, const QString& Field) const;
  std::vector<TColumn> FColumns;
  bool FShowCountryName = false;
};

// The general or alarm spot table. Grouped by band, each band's spots (in
// the table's sort) follow a header row "Band: " + band, bands ascending.
class TSpotTableModel : public TSpotGridModel {
public:
  explicit TSpotTableModel(std::vector<TColumn> Columns, QObject* Parent = nullptr);
  int rowCount(const QModelIndex& Parent = {}) const override;
  bool HasField(const QString& Field) const override;
  QVariant FieldValue(int Row, const QString& Field) const override;
  QString GroupText(int Row) const override;

  void SetRows(std::vector<TSpotTableRow> Rows);
  // The spots in table order, without group headers.
  const std::vector<TSpotTableRow>& Rows() const { return FRows; }
  // The spot of a grid row; null for a group header or outside the table.
  const TSpotTableRow* SpotRow(int Row) const;
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool Value);

private:
  void BuildGroups();

  std::vector<TSpotTableRow> FRows;
  bool FGrouped = false;
  // Grouped: per grid row the index into FRows, or -1 - n for the header
  // of band n of FBandNames.
  std::vector<int> FDisplay;
  std::vector<double> FBandNames;
};

// Paints a spot cell in its status font and colour, shows IOTA and service
// flags emphasised, and frames the spots on the active radio's frequency.
class TSpotGridDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
  bool StatusFont(const QModelIndex& Index, QFont& Font, QColor& FontColor, QColor& Background,
                  const QStyleOptionViewItem& Option) const;
};

// The height of a row of the country status Status: the grid's row height,
// grown when the status font is taller than the grid's font (unless the
// table font size is used for highlighted spots).
int GetSpotRowHeight(const QTableView* Grid, quint32 Status);
// Gives every row of the grid its height after the table was rebuilt.
void MeasureSpotRows(QTableView* Grid);
// The grid is grouped by band and Row is a group header.
bool IsSpotGroupRow(QTableView* Grid, int Row);
// Each group header of a grouped grid spans the whole row.
void SpanSpotGroupRows(QTableView* Grid);

// ---- Telnet text controls

// The colours of whole telnet lines (announcements, WWV, talk).
struct TTelnetColours {
  QColor Announce = QColor(0x00, 0x80, 0x00);
  QColor WWV = QColor(0xFF, 0x00, 0x00);
  QColor Messages = QColor(0x00, 0x00, 0xFF);
};
// Colours line LineIndex of Memo (the control's line-change event).
void ColourTelnetLine(TEditQZ* Memo, int LineIndex, bool HighlightDXCalls, const TTelnetColours& Colours);
// A click on Memo's caret line: a spot line goes into the QSO entry, or with
// Ctrl held into the favourites.
void InsertSpotFromTelnetLine(TEditQZ* Memo, bool CtrlHeld);

// The hint about a spot line under the mouse (X, Y in Memo's coordinates):
// the DX-station hint for a spot line, else the hint closes.
void ShowTelnetLineHint(TEditQZ* Memo, int X, int Y, bool ShowHints);
// The DX-station hint text of a spot: country, IOTA, comment, time, spotter,
// frequency in kHz and the services the call uses.
QString SpotHintText(const TSpot& Spot, const QString& Spotter, const QString& Time);

// ---- Spot grids

// A left click matching the grid's click setting. Ctrl+Alt asks DeleteRow to
// delete the row (after the operator's Yes); otherwise the spot is inserted.
void SpotGridClick(QTableView* Grid, const QModelIndex& Index, Qt::KeyboardModifiers Shift, bool ChangeFreq,
                   bool DoubleClickMode, bool DoubleClick, const std::function<void(int Row)>& DeleteRow);
// The clicked spot into the QSO entry (tuning unless ChangeFreq is false and
// the call cell was clicked), or with Ctrl into the favourites.
void InsertSpotFromGrid(QTableView* Grid, const QModelIndex& Index, Qt::KeyboardModifiers Shift, bool ChangeFreq);
bool IsSpotGridScrolledAway(QTableView* Grid, bool SortAscending, int PositionMode);
void ScrollSpotGrid(QTableView* Grid, bool SortAscending, int PositionMode);
// The mouse moved over a spot grid: the DX-station hint over the call column
// (ShowHints), the IOTA reference over the Info and IOTA columns, else none.
void ShowSpotGridHint(QTableView* Grid, const QPoint& At, bool ShowHints);
