// Zelqo3 with a band map opened from the window menu and radio 1 on a real
// rigctld (the dummy rig): the map follows the radio's frequency, a click
// on its scale tunes the radio there, and a cluster's spot reaches it.

#include "app/BandMapHooks.h"
#include "app/SpotHooks.h"
#include "controls/gui/PanelQZ.h"
#include "logstore/LogMaintenance.h"
#include "spots/SpotMachine.h"
#include "spots/gui/BandMapForm.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "tests/ui/RigctldProgramRun.h"
#include "ui/gui/SetupForm.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSpinBox>

#include <algorithm>

namespace {

class BandMapWiring : public TRigctldProgramRun {
protected:
  void SetUp() override
  {
    TRigctldProgramRun::SetUp();
    RegisterBandMapHooks();
    TQZIniFile radio(FData + QStringLiteral("/INI/zelqo_view.ini"));
    radio.WriteInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), ctHamlib);
    ASSERT_TRUE(radio.SaveIfChanged());
  }

  // The band map opened from the window menu, on radio 1 tuned by rigctld
  // to 14030 kHz; null (with the failure) when it does not get there.
  TBandMapForm* OpenMapOn14030()
  {
    Start();
    EXPECT_TRUE(WaitForCondition(5000, [] { return Trx()->Active()->CATLink() == clkUp; }));
    FForm->WindowMenuClick(QStringLiteral("BandmapMenu"));
    auto* map = dynamic_cast<TBandMapForm*>(FForm->FormVariable(QStringLiteral("BandMap")).data());
    if (map == nullptr) {
      ADD_FAILURE() << "no band map";
      return nullptr;
    }
    FRigctld.Rigctl({QStringLiteral("F"), QStringLiteral("14030000")});
    EXPECT_TRUE(WaitForCondition(5000, [map] { return map->Caption() == QStringLiteral("Radio1 = 14030.0"); }))
        << map->Caption().toStdString();
    return map;
  }

  // A left click on the map's panel at At; the frequency of that point, which
  // rigctld is expected to reach.
  quint64 ClickAndExpectTuned(TBandMapForm& Map, const QPoint& At)
  {
    const quint64 expected = Map.Span().PosToFreq(quint32(At.y()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(At), Map.BandMapFormPanel->mapToGlobal(QPointF(At)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Map.BandMapFormPanel, &press);
    EXPECT_TRUE(WaitForCondition(5000, [this, expected] {
      return FRigctld.Rigctl({QStringLiteral("f")}).value(0) == QString::number(expected);
    })) << expected;
    return expected;
  }
};

TEST_F(BandMapWiring, TheMapFollowsRigctldAndAScaleClickTunesIt)
{
  TBandMapForm* map = OpenMapOn14030();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->objectName(), QStringLiteral("BandMapForm"));
  EXPECT_EQ(map->Span().FreqToPos(14030000), map->Bitmap().height() / 2);

  const quint64 expected = ClickAndExpectTuned(*map, QPoint(10, 50));
  // The map follows the radio to the new frequency.
  EXPECT_TRUE(WaitForCondition(5000, [map, expected] { return map->Caption() == BandMapCaption(1, expected); }))
      << map->Caption().toStdString();
}

// The settings dialog's position-line division acts at once on the open map:
// a click right of the default scale column is on the wider scale and tunes.
TEST_F(BandMapWiring, ThePositionLineDivisionActsAtOnce)
{
  TBandMapForm* map = OpenMapOn14030();
  ASSERT_NE(map, nullptr);
  map->resize(300, map->height());
  QApplication::processEvents();
  TQZIniFile main(FData + QStringLiteral("/INI/zelqo.ini"));
  main.SaveWhenExit = false;
  TQZIniFile view(FData + QStringLiteral("/INI/zelqo_view.ini"));
  view.SaveWhenExit = false;
  TSetupContext context;
  context.MainIni = &main;
  context.ViewIni = &view;
  context.DataFolder = FData + u'/';
  context.ProgramFolder = TestProgramFolder() + u'/';
  TSetupForm settings(context);
  auto* division = settings.findChild<QSpinBox*>(QStringLiteral("PositionLineDivisionSpinEdit"));
  ASSERT_NE(division, nullptr);
  division->setValue(100);

  ClickAndExpectTuned(*map, QPoint(105, 50));
}

}  // namespace

namespace {

// A spot of a live cluster line as it travels through the program's own
// connections: the cluster fake sends it to ClusterRelay, which Zelqo3
// started and logged in, the intake stores it, and the spot machine's refresh
// signal redraws the band map that follows radio 1.
class ClusterLineToBandMap : public BandMapWiring {
protected:
  void SetUp() override
  {
    BandMapWiring::SetUp();
    const QString relay = TestProgramFolder() + QStringLiteral("/ClusterRelay");
    if (!QFile::exists(relay)) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZELQO_CLUSTER_RELAY), relay));
    }
    WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), LogBase);
    WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("Call"), QStringLiteral("DL1XYZ"));
    WriteTelnetServers(FData + u'/', 1, {{QStringLiteral("127.0.0.1"), FCluster.Port, true}});
    TQZIniFile machine(FData + QStringLiteral("/INI/SpotServer/SpotMachine.ini"));
    machine.WriteBool(SpotMachineSection, TelnetSettingKey(1, "Use"), true);
    ASSERT_TRUE(machine.SaveAnyWay());
    RegisterSpotHooks();
    FSteps.RealSpotServer = true;
    FProgramLinks.SpotMachine = &FSpotMachineLinks;
  }

  static bool Shows(const TBandMapBaseForm& Map, const QString& Call)
  {
    for (const std::vector<TCall>* calls : {&Map.Calls().Before, &Map.Calls().After}) {
      if (std::any_of(calls->begin(), calls->end(), [&Call](const TCall& C) { return C.Callsign == Call; })) {
        return true;
      }
    }
    return false;
  }

  TClusterFakePeer FCluster;
  TProgramSpotMachineLinks FSpotMachineLinks;
};

TEST_F(ClusterLineToBandMap, TheSpotIsDrawnOnTheMapOfTheRadio)
{
  Start();
  ASSERT_TRUE(WaitForCondition(5000, [] { return Trx()->Active()->CATLink() == clkUp; }));
  FRigctld.Rigctl({QStringLiteral("F"), QStringLiteral("14030000")});
  FForm->WindowMenuClick(QStringLiteral("BandmapMenu"));
  auto* map = dynamic_cast<TBandMapForm*>(FForm->FormVariable(QStringLiteral("BandMap")).data());
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(WaitForCondition(5000, [map] { return map->Caption() == QStringLiteral("Radio1 = 14030.0"); }));
  // The program's timers run while the fake is watched.
  ASSERT_TRUE(WaitForCondition(20000, [this] { return !FCluster.WaitFor(QStringLiteral("CONNECTED"), 10).isNull(); }))
      << "ClusterRelay never connected";

  FCluster.Command("SEND " + QByteArray("DX de G4ABC:     14025.0  VP8LP  cq").leftJustified(65, ' ') + "1758Z\\r\\n");
  EXPECT_TRUE(WaitForCondition(20000, [map] { return Shows(*map, QStringLiteral("VP8LP")); }));
}

}  // namespace
