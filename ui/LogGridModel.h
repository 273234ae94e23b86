#pragma once
// `TLogGridModel`, the table model of the log grid: one row per QSO of the
// active log's view (TLogRows, the rows in filter and sort order), one column
// per log field the grid shows. Rows are read from SQLite in pages of
// PageSize when first shown and kept in a small cache, so a view of a million
// QSOs costs one page read per screen; no statement stays open between
// calls. Also decides the colours of rows and cells (QSL state, marks,
// print queue) and the flag picture. Main thread only.

#include "logstore/FieldTags.h"

#include <QAbstractTableModel>
#include <QColor>

#include <list>
#include <unordered_map>
#include <vector>

class TLogRows;
class TFlagImages;

// What the grid colours, kept by the grid window (view settings GridForm).
struct TLogGridColors {
  bool Zebra = false;
  bool QSLColor = false;
  bool OnlyPaperQSL = false;
  QColor ZebraColor = QColor(233, 243, 254);
  QColor RColor = QColor(166, 202, 240);
  QColor SColor = QColor(0, 128, 0);
  QColor RSColor = QColor(192, 220, 192);
  QColor SQSLRequestColor = QColor(0, 255, 0);
  QColor NColor = QColor(192, 192, 192);
  QColor SelectQSOColor = QColor(255, 0, 0);
  QColor FlagBackground = QColor(0, 255, 255);
};

class TLogGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int PageSize = 128;
  static constexpr size_t MaxCachedPages = 64;

  // Rows outlive the model; Flags may be null (no pictures).
  explicit TLogGridModel(TLogRows& Rows, const TFlagImages* Flags = nullptr, QObject* Parent = nullptr);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

  // The rows were reopened (new filter, sort or QSOs): everything is read
  // again.
  void Reload();
  // The QSOs changed in place (same rows): cached pages are dropped and the
  // view repaints.
  void Refresh();

  // The field index (of FieldTags) of a column, and the column of a field
  // name (-1 when the grid does not show it).
  int FieldIndexOfColumn(int Column) const { return FColumns.at(size_t(Column)); }
  int ColumnOfField(const QString& FieldName) const;
  // The KeyField of a row, -1 outside the view.
  qint64 KeyOfRow(int Row) const;
  // The record of a row (read with its page), null when the row is outside
  // the view or its QSO was deleted since the rows were opened.
  const TLogRecord* RecordOfRow(int Row) const;

  TLogGridColors Colors;
  // Pages read from the database since the last Reload (for the benchmark
  // and the tests).
  int PagesRead() const { return FPagesRead; }

private:
  using TPage = std::vector<TLogRecord>;
  const TPage& PageOf(int Page) const;
  QVariant DisplayValue(const TLogRecord& Record, int FieldIndex) const;
  QVariant RowBackground(const TLogRecord& Record, int Row) const;
  QVariant CellBackground(const TLogRecord& Record, int FieldIndex, int Row) const;

  TLogRows& FRows;
  const TFlagImages* FFlags;
  std::vector<int> FColumns;
  mutable std::unordered_map<int, TPage> FPages;
  // Page numbers, the most recently used first.
  mutable std::list<int> FPageOrder;
  mutable int FPagesRead = 0;
};

// The text a log value shows in the grid: dates as yyyy-MM-dd, times as
// HH:mm, floats without trailing zeros, everything else as text. Booleans
// show no text (their check state does).
QString LogValueText(TFieldType Type, const QVariant& Value);
