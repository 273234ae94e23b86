#pragma once
// `TWkdCallsForm`, "Wkd Calls": the calls of a list file against the band
// and mode slots they were worked on in the open log within a date period,
// with the number of calls per slot in the footer row. The log is read on
// the window's query thread; the caption names the list file meanwhile.
// Main thread.

#include "contest/LogQueryRunner.h"
#include "contest/WkdCalls.h"

#include <QWidget>

class QMenu;
class QTableWidget;
class TWkdCfmPeer;

class TWkdCallsForm : public QWidget {
public:
  explicit TWkdCallsForm(TWkdCfmPeer& Peer, QWidget* Owner = nullptr);

  // Builds the table from the stored list file, asking for one when it is
  // missing; false (and the window closes) when none is chosen.
  bool ShowWkdCallsTable();
  // Starts building the table from CallsFile.
  void ShowCallsFile(const QString& CallsFile);
  // The table of the last ShowCallsFile is still being built.
  bool Computing() const { return FRunner.Busy(); }
  const TWkdCallsTable& Table() const { return FTable; }
  QTableWidget* Grid() const { return FGrid; }

protected:
  void contextMenuEvent(QContextMenuEvent* Event) override;
  // Escape closes the window, as its close button does.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  TWkdCfmPeer& FPeer;
  void FillGrid();
  void ShowTable(const TWkdCallsTable& Table);
  bool UseDXCCModes() const;
  QString BandModeSection() const;

  TWkdCallsTable FTable;
  TDatePeriod FDatePeriod;
  QTableWidget* FGrid;
  QMenu* FMenu;
  TLogQueryRunner FRunner;
};

void RegisterWkdCallsForm(TWkdCfmPeer& Peer);
