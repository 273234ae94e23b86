// The cluster window at the end of the real spot chain: the cluster fake on a
// loopback port, ClusterRelay started by the spot-server link, the intake
// into the stores; the spot shows in the general table, a click on it goes
// to the QSO entry's insertion, and a command typed on the telnet page
// reaches the cluster through ClusterRelay.

#include "spots/SpotGrids.h"
#include "spots/gui/ClusterForm.h"
#include "spots/gui/SpotGridsGui.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/ui/ClusterRelayFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class ClusterWindowRun : public TClusterRelayMachineTest {
protected:
  void SetUp() override { TClusterRelayMachineTest::SetUp(); }

  void TearDown() override
  {
    FForm.reset();
    TClusterRelayMachineTest::TearDown();
  }

  std::unique_ptr<TClusterForm> FForm;
  // What was inserted: the call, the frequency and "tune" when it tunes.
  QStringList Inserted() const
  {
    QStringList inserted;
    for (const TRecordingSpotGridPeer::TInsert& insert : FPeer.Inserts) {
      inserted << QStringLiteral("%1 %2 %3").arg(insert.Call).arg(insert.FreqHz).arg(insert.ChangeFreq ? "tune" : "");
    }
    return inserted;
  }
  TRecordingSpotGridPeer FPeer;
};

TEST_F(ClusterWindowRun, ClusterSpotShowsClicksAndTypedCommandsReachTheCluster)
{
  TClusterFakePeer cluster;
  StartRelayWithCluster(cluster.Port, 1);
  ASSERT_FALSE(HasFatalFailure());
  StartIntake();
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());

  TClusterFormContext context;
  context.Machine = FMachine.get();
  context.MainIni = FMainIni.get();
  FForm = std::make_unique<TClusterForm>(context);
  FForm->show();
  cluster.Command("SEND " + QByteArray("DX de G4ABC:     14025.0  VP8LP  cq").leftJustified(65, ' ') + "1758Z\\r\\n");
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] {
    FForm->RefreshSpotTable(true);
    return FForm->ClusterTable->rowCount() == 1;
  }));
  EXPECT_EQ(FForm->ClusterTable->FieldValue(0, QStringLiteral("DXCall")).toString(), QStringLiteral("VP8LP"));

  QTableView* grid = FForm->ClusterGrid;
  const QPoint at = grid->visualRect(FForm->ClusterTable->index(0, 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &press);
  EXPECT_EQ(Inserted(), QStringList{QStringLiteral("VP8LP 14025000 tune")});

  FForm->PageControl->setCurrentIndex(2);
  QLineEdit* command = FForm->CommandEdits[0];
  command->setText(QStringLiteral("SH/DX 5"));
  emit command->returnPressed();
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE SH/DX 5")).isNull());

  FMachine->CloseConnect();
  FLink->DeinitSpotServer();
  EXPECT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return !RelayRunning(); }));
}

}  // namespace
