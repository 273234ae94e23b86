#pragma once
// The band/mode statistic window ("Band/Mode Statistic"): QSOs of the open
// log per band (rows, by frequency) and per mode or DXCC mode group, with
// totals. Main thread.

#include "contest/BandModeStatistic.h"
#include "contest/gui/LogStatisticWindow.h"

#include <QWidget>

class QAction;
class QTableWidget;

class TBandModeStatisticForm : public QWidget {
public:
  explicit TBandModeStatisticForm(TLogStatisticPeer& Peer, QWidget* Owner = nullptr);
  ~TBandModeStatisticForm() override;

  void ShowStatistic();
  const TBandModeStatistic& Statistic() const { return FStatistic; }
  QAction* MenuAction(const QString& Name) const;

protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  QAction* AddCheckItem(const QString& Name, const QString& Caption);
  QString ChoiceSection() const;
  TStatisticCellFormat CellFormat() const;
  void FillGrid();
  void FitColumns();

  TLogStatisticPeer& FPeer;
  TDatePeriod FDatePeriod;
  TBandModeStatistic FStatistic;
  QTableWidget* FGrid;
  QMenu* FMenu;
};

void RegisterBandModeStatisticForm(TLogStatisticPeer& Peer);
