#pragma once
// `CallsTable`, the in-memory list of the decodes window: one row per
// listed decode with the columns below, kept in the operator's sort order
// (a field ascending or descending, ties by call the same way; no sort keeps
// the order of arrival). A new row goes straight to its sorted place, so a
// burst of decodes never re-sorts the list. The window shows it through a
// view; the automatic answering reads it in display order. Main thread only.

#include <QAbstractTableModel>
#include <QString>

#include <vector>

struct TJTCallRow {
  QString Call;
  QString Grid;
  qint32 DB = 0;
  double DeltaTime = 0;
  quint32 DeltaFreq = 0;
  QString ModeStr;
  QString Message;
  QString TxMode;
  quint32 TimeMessage = 0;  // ms since midnight UTC
  bool LowConfidence = false;
  quint32 CountryStatus = 0;
  bool IsCQ = false;
  bool IsMyCall = false;
  bool IsSelectedDXCall = false;
  bool LoTWUser = false;
  bool eQSLUser = false;
  bool HamlogUser = false;
  QString Country;      // main prefix
  QString CountryName;  // shown instead with "Show country name"
  qint32 Distance = 0;  // km
};

enum TJTCallsColumn {
  jccCall,
  jccGrid,
  jccDB,
  jccDeltaTime,
  jccDeltaFreq,
  jccModeStr,
  jccMessage,
  jccTxMode,
  jccTimeMessage,
  jccLowConfidence,
  jccCountryStatus,
  jccIsCQ,
  jccIsMyCall,
  jccIsSelectedDXCall,
  jccLoTWUser,
  jcceQSLUser,
  jccHamlogUser,
  jccCountry,
  jccDistance,
  jccCount
};

// The field name of a column ("Call", "DB", ...).
QString JTCallsFieldName(int Column);
bool IsJTUserColumn(int Column);
// A time offset as the list shows it: "0.######".
QString FormatDeltaTime(double Value);

class TJTCallsTable : public QAbstractTableModel {
public:
  explicit TJTCallsTable(QObject* Parent = nullptr);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

  // Rows in display order.
  const TJTCallRow& Row(int Index) const { return FRows[size_t(Index)]; }
  int Count() const { return int(FRows.size()); }
  void Append(const TJTCallRow& Row);
  void Clear();

  // A click on a column title: Message removes the sort, a column sorted
  // ascending turns descending, any other column sorts ascending.
  void ClickTitle(int Column);
  // "DB DESC, Call DESC", "DB ASC, Call ASC" or empty (no sort).
  QString SortOrder() const;
  // A stored sort order; an unknown field or direction removes the sort.
  void SetSortOrder(const QString& Order);
  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FDescending; }

  bool ShowCountryName() const { return FShowCountryName; }
  void SetShowCountryName(bool Value);

private:
  bool Before(const TJTCallRow& A, const TJTCallRow& B) const;
  void Resort();

  std::vector<TJTCallRow> FRows;
  int FSortColumn = -1;
  bool FDescending = false;
  bool FShowCountryName = false;
};
