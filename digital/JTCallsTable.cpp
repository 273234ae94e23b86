/*
 * Keeps the decode rows in display order and serves them to a Qt view as text. A row enters
 * through Append, which finds its place by binary search, so the rows have to be in the current
 * sort order beforehand; ClickTitle and SetSortOrder therefore end in Resort after they change the
 * sort column or direction. Before is the one comparison behind both paths. SortOrder and
 * SetSortOrder turn the sort into a string and back, using the field names that also serve as
 * column titles.
 */
#include "digital/JTCallsTable.h"

#include "digital/WSJTUnit.h"

#include <QTime>

#include <algorithm>

namespace {

// Indexed by TJTCallsColumn, so the names must stay in the order of that enum. They are also what
// a stored sort order is matched against: a renamed field makes SetSortOrder fall back to no sort.
const char* const FieldNames[jccCount] = {
    "Call",          "Grid",       "DB",       "DeltaTime",        "DeltaFreq",
    "ModeStr",       "Message",    "TxMode",   "TimeMessage",      "LowConfidence",
    "CountryStatus", "IsCQ",       "IsMyCall", "IsSelectedDXCall", "LoTWUser",
    "eQSLUser",      "HamlogUser", "Country",  "Distance",
};

QString Plus(bool Value)
{
  return Value ? QStringLiteral("+") : QString();
}

// -1, 0 or 1 for A before, equal to or after B in the column's order.
template <typename T>
int Compare(const T& A, const T& B)
{
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Compares the raw row values, not the displayed text, so DB and Distance sort as numbers. A
// column outside the enum, such as -1, makes all rows equal.
int CompareColumn(const TJTCallRow& A, const TJTCallRow& B, int Column)
{
  switch (Column) {
    case jccCall:
      return Compare(A.Call, B.Call);
    case jccGrid:
      return Compare(A.Grid, B.Grid);
    case jccDB:
      return Compare(A.DB, B.DB);
    case jccDeltaTime:
      return Compare(A.DeltaTime, B.DeltaTime);
    case jccDeltaFreq:
      return Compare(A.DeltaFreq, B.DeltaFreq);
    case jccModeStr:
      return Compare(A.ModeStr, B.ModeStr);
    case jccMessage:
      return Compare(A.Message, B.Message);
    case jccTxMode:
      return Compare(A.TxMode, B.TxMode);
    case jccTimeMessage:
      return Compare(A.TimeMessage, B.TimeMessage);
    case jccLowConfidence:
      return Compare(A.LowConfidence, B.LowConfidence);
    case jccCountryStatus:
      return Compare(A.CountryStatus, B.CountryStatus);
    case jccIsCQ:
      return Compare(A.IsCQ, B.IsCQ);
    case jccIsMyCall:
      return Compare(A.IsMyCall, B.IsMyCall);
    case jccIsSelectedDXCall:
      return Compare(A.IsSelectedDXCall, B.IsSelectedDXCall);
    case jccLoTWUser:
      return Compare(A.LoTWUser, B.LoTWUser);
    case jcceQSLUser:
      return Compare(A.eQSLUser, B.eQSLUser);
    case jccHamlogUser:
      return Compare(A.HamlogUser, B.HamlogUser);
    case jccCountry:
      return Compare(A.Country, B.Country);
    case jccDistance:
      return Compare(A.Distance, B.Distance);
    default:
      return 0;
  }
}

}  // namespace

QString JTCallsFieldName(int Column)
{
  return Column >= 0 && Column < jccCount ? QString::fromLatin1(FieldNames[Column]) : QString();
}

bool IsJTUserColumn(int Column)
{
  return Column == jccLoTWUser || Column == jcceQSLUser || Column == jccHamlogUser;
}

// Six decimals with the trailing zeros cut: 0.3 gives "0.300000" and then "0.3", while 2 gives
// "2.000000", "2." and then "2". The zeros stop at the point, so 10 stays "10". A tiny negative
// value ends as "-0" and is shown as "0".
QString FormatDeltaTime(double Value)
{
  QString text = QString::number(Value, 'f', 6);
  while (text.endsWith(u'0')) {
    text.chop(1);
  }
  if (text.endsWith(u'.')) {
    text.chop(1);
  }
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

TJTCallsTable::TJTCallsTable(QObject* Parent) : QAbstractTableModel(Parent) {}

int TJTCallsTable::rowCount(const QModelIndex& Parent) const
{
  // The table is flat: a valid parent is a cell, and cells have no children.
  return Parent.isValid() ? 0 : Count();
}

int TJTCallsTable::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : jccCount;
}

QVariant TJTCallsTable::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid() || Index.row() >= Count() || Role != Qt::DisplayRole) {
    return QVariant();
  }
  const TJTCallRow& row = Row(Index.row());
  switch (Index.column()) {
    case jccCall:
      return row.Call;
    case jccGrid:
      return row.Grid;
    case jccDB:
      return FormatWSJTReport(QString::number(row.DB));
    case jccDeltaTime:
      return FormatDeltaTime(row.DeltaTime);
    case jccDeltaFreq:
      return row.DeltaFreq;
    case jccModeStr:
      return row.ModeStr;
    case jccMessage:
      return row.Message;
    case jccTxMode:
      return row.TxMode;
    case jccTimeMessage:
      // The modulo keeps the value within one day, since QTime gives an invalid time beyond it.
      // 45296000 ms shows as 12:34:56.
      return QTime::fromMSecsSinceStartOfDay(int(row.TimeMessage % 86400000u)).toString(QStringLiteral("HH:mm:ss"));
    case jccLowConfidence:
      return Plus(row.LowConfidence);
    case jccCountryStatus:
      // In hex, so the status bits can be read: jtsWorked with jtsWorkedBand shows as "0x18000".
      return QStringLiteral("0x%1").arg(row.CountryStatus, 0, 16);
    case jccIsCQ:
      return Plus(row.IsCQ);
    case jccIsMyCall:
      return Plus(row.IsMyCall);
    case jccIsSelectedDXCall:
      return Plus(row.IsSelectedDXCall);
    case jccLoTWUser:
      return Plus(row.LoTWUser);
    case jcceQSLUser:
      return Plus(row.eQSLUser);
    case jccHamlogUser:
      return Plus(row.HamlogUser);
    case jccCountry:
      // A row without a country name falls back to the prefix, so the cell isn't blank when names
      // are switched on.
      return FShowCountryName && !row.CountryName.isEmpty() ? row.CountryName : row.Country;
    case jccDistance:
      return row.Distance;
    default:
      return QVariant();
  }
}

