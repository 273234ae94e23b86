#pragma once
// `TStateCountyStatisticForm`, "State and county statistic": pick an entity,
// one of its states and one of its counties, and see whether they are still
// needed on the active radio's band. The log is read on the window's query
// thread; the labels keep their text until the answer comes. Stays on top;
// main thread.

#include "contest/LogQueryRunner.h"
#include "contest/StateCountyStatistic.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QTableWidget;
class TWkdCfmPeer;

class TStateCountyStatisticForm : public QWidget {
public:
  explicit TStateCountyStatisticForm(TWkdCfmPeer& Peer, QWidget* Owner = nullptr);

  // Shows the entity, state and county of the QSO entry's call.
  void ShowStatistic();
  // Starts recomputing both labels.
  void RecalcStatistic();
  // The labels of the last RecalcStatistic are still being computed.
  bool Computing() const { return FRunner.Busy(); }
  QListWidget* CountryListBox() const { return FCountryListBox; }
  QTableWidget* StateGrid() const { return FStateGrid; }
  QTableWidget* CountyGrid() const { return FCountyGrid; }
  QLabel* StateLabel() const { return FStateLabel; }
  QLabel* CountyLabel() const { return FCountyLabel; }

private:
  TWkdCfmPeer& FPeer;
  void CountryChanged();
  void StateChanged();
  QString MainPref() const;
  QString Code(QTableWidget* Grid) const;
  void ShowLabels(const TAreaLabel& State, const TAreaLabel& County);

  QListWidget* FCountryListBox;
  QTableWidget* FStateGrid;
  QTableWidget* FCountyGrid;
  QLabel* FStateLabel;
  QLabel* FCountyLabel;
  TLogQueryRunner FRunner;
};

void RegisterStateCountyStatisticForm(TWkdCfmPeer& Peer);
TStateCountyStatisticForm* StateCountyStatisticForm();
