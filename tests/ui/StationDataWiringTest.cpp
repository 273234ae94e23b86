// The own station is loaded when the program opens its log: from the main
// settings, or from a station profile with its locator, through the
// reference-data look-ups the composition root registers.

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "app/StationDataWiring.h"
#include "logstore/DataBaseModule.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

namespace {

class StationDataWiringTest : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    FSaved = RefDataQuestions();
    MyData = TMyData();
    RegisterStationDataServices();
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    SetRefDataQuestions(FSaved);
    MyData = TMyData();
  }

  const TRefDataQuestions* FSaved = nullptr;
};

TEST_F(StationDataWiringTest, TheMainSettingsStationIsLoadedAtStartWithItsHomePosition)
{
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("Call"), QStringLiteral("DL1ABC"));
  // 52° 30' N, 13° 24' E: Berlin, JO62QM.
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("LatitudeGr"), QStringLiteral("52"));
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("LatitudeMin"), QStringLiteral("30"));
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("LongitudeGr"), QStringLiteral("13"));
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("LongitudeMin"), QStringLiteral("24"));
  Start();
  EXPECT_EQ(MyData.GetCallsign(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(MyData.FOperator, QStringLiteral("DL1ABC"));
  ASSERT_TRUE(MyData.HomeCoordinateKnown());
  EXPECT_NEAR(MyData.HomeCoordinate.Lat, 52.5, 1e-6);
  EXPECT_NEAR(MyData.HomeCoordinate.Lon, 13.4, 1e-6);
  EXPECT_EQ(MyData.GetLocator().left(6).toUpper(), QStringLiteral("JO62QM"));
}

TEST_F(StationDataWiringTest, AProfileLocatorSetsTheHomePositionWithoutAnError)
{
  TestMessages().Clear();
  MyData.SetLocator(QStringLiteral("JO62QM"));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  ASSERT_TRUE(MyData.HomeCoordinateKnown());
  // Near the centre of the subsquare.
  EXPECT_NEAR(MyData.HomeCoordinate.Lat, 52.52, 0.01);
  EXPECT_NEAR(MyData.HomeCoordinate.Lon, 13.375, 0.01);
  MyData.SetLocator(QStringLiteral("JO62Q"));
  EXPECT_EQ(TestMessages().Count(), 1u);
}

// The station's country comes from the country tables and its state and
// county separator from the reference database.
TEST_F(StationDataWiringTest, TheStationsCountySeparatorComesFromTheReferenceDatabase)
{
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("Call"), QStringLiteral("K1ABC"));
  Start();
  const QString folder = FData + QStringLiteral("/reference");
  ASSERT_TRUE(CopyShippedDatabases(folder + QStringLiteral("/DATA/")));
  TDataBaseModule reference(folder);
  SetDataBaseModule(&reference);
  LoadMyData(MyData, QString());
  SetDataBaseModule(nullptr);
  EXPECT_EQ(MyData.FCountry, QStringLiteral("K"));
  EXPECT_EQ(MyData.FCountySeparator, QStringLiteral(","));
}

}  // namespace