QVariant TJTCallsTable::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) {
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  }
  return JTCallsFieldName(Section);
}

// A strict order, as the standard algorithms require: two rows equal in column and call are not
// before each other in either direction. Descending reverses the tie on the call too. Callers
// check for a sort column first, because with -1 this would sort by call.
bool TJTCallsTable::Before(const TJTCallRow& A, const TJTCallRow& B) const
{
  int order = CompareColumn(A, B, FSortColumn);
  if (order == 0) {
    order = CompareColumn(A, B, jccCall);
  }
  return FDescending ? order > 0 : order < 0;
}

void TJTCallsTable::Append(const TJTCallRow& Row)
{
  auto place = FRows.end();
  if (FSortColumn >= 0) {
    // The upper bound places the row after its equals, so equal rows stay in order of arrival.
    place = std::upper_bound(FRows.begin(), FRows.end(), Row,
                             [this](const TJTCallRow& A, const TJTCallRow& B) { return Before(A, B); });
  }
  const int at = int(place - FRows.begin());
  beginInsertRows(QModelIndex(), at, at);
  FRows.insert(place, Row);
  endInsertRows();
}

void TJTCallsTable::Clear()
{
  if (FRows.empty()) {
    return;
  }
  beginResetModel();
  FRows.clear();
  endResetModel();
}

void TJTCallsTable::Resort()
{
  // Views are told before and after the rows move. Without a sort column no row moves: the list
  // keeps its present order and later rows go to the end.
  emit layoutAboutToBeChanged();
  if (FSortColumn >= 0) {
    std::stable_sort(FRows.begin(), FRows.end(),
                     [this](const TJTCallRow& A, const TJTCallRow& B) { return Before(A, B); });
  }
  emit layoutChanged();
}

void TJTCallsTable::ClickTitle(int Column)
{
  if (Column < 0 || Column >= jccCount) {
    return;
  }
  if (Column == jccMessage) {
    FSortColumn = -1;
    FDescending = false;
  } else {
    // The direction is worked out while FSortColumn still holds the old column. Clicking DB
    // repeatedly gives ascending, descending, ascending; a click on another column starts
    // ascending.
    FDescending = FSortColumn == Column && !FDescending;
    FSortColumn = Column;
  }
  Resort();
}

QString TJTCallsTable::SortOrder() const
{
  if (FSortColumn < 0) {
    return QString();
  }
  const QString direction = FDescending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
  return JTCallsFieldName(FSortColumn) + direction + QStringLiteral(", Call") + direction;
}

void TJTCallsTable::SetSortOrder(const QString& Order)
{
  // What follows the comma is ignored, as Before adds the tie by call itself: "DB DESC, Call DESC"
  // leaves the words "DB" and "DESC".
  const QStringList words = Order.section(u',', 0, 0).split(u' ', Qt::SkipEmptyParts);
  FSortColumn = -1;
  FDescending = false;
  if (words.size() == 2 && (words[1] == QLatin1String("ASC") || words[1] == QLatin1String("DESC"))) {
    for (int column = 0; column < jccCount; ++column) {
      if (column != jccMessage && JTCallsFieldName(column) == words[0]) {
        FSortColumn = column;
        FDescending = words[1] == QLatin1String("DESC");
      }
    }
  }
  Resort();
}

void TJTCallsTable::SetShowCountryName(bool Value)
{
  FShowCountryName = Value;
  // An empty list has no last row to build an index from. No new sort is needed, because the
  // Country column is compared by prefix whichever text is shown.
  if (!FRows.empty()) {
    emit dataChanged(index(0, jccCountry), index(Count() - 1, jccCountry));
  }
}
