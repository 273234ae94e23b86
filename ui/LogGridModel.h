#pragma once
// `TLogGridModel`, the table model of the log grid: one row per QSO of the
// active log's view (TLogRows, the rows in filter and sort order), one column
// per log field the grid shows. Rows are read in pages of PageSize and kept
// in a cache of recently used pages. A page is read with only the fields the
// grid has asked for (the painted columns and what the colours need). The
// pages next to the shown ones are read ahead by a TLogGridPageFetcher on its
// own thread and connection, so that scrolling finds them ready. A paint
// (asking with PaintRole) never waits for the database: a row whose page is
// not there (a jump) paints empty while the fetcher reads the page first of
// all, also by its place in the view while the keys of a log just opened
// are still being read, and repaints when it arrives. Other callers of
// data() and RecordOfRow get the row read at once. No statement stays open
// between calls. Also decides the colours of rows and cells (QSL state,
// marks, print queue), the flag picture and which cells open for editing (a
// change is handed to the window, which saves it). Main thread only.

#include "logstore/FieldTags.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogRows.h"
#include "ui/LogGridEdit.h"
#include "ui/LogGridPageFetcher.h"

#include <QAbstractTableModel>
#include <QColor>

#include <list>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TFlagImages;

// What the grid colours, kept by the grid window (view settings GridForm).
struct TLogGridColors {
  bool Zebra = false;
  bool QSLColor = false;
  bool OnlyPaperQSL = false;
  // The services whose confirmation colours the call cell, and QSL flags
  // drawn as pictures.
  bool UseColorLoTW = false;
  bool UseColoreQSL = false;
  bool UseColorClublog = false;
  bool UseColorHamlog = false;
  bool QSLPicture = false;
  QColor ZebraColor = QColor(233, 243, 254);
  QColor RColor = QColor(166, 202, 240);
  QColor SColor = QColor(0, 128, 0);
  QColor RSColor = QColor(192, 220, 192);
  QColor SQSLRequestColor = QColor(0, 255, 0);
  QColor NColor = QColor(192, 192, 192);
  QColor SelectQSOColor = QColor(255, 0, 0);
  QColor FlagBackground = QColor(0, 255, 255);
  QColor R_LoTW_Color = QColor(Qt::white);
  QColor R_eQSL_Color = QColor(Qt::white);
  QColor R_Clublog_Color = QColor(Qt::white);
  QColor R_Hamlog_Color = QColor(Qt::white);
};

// The picture a QSL flag cell shows instead of its check mark.
enum TQSLPicture { qpNone, qpReceived, qpSent };

class TLogGridModel : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int PageSize = 64;
  static constexpr size_t MaxCachedPages = 128;
  // Pages read ahead on each side of a page the grid shows.
  static constexpr int ReadAheadPages = 2;
  // Columns whose fields join a page read when the grid first asks for one
  // of them (about a screen's width).
  static constexpr int WantedColumnsAhead = 16;
  // Asked along with the roles of a cell to paint it from the kept pages
  // only; answers false when the row is not there yet (it is on its way and
  // repaints when it comes).
  static constexpr int PaintRole = Qt::UserRole + 1;
  // The call cell's bands, one colour per service that confirmed the QSO
  // (a QVariantList of QColor, top first; none when the cell is drawn as
  // any other).
  static constexpr int QSLBandsRole = Qt::UserRole + 2;
  // The TQSLPicture of a QSL flag cell (none unless pictures are on and the
  // flag is True).
  static constexpr int QSLPictureRole = Qt::UserRole + 3;

  // Rows outlive the model; Flags may be null (no pictures).
  explicit TLogGridModel(TLogRows& Rows, const TFlagImages* Flags = nullptr, QObject* Parent = nullptr);
  ~TLogGridModel() override;

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  // All roles of a cell from one look-up of its row.
  void multiData(const QModelIndex& Index, QModelRoleDataSpan RoleDataSpan) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  // Cells open for editing in EditMode (none unless EditAllowed); a flag
  // cell is checked, not edited.
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  // A changed cell (its edit value, or a flag's check state) is handed on
  // by CellEdited, nothing is stored here; an unchanged one is dropped.
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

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
  // The whole record of a row (every field, read fresh for the row), null
  // when the row is outside the view or its QSO was deleted since the rows
  // were opened. Valid until the next call.
  const TLogRecord* RecordOfRow(int Row) const;

  TLogGridColors Colors;
  TGridEditMode EditMode;
  // Whether the window can save a QSO at all.
  bool EditAllowed = false;
  // The vertical header shows record numbers (from 1).
  bool ShowRecordNumbers = true;
  // The Country and P150C cells show the country's name instead of its code.
  bool ShowCountryNames = false;
  // Which QSL ways count as received and sent for the row colours when not
  // only the paper flags do (the main settings' "QSLStatus").
  TQSLStatusSettings QSLStatus = LoadQSLStatusSettings(nullptr);
  // Pages read on the main thread since the last Reload, pages the fetcher
  // handed over, and pages painted empty while they were on their way (for
  // the benchmark and the tests).
  int PagesRead() const { return FPagesRead; }
  int PagesReadAhead() const { return FPagesReadAhead; }
  int PagesAwaited() const { return FPagesAwaited; }
  // Whether every row of First .. Last is kept (read anew since the last
  // Reload or Refresh) with every field the grid has asked for, so that a
  // paint shows them.
  bool RowsReady(int First, int Last) const;
  // Whether pages are read ahead (not for a database only in memory).
  bool ReadsAhead() const;
  // Reads the pages of rows First .. Last that are not kept yet and whose
  // keys are here, with the fields of Columns: the paint after an open then
  // shows its rows at once instead of empty ones first.
  void ReadRows(int First, int Last, const std::vector<int>& Columns);

