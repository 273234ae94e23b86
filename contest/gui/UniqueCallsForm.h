#pragma once
// The unique-calls window: every distinct call of the open log within the
// window's period, bands and modes, with a "W" or "C" cell per band; a click
// on a call asks for its QSOs in the log grid, which app/ connects. Main
// thread.

#include "contest/UniqueCallsStatistic.h"
#include "contest/gui/LogStatisticWindow.h"

#include <QWidget>

class QTableWidget;

class TUniqueCallsForm : public QWidget {
  Q_OBJECT
public:
  explicit TUniqueCallsForm(TLogStatisticPeer& Peer, QWidget* Owner = nullptr);

  // Reads the choice and fills the grid.
  void BuildTable();
  const TCrosstab& Table() const { return FTable; }
  // A click in the call column.
  void CallClick(int Row);
  // The mouse over a cell: a band cell's hint in the program's hint window.
  void ShowCellHint(int Row, int Column);

signals:
  // Call's QSOs are to show in the log grid's find panel, dated as Filter
  // says.
  void CallQSOsAsked(const QString& Call, const TFindDateFilter& Filter);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FillGrid(const QStringList& Modes);

  TLogStatisticPeer& FPeer;
  TDatePeriod FDatePeriod;
  TCrosstab FTable;
  QTableWidget* FCallsGrid;
};
