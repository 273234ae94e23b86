#pragma once
// A spot machine test with the real ClusterRelay: our own copy of the
// program in the test's program folder (so it finds the test's country
// files there and names its channel after that path), the main settings
// naming the band-plan log, and the main program's spot-server link.

#include "Utils/RunUtils.h"
#include "tests/spots/SpotIntakeTest.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "ui/SpotServerLink.h"

inline QString ProgramFolderWithClusterRelay()
{
  const QString folder = TestProgramFolder() + u'/';
  const QString copy = SpotServerExecutable(folder);
  if (!QFile::exists(copy)) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZELQO_CLUSTER_RELAY), copy));
  }
  return folder;
}

class TClusterRelayMachineTest : public TSpotMachineTest {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    LoadTestCountryTables();
    FMainIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QStringLiteral("spots.qzd2"));
    ASSERT_TRUE(FMainIni->SaveAnyWay());
    MyData.SetCallsign(QStringLiteral("DL1XYZ"));
    FLink = std::make_unique<TSpotServerLink>(ProgramFolderWithClusterRelay());
  }

  void TearDown() override
  {
    FLink.reset();
    MyData.SetCallsign(QString());
    TSpotMachineTest::TearDown();
  }

  // ClusterRelay started with the cluster on Port as the one server of
  // telnet connection Connection, the machine made and its connection in
  // use; the intake is not started yet.
  void StartRelayWithCluster(quint16 Port, int Connection)
  {
    WriteTelnetServers(Data, Connection, {{QStringLiteral("127.0.0.1"), Port, true}});
    FLink->LoadSpotServer(Data);
    ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FLink->Channel()->RemoteHandle() != 0; }));
    MakeMachine(FLink->SpotServerPath());
    QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, FMachine.get(),
                     [this](const QString& Command) { FLink->SendCommandToSpotServer(Command); });
    const std::unique_ptr<TQZIniFile> setup = FMachine->CreateMachineSetupFile();
    setup->WriteBool(QStringLiteral("SpotMachineForm"), TelnetSettingKey(Connection, "Use"), true);
    ASSERT_TRUE(setup->SaveAnyWay());
    FLink->SendCommandToSpotServer(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
    FMachine->InitSpotsData();
  }

  bool RelayRunning() const { return IsProgramRunning(FLink->SpotServerPath(), true); }

  std::unique_ptr<TSpotServerLink> FLink;
};
