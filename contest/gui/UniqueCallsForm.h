#pragma once
// The unique-calls window: every distinct call of the open log within the
// window's period, bands and modes, with a "W" or "C" cell per band; a click
// on a call shows its QSOs in the log grid. Main thread.

#include "contest/UniqueCallsStatistic.h"
#include "contest/gui/LogStatisticWindow.h"

#include <QWidget>

class QTableWidget;

struct TUniqueCallsSources : TLogStatisticSources {
  // Shows Call's QSOs in the log grid's find panel, dated as Filter says.
  std::function<void(const QString& Call, const TFindDateFilter& Filter)> ShowCallQSOs;
};

class TUniqueCallsForm : public QWidget {
public:
  explicit TUniqueCallsForm(const TUniqueCallsSources& Sources, QWidget* Owner = nullptr);

  // Reads the choice and fills the grid.
  void BuildTable();
  const TCrosstab& Table() const { return FTable; }
  // A click in the call column.
  void CallClick(int Row);
  // The mouse over a cell: a band cell's hint in the program's hint window.
  void ShowCellHint(int Row, int Column);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void FillGrid(const QStringList& Modes);

  TUniqueCallsSources FSources;
  TDatePeriod FDatePeriod;
  TCrosstab FTable;
  QTableWidget* FCallsGrid;
};

void RegisterUniqueCallsForm(const std::function<TUniqueCallsSources()>& Sources);
