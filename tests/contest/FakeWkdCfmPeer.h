#pragma once
// The program as the worked/confirmed windows see it: a log file and log
// name, the active call's input and band/mode as the test sets them; the QSO
// list it was asked to show is kept, and the logs dialog is cancelled.

#include "contest/gui/WkdCfmFrame.h"

class TFakeWkdCfmPeer : public TWkdCfmPeer {
public:
  QString LogFile() override { return FLogFile; }
  QString LogName() override { return FLogName; }
  TWkdCfmKeyInput KeyInput() override
  {
    ++FKeyReads;
    return FKeyInput;
  }
  TWkdCfmKeyInput EntryInput() override { return FEntryInput; }
  QString ActiveBand() override { return FActiveBand; }
  QString ActiveMode() override { return FActiveMode; }
  void MainKey(int, Qt::KeyboardModifiers) override {}
  void ShowQSOsForBandMode(const QStringList& Logs, const QString& Statement) override
  {
    FShownLogs = Logs;
    FShownStatement = Statement;
  }
  bool SelectLogs(QWidget*, QStringList&) override { return false; }

  QString FLogFile;
  QString FLogName;
  TWkdCfmKeyInput FKeyInput;
  TWkdCfmKeyInput FEntryInput;
  int FKeyReads = 0;
  QString FActiveBand;
  QString FActiveMode;
  QStringList FShownLogs;
  QString FShownStatement = QStringLiteral("unset");
};
