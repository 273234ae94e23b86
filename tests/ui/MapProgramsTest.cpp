// DX Atlas, BandMaster and HamCAP: on this system each start says that the
// program is not available and every later call does nothing; with a fake
// HamCAP the log's calls reach it as the main form makes them.

#include "ui/MapPrograms.h"

#include "tests/support/RecordingMessageSink.h"
#include "ui/StartupReport.h"

#include <gtest/gtest.h>

namespace {

TEST(MapPrograms, EachProgramSaysItIsNotAvailableAndNothingFails)
{
  QStringList reports;
  SetStepObserver([&reports](const QString& Text) { reports << Text; });
  TMapPrograms maps;
  maps.DXAtlas_Start();
  maps.BandMaster_Start();
  maps.HamCAP_Start(87, 100, QStringLiteral("20M"));
  const QString shown = TestMessages().AllText();
  for (const char* text : {"DXAtlas not found!", "DX Atlas is not available on this system.", "BandMaster not found!",
                           "BandMaster is not available on this system.", "HamCAP not found!",
                           "HamCAP is not available on this system."}) {
    EXPECT_TRUE(shown.contains(QLatin1String(text))) << text;
  }
  EXPECT_FALSE(maps.DXAtlasConnected());
  EXPECT_FALSE(maps.HamCAPConnected());
  TestMessages().Clear();
  maps.DXAtlasShow(QStringLiteral("JA1XX"), 35.5, 139.5, 52, 13, QStringLiteral("DL1XYZ"));
  maps.HamCAP_ChangeCall(QStringLiteral("JA1XX"), 35.5, 139.5, 52, 13);
  maps.HamCAP_ChangeBand(QStringLiteral("40M"));
  maps.HamCAP_SetSSN(50);
  maps.DXAtlas_Stop();
  maps.HamCAP_Stop();
  EXPECT_EQ(TestMessages().Count(), 0u);
  // BandMaster's list exists while it is used, even without a connection.
  maps.BandMaster_Stop();
  SetStepObserver({});
  EXPECT_EQ(reports, QStringList({"Stop BandMaster"}));
}

class TFakeHamCap : public THamCapApp {
public:
  explicit TFakeHamCap(QStringList& Calls) : FCalls(Calls) {}
  bool Connect(QString&) override { return true; }
  void Disconnect() override { FCalls << "disconnect"; }
  void SetView(const THamCapView& View) override { FCalls << QStringLiteral("page %1").arg(View.Page); }
  void SetPosition(int, int) override {}
  bool Position(int&, int&) override { return false; }
  void SetSsn(int Value) override { FCalls << QStringLiteral("ssn %1").arg(Value); }
  void SetTxPower(int Value) override { FCalls << QStringLiteral("power %1").arg(Value); }
  void SetBand(int Band) override { FCalls << QStringLiteral("band %1").arg(Band); }
  void SetPath(double, double, double DxLat, double DxLon) override
  {
    FCalls << QStringLiteral("path %1 %2").arg(DxLat).arg(DxLon);
  }
  void Predict(bool Chart) override { FCalls << (Chart ? "chart" : "area"); }

private:
  QStringList& FCalls;
};

TEST(MapPrograms, HamCAPGetsItsBandSunspotsAndPathButNoEmptyCall)
{
  QStringList calls;
  const auto saved = AutomationFactories().HamCap;
  AutomationFactories().HamCap = [&calls] { return std::make_unique<TFakeHamCap>(calls); };
  {
    TMapPrograms maps;
    maps.HamCAP_Start(-1, 0, QStringLiteral("160M"));
    EXPECT_EQ(calls, QStringList({"page 2", "band -1", "area"}));
    calls.clear();
    maps.HamCAP_ChangeCall(QString(), 35.5, 139.5, 52, 13);
    EXPECT_TRUE(calls.isEmpty());
    maps.HamCAP_ChangeBand(QStringLiteral("20m"));
    maps.HamCAP_ChangeCall(QStringLiteral("JA1XX"), 35.5, 139.5, 52, 13);
    EXPECT_EQ(calls, QStringList({"band 3", "area", "path 35.5 139.5", "area"}));
  }
  AutomationFactories().HamCap = saved;
  EXPECT_EQ(calls.last(), QStringLiteral("disconnect"));
}

}  // namespace
