#pragma once
// The open log as a test names it: its base and table names, and the logs
// that are no longer tables of the base.

#include "Utils/NeighbourServices.h"

class TFakeLogStoreServices : public TLogStoreServices {
public:
  QString OpenBaseName() const override { return FBaseName; }
  QString OpenLogName() const override { return FLogName; }
  void RemoveMissingLogs(QStringList& Logs) const override
  {
    for (const QString& gone : FGoneLogs) {
      Logs.removeAll(gone);
    }
  }

  QString FBaseName;
  QString FLogName;
  QStringList FGoneLogs;
};