signals:
  // The operator changed FieldName of the QSO KeyField to Value (as
  // SaveGridCell takes it). The window saves it once the editor has closed:
  // the save reopens the rows, which an open editor must not see.
  void CellEdited(qint64 KeyField, const QString& FieldName, const QVariant& Value);

private:
  struct TPage {
    std::vector<TLogRecord> Rows;
    TLogFieldSet Fields;
  };
  using TPageOrder = std::list<int>;
  struct TCachedPage {
    TPage Page;
    TPageOrder::iterator Order;
  };

  // The record of Row (null when the QSO is gone) from the page holding
  // Field: read now when missing, or for a paint (Wait false) null while
  // the page is on its way.
  const TLogRecord* CachedRecord(int Row, int Field, bool Wait) const;
  const TPage& PageOf(int Page, int Field) const;
  const TPage* KeptPage(int Page, int Field) const;
  const TPage& UsePage(int Page, TCachedPage& Cached) const;
  TPage ReadPage(const std::vector<qint64>& Keys) const;
  void StorePage(int Page, TPage&& Value) const;
  void WantFieldsFrom(int Field) const;
  void DropPages();
  void ReadAhead(int Page) const;
  void Fetch(int Page, bool Shown) const;
  void PageArrived(const TLogGridPageRequest& Request, std::vector<TLogRecord>& Rows, TLogGridPageResult Result);
  void RowsArrived(int Page);
  QVariant CellData(const TLogRecord& Record, int Field, int Row, int Role) const;
  QVariant DisplayValue(const TLogRecord& Record, int FieldIndex) const;
  QVariant EditValue(const TLogRecord& Record, int FieldIndex) const;
  QVariant RowBackground(const TLogRecord& Record, int Row) const;
  QVariant CellBackground(const TLogRecord& Record, int FieldIndex, int Row) const;
  QVariant QSLBands(const TLogRecord& Record, int FieldIndex) const;
  QVariant QSLPicture(const TLogRecord& Record, int FieldIndex) const;

  TLogRows& FRows;
  const TFlagImages* FFlags;
  std::vector<int> FColumns;
  // Fields a page is read with: KeyField, what the colours need and every
  // field the grid has asked for.
  mutable TLogFieldSet FWanted;
  mutable std::unordered_map<int, TCachedPage> FPages;
  // Page numbers, the most recently used first.
  mutable TPageOrder FPageOrder;
  mutable int FLastPage = -1;
  mutable const TPage* FLastPageData = nullptr;
  // Pages asked of the fetcher and not handed back yet, with the fields
  // asked for and whether they were asked for as shown.
  struct TInFlight {
    TLogFieldSet Fields;
    bool Shown = false;
  };
  mutable std::unordered_map<int, TInFlight> FInFlight;
  // Pages painted empty (or from FStale), repainted when they come.
  mutable std::set<int> FAwaited;
  // The pages kept before the last Refresh: a paint shows them while their
  // new reads are on their way, so that a change in place does not blank
  // the grid.
  mutable std::unordered_map<int, TPage> FStale;
  // The read query of FWanted, made again when FWanted grows.
  mutable TLogRecordQuery FQuery;
  mutable TLogFieldSet FQueryFields;
  // Counts Reload and Refresh; pages read before the last one are dropped.
  quint64 FGeneration = 1;
  std::unique_ptr<TLogGridPageFetcher> FFetcher;
  mutable TLogRecord FRecord;
  mutable int FPagesRead = 0;
  int FPagesReadAhead = 0;
  mutable int FPagesAwaited = 0;
};

// The text a log value shows in the grid: dates and times in the current
// display formats (ui/DisplayFormats.h), floats without trailing zeros, everything else as text. Booleans
// show no text (their check state does).
QString LogValueText(TFieldType Type, const QVariant& Value);
