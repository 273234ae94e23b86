// The login script of a telnet connection end to end: the script window
// writes the answer in protected form and tells ClusterRelay, which answers
// the cluster fake's prompt with the answer in the clear.

#include "Utils/NeighbourServices.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/gui/ScriptTableForm.h"
#include "spots/gui/TableEditGrid.h"
#include "tests/ui/ClusterRelayFixture.h"

#include <gtest/gtest.h>

namespace {

class ClusterScriptLoginTest : public TClusterRelayMachineTest {
protected:
  void TearDown() override
  {
    ClearNeighbourServices();
    TClusterRelayMachineTest::TearDown();
  }
};

TEST_F(ClusterScriptLoginTest, ScriptWindowsAnswerLogsInThroughClusterRelay)
{
  // ClusterRelay reads a connection's scripts as it connects.
  QStringList commands;
  {
    TScriptTableForm form;
    QObject::connect(&form, &TScriptTableForm::SpotServerCommand, &form,
                     [&commands](const QString& Command) { commands << Command; });
    form.ConnectType = 2;
    form.show();
    form.EditGrid()->InsertLine();
    form.Table().Edit();
    form.Table().FieldByName(QStringLiteral("LoginPrompt"))->SetAsString(QStringLiteral("Password:"));
    form.Table().FieldByName(QStringLiteral("LoginPromptAnswer"))->SetAsString(QStringLiteral("s3cret word"));
    form.accept();
  }
  EXPECT_EQ(commands, QStringList{QStringLiteral("INITSCRIPT=2")});
  QFile file(TelnetScriptsTableFile(Data, 2));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("s3cret"));

  TClusterFakePeer cluster;
  ASSERT_NO_FATAL_FAILURE(StartRelayWithCluster(cluster.Port, 2));
  StartIntake();
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());
  cluster.Command("SEND Password:");
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE s3cret word")).isNull());

  FMachine->CloseConnect();
  FLink->DeinitSpotServer();
  EXPECT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return !RelayRunning(); }));
}

}  // namespace
