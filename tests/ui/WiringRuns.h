#pragma once
// Zelqo3 runs with one area's wiring registered as its main does: the spot
// machine with ClusterRelay beside the program (TSpotWiringRun), and the
// decoder links behind the decoder menu, the WSJT-X link listening on a free
// port (TDecoderLinkRun). Each forgets the hooks it set.

#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "app/DigitalRegistration.h"
#include "app/SpotHooks.h"
#include "digital/DigitalTerminal.h"
#include "logstore/LogMaintenance.h"
#include "spots/ClusterParsing.h"
#include "station/CWModes.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "tests/support/RigctldPeer.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/ExtProgChoice.h"
#include "ui/gui/ExtProgMenu.h"

#include <QFile>

// Registers the spot machine as Zelqo3's main does, with ClusterRelay beside
// the program and LogBase the data folder's log database; gives the relay's
// path. The main form makes the spot machine when it is handed links to it
// (TProgramSpotMachineLinks).
inline QString RegisterSpotMachine(const QString& DataFolder, const QString& LogBase)
{
  const QString copy = TestProgramFolder() + QStringLiteral("/ClusterRelay");
  if (!QFile::exists(copy)) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZELQO_CLUSTER_RELAY), copy));
  }
  WriteMainSetting(DataFolder, QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), LogBase);
  RegisterSpotHooks();
  return copy;
}

// Forgets what RegisterContestWindow set.
inline void ForgetContestWindow()
{
  SetContestQuestions(nullptr);
  SetSpotContestModesHook(nullptr);
}

class TSpotWiringRun : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    FRelay = RegisterSpotMachine(FData, LogBase);
    FSteps.RealSpotServer = true;
    FProgramLinks.SpotMachine = &FSpotMachineLinks;
  }
  QString FRelay;
  TProgramSpotMachineLinks FSpotMachineLinks;
};

class TDecoderLinkRun : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    FPort = FreeUdpPort();
    WriteMainSetting(FData, "WSJT", "Port", QString::number(FPort));
  }
  // Registers the decoder wiring and starts the program.
  void StartWithLinks()
  {
    FDigitalLinks = std::make_unique<TProgramDigitalLinks>();
    Start();
  }
  void TearDown() override
  {
    FreeLinkKeepingChoice();
    TProgramRun::TearDown();
    FDigitalLinks.reset();
  }

  quint16 FPort = 0;
  std::unique_ptr<TProgramDigitalLinks> FDigitalLinks;
};
