#include "contest/WWLocMap.h"

#include "contest/AwardCrosstab.h"
#include "platform/SqliteDatabase.h"

#include <Qt>

#include <cmath>

namespace {

// The chosen confirmation kinds as one condition; none chosen means paper.
QString ConfirmedCondition(const TWWLocMapChoice& Choice)
{
  QStringList kinds;
  const std::pair<bool, const char*> chosen[] = {
      {Choice.QSL, "QSLR"}, {Choice.LoTW, "LoTWR"}, {Choice.eQSL, "eQSLR"}, {Choice.Clublog, "ClublogR"}};
  for (const auto& [on, column] : chosen) {
    if (on) {
      kinds << QLatin1String(column) + QStringLiteral(" <> 0");
    }
  }
  if (kinds.isEmpty()) {
    kinds << QStringLiteral("QSLR <> 0");
  }
  return kinds.join(QStringLiteral(" OR "));
}

// Upper case of the ASCII letters only, as SQLite's upper() gives it.
QString AsciiUpper(QString Text)
{
  for (QChar& c : Text) {
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
      c = QChar(c.unicode() - 'a' + 'A');
    }
  }
  return Text;
}

struct TLocatorLists {
  QStringList Worked;
  QStringList Confirmed;
};

// The sorted distinct first Length characters of the locators (within Field
// when given), worked and confirmed, in one pass over the log.
TLocatorLists DistinctLocators(TSqlConnection& Log, const QString& LogTable, const TWWLocMapChoice& Choice, int Length,
                               const QString& Field)
{
  TCrosstabQuery binds;
  // DISTINCT keeps only the few (locator, confirmed) pairs while it scans;
  // a GROUP BY would sort every QSO first. The case is folded on those few
  // pairs afterwards: upper() on every QSO costs as much as the scan.
  QString sql = QStringLiteral("SELECT DISTINCT substr(WWLoc, 1, %1), (%2) <> 0 FROM ")
                    .arg(QString::number(Length), ConfirmedCondition(Choice)) +
                QuoteSqlName(LogTable) + QStringLiteral(" WHERE length(WWLoc) >= 4");
  if (!Choice.Bands.isEmpty()) {
    sql +=
        QStringLiteral(" AND ") + BoundInList(binds, QStringLiteral("BandADIF"), QStringLiteral("Band"), Choice.Bands);
  }
  if (!Choice.Modes.isEmpty()) {
    sql += QStringLiteral(" AND ") + BoundInList(binds, QStringLiteral("Mode"), QStringLiteral("Mode"), Choice.Modes);
  }
  if (!Field.isEmpty()) {
    sql += QStringLiteral(" AND substr(WWLoc, 1, 2) = :Field COLLATE NOCASE");
    binds.Binds.insert(QStringLiteral(":Field"), Field.toUpper());
  }
  sql += Choice.Period.AddDatePeriodSQL(QStringLiteral("AND"), QString());
  TSqlStatement select = Log.Prepare(sql);
  for (auto bind = binds.Binds.cbegin(); bind != binds.Binds.cend(); ++bind) {
    select.Bind(bind.key(), bind.value());
  }
  Choice.Period.SetDatePeriodParameters(select, QString());
  TLocatorLists lists;
  while (select.Step()) {
    const QString locator = AsciiUpper(select.ColumnText(0));
    lists.Worked << locator;
    if (select.ColumnInt64(1) != 0) {
      lists.Confirmed << locator;
    }
  }
  for (QStringList* list : {&lists.Worked, &lists.Confirmed}) {
    list->sort();
    list->removeDuplicates();
  }
  return lists;
}

}  // namespace

TWWLocCounts ComputeWWLocMap(TSqlConnection& Log, const QString& LogTable, const TWWLocMapChoice& Choice,
                             const QString& Field)
{
  TWWLocCounts counts;
  const TLocatorLists shown = DistinctLocators(Log, LogTable, Choice, Field.isEmpty() ? 2 : 4, Field);
  counts.Worked = shown.Worked;
  counts.Confirmed = shown.Confirmed;
  if (!Field.isEmpty()) {
    const TLocatorLists log = DistinctLocators(Log, LogTable, Choice, 4, QString());
    counts.LogWorkedSquares = int(log.Worked.size());
    counts.LogConfirmedSquares = int(log.Confirmed.size());
  }
  return counts;
}

