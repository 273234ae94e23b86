#pragma once
// A host without a main program for the window tests: no key filter or key
// handling, windows open by themselves, no viewer, no QSO entry, no log.
// Fakes derive from it.

#include "online/CallbookLookup.h"
#include "online/gui/OnlineWindowHost.h"

class TNoOnlineWindowHost : public TOnlineWindowHost {
public:
  void InstallCallKeyFilter(QLineEdit&) override {}
  bool MainFormKeyDown(QObject*, QKeyEvent&) override { return false; }
  bool ShowFormNoFocus(const QString&) override { return false; }
  void ShowRealSize(const QImage&, const QRect&, bool, const QString&) override {}
  bool& RealSizeClosedByOperator() override { return FClosedByOperator; }
  TCallbookEntry& Entry() override { return FNoEntry; }
  const TStatistic* CountryStatistic() override { return nullptr; }
  TLogDataModule* LogModule() override { return nullptr; }

private:
  bool FClosedByOperator = false;
  TNoCallbookEntry FNoEntry;
};
