#pragma once
// The worked/confirmed locator map's figures: the worked and confirmed
// Maidenhead fields (world view) or squares of one field (zoomed view) of a
// log, the caption, the fitted picture rectangle, the grid lines and their
// hit test, cell labels and the arrow-key moves of the zoomed field. Values
// are bound; reads on the caller's connection.

#include "contest/statistic/SelectPeriodUnit.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class TSqlConnection;

// What restricts the map; no confirmation kind chosen means paper QSL.
struct TWWLocMapChoice {
  QStringList Bands;  // none: all bands
  QStringList Modes;  // none: all modes
  bool QSL = true;
  bool LoTW = false;
  bool eQSL = false;
  bool Clublog = false;
  TDatePeriod Period;
};

// The sorted distinct fields (Field empty) or squares of Field worked, and
// those confirmed by a chosen kind, from locators of four characters or more.
struct TWWLocCounts {
  QStringList Worked;
  QStringList Confirmed;
  int LogWorkedSquares = 0;  // zoomed view: the whole log's squares
  int LogConfirmedSquares = 0;
};
TWWLocCounts ComputeWWLocMap(TSqlConnection& Log, const QString& LogTable, const TWWLocMapChoice& Choice,
                             const QString& Field);
QString WWLocMapCaption(const QString& Field, const TWWLocCounts& Counts, const QString& PeriodText);

// The picture's rectangle in a panel: the world picture with its aspect ratio
// WtoH, or a zoomed field as 2 : 1; centred.
QRect FitWorldRect(const QSize& Panel, double WtoH);
QRect FitFieldRect(const QSize& Panel);
// The part of a picture of PictureSize that shows field (Column, Row), both
// 1-18, row 1 at the top.
QRect FieldSourceRect(const QSize& PictureSize, int Column, int Row);
// The Cells + 1 line positions across a fitted span from Start of Size pixels.
QVector<int> WWLocGridLines(int Start, int Size, int Cells);
// The cell (1-based) whose lines hold Position, or 0 outside the grid.
int WWLocCellAt(const QVector<int>& Lines, int Position);
// The label of cell (Column, Row), row 1 at the top: a field in the world
// view, a square of Field in the zoomed one.
QString WWLocCellLabel(const QString& Field, int Column, int Row);
// Moves the zoomed Field by an arrow key (Qt::Key_Left...); false when the
// move would leave A-R.
bool MoveWWLocField(QString& Field, int Key);