QString WWLocMapCaption(const QString& Field, const TWWLocCounts& Counts, const QString& PeriodText)
{
  QString caption;
  if (Field.isEmpty()) {
    caption = QStringLiteral("WWLocators: (AA-RR) Wkd = %1 / Cfm = %2")
                  .arg(Counts.Worked.size())
                  .arg(Counts.Confirmed.size());
  } else {
    caption = QStringLiteral("WWLocators: (") + Field + QStringLiteral("00-") + Field +
              QStringLiteral("99: Wkd = %1 / Cfm = %2) Wkd = %3 / Cfm = %4")
                  .arg(Counts.Worked.size())
                  .arg(Counts.Confirmed.size())
                  .arg(Counts.LogWorkedSquares)
                  .arg(Counts.LogConfirmedSquares);
  }
  return PeriodText.isEmpty() ? caption : caption + QLatin1Char(' ') + PeriodText;
}

QRect FitWorldRect(const QSize& Panel, double WtoH)
{
  if (WtoH <= 0 || Panel.isEmpty()) {
    return {};
  }
  if (double(Panel.width()) / Panel.height() > WtoH) {
    const int width = int(std::lround(Panel.height() * WtoH));
    return {(Panel.width() - width) / 2, 0, width, Panel.height()};
  }
  const int height = int(std::lround(Panel.width() / WtoH));
  return {0, (Panel.height() - height) / 2, Panel.width(), height};
}

QRect FitFieldRect(const QSize& Panel)
{
  if (Panel.width() > 2 * Panel.height()) {
    return {(Panel.width() - 2 * Panel.height()) / 2, 0, 2 * Panel.height(), Panel.height()};
  }
  return {0, (Panel.height() - Panel.width() / 2) / 2, Panel.width(), Panel.width() / 2};
}

QRect FieldSourceRect(const QSize& PictureSize, int Column, int Row)
{
  const double w = PictureSize.width() / 180.0 * 10;
  const double h = PictureSize.height() / 180.0 * 10;
  const int left = int(std::lround(w * (Column - 1)));
  const int top = int(std::lround(h * (Row - 1)));
  return QRect(QPoint(left, top), QPoint(int(std::lround(w * Column)) - 1, int(std::lround(h * Row)) - 1));
}

QVector<int> WWLocGridLines(int Start, int Size, int Cells)
{
  // Each inner line at the first pixel whose next pixel passes the running
  // sum of (Size + 1) / Cells.
  QVector<int> lines = {Start};
  const double step = (Size + 1.0) / Cells;
  for (int i = 1; i < Cells; ++i) {
    lines << Start + int(std::ceil(i * step)) - 1;
  }
  lines << Start + Size - 1;
  return lines;
}

int WWLocCellAt(const QVector<int>& Lines, int Position)
{
  for (int i = 1; i < Lines.size(); ++i) {
    if (Lines[i - 1] <= Position && Position < Lines[i]) {
      return i;
    }
  }
  return 0;
}

QString WWLocCellLabel(const QString& Field, int Column, int Row)
{
  if (Field.isEmpty()) {
    return QString(QChar('A' + Column - 1)) + QChar('R' - (Row - 1));
  }
  return Field + QChar('0' + Column - 1) + QChar('9' - (Row - 1));
}

bool MoveWWLocField(QString& Field, int Key)
{
  if (Field.size() != 2) {
    return false;
  }
  int column = Field[0].unicode() - 'A';
  int row = Field[1].unicode() - 'A';
  switch (Key) {
    case Qt::Key_Left:
      --column;
      break;
    case Qt::Key_Right:
      ++column;
      break;
    case Qt::Key_Up:
      ++row;  // north
      break;
    case Qt::Key_Down:
      --row;
      break;
    default:
      return false;
  }
  if (column < 0 || column > 17 || row < 0 || row > 17) {
    return false;
  }
  Field = QString(QChar('A' + column)) + QChar('A' + row);
  return true;
}
