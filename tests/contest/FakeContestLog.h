#pragma once
// The contest's log peer over a module and a QSO save the test owns; each
// may stay null, as before a log is open.

#include "contest/ContestSession.h"

class TFakeContestLog : public TContestLogPeer {
public:
  TLogDataModule* Module() override { return FModule; }
  TQSOSave* Save() override { return FSave; }
  QString SearchLog() override { return FSearchLog; }
  QStringList RecalculateLogs() override { return FRecalculateLogs; }
  TDatePeriod RecalculatePeriod() override { return FRecalculatePeriod; }

  TLogDataModule* FModule = nullptr;
  TQSOSave* FSave = nullptr;
  QString FSearchLog;
  QStringList FRecalculateLogs;
  TDatePeriod FRecalculatePeriod;
};
