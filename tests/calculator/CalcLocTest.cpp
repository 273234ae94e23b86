#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "calculator/CalcLoc.h"
#include "calculator/gui/LocLatLonForm.h"
#include "refdata/GPS.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/FlagImages.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

namespace {

struct TPair {
  double Lat1, Lon1, Lat2, Lon2;
};

// Pairs over short and long ways, across the date line and the poles.
const std::vector<TPair> Pairs = {
    {55.75, 37.62, 40.71, -74.01}, {-33.87, 151.21, 51.51, -0.13}, {0.0, 0.0, 0.5, 0.5},
    {89.9, 10.0, -89.9, 170.0},    {10.0, 179.5, -10.0, -179.5},   {48.1, 11.6, 48.2, 11.7},
    {-45.0, 170.0, 44.0, -5.0},    {35.0, -120.0, -20.0, 60.0},    {0.0, -80.0, 0.0, 95.0},
};

// The calculator turns degrees into radians by the rounded factor 0.017453;
// GeodSolve gets the degrees that stand for the same radians.
double SameRadians(double Degrees)
{
  return Degrees * cDegToRad * 180 / M_PI;
}

// GeodSolve's distances in km of Pairs on the ellipsoid Ellipsoid (empty:
// WGS84).
std::vector<double> GeodSolveKm(const QStringList& Ellipsoid)
{
  QProcess solve;
  solve.start(QStringLiteral("GeodSolve"),
              QStringList{QStringLiteral("-i"), QStringLiteral("-p"), QStringLiteral("6")} + Ellipsoid);
  EXPECT_TRUE(solve.waitForStarted()) << "GeodSolve (Debian geographiclib-tools) is missing";
  for (const TPair& p : Pairs) {
    solve.write(QStringLiteral("%1 %2 %3 %4\n")
                    .arg(SameRadians(p.Lat1), 0, 'g', 17)
                    .arg(SameRadians(p.Lon1), 0, 'g', 17)
                    .arg(SameRadians(p.Lat2), 0, 'g', 17)
                    .arg(SameRadians(p.Lon2), 0, 'g', 17)
                    .toLatin1());
  }
  solve.closeWriteChannel();
  EXPECT_TRUE(solve.waitForFinished());
  std::vector<double> km;
  for (const QByteArray& line : solve.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() == 3) {
      km.push_back(fields[2].toDouble() / 1000);
    }
  }
  EXPECT_EQ(km.size(), Pairs.size());
  return km;
}

}  // namespace

TEST(CalcLoc, VincentyMatchesGeodSolveOnTheKrasovskyEllipsoidWithinAMillimetre)
{
  const std::vector<double> expected =
      GeodSolveKm({QStringLiteral("-e"), QStringLiteral("6378245"), QStringLiteral("1/298.3")});
  ASSERT_EQ(expected.size(), Pairs.size());
  for (size_t i = 0; i < Pairs.size(); ++i) {
    const TPair& p = Pairs[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(VincentyDistance(p.Lat1, p.Lon1, p.Lat2, p.Lon2), expected[i], 1e-6);
  }
}

TEST(CalcLoc, EllipsoidDistanceIsWithinOnePercentOfGeodSolveOnWGS84)
{
  const std::vector<double> expected = GeodSolveKm({});
  ASSERT_EQ(expected.size(), Pairs.size());
  for (size_t i = 0; i < Pairs.size(); ++i) {
    const TPair& p = Pairs[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(EllipsoidDistance(p.Lat1, p.Lon1, p.Lat2, p.Lon2), expected[i], expected[i] * 0.01);
  }
}

// Nearly antipodal points where the iteration never settles: the answer
// comes back, the spherical distance.
TEST(CalcLoc, VincentyReturnsForPointsWhereItsIterationNeverSettles)
{
  const double km = VincentyDistance(-45, 170, 45, -10);
  EXPECT_DOUBLE_EQ(km, GetDistance(-45, 170, 45, -10));
  EXPECT_GT(km, 19000);
}

TEST(CalcLoc, IdenticalPointsGiveZeroInEveryEarthForm)
{
  for (TEarthForm form : {efSphere, efEllips, efVincenty}) {
    EXPECT_EQ(DistanceByEarthForm(form, 51.5, -0.1, 51.5, -0.1), 0) << form;
  }
}

TEST(CalcLoc, FloatToTextTrimmed)
{
  const struct {
    int Decimals;
    double Value;
    const char* Text;
  } cases[] = {
      {1, 1234.50, "1234.5"},
      {1, 1234.04, "1234"},
      {0, 2.5, "2"},  // half to even
      {0, 3.5, "4"},
      {2, 0.0, "0"},
      {0, -0.4, "0"},  // no "-0"
      {2, -12.345678, "-12.35"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToTextTrimmed(c.Decimals, c.Value), QLatin1String(c.Text)) << c.Value;
  }
}

TEST(CalcLoc, PositionTextCarriesARoundedMinute)
{
  EXPECT_EQ(PositionText(53.65), QStringLiteral("53 ° 39 ' 0 \""));
  EXPECT_EQ(PositionText(-0.0229167), QStringLiteral("-0 ° 1 ' 22.5 \""));
}

class CalculatorWindow : public testing::Test {
protected:
  void SetUp() override { TestMessages().Clear(); }

  QTemporaryDir FData;
};

TEST_F(CalculatorWindow, ShowsJJ00AAAndACallsCountryAndKeepsAzimuthsOverEarthForms)
{
  TLocLatLonForm form(TestProgramFolder(), FData.path());
  form.show();
  EXPECT_TRUE(TestMessages().AllText().isEmpty()) << TestMessages().AllText().toStdString();
  // JJ00AA's centre: 0.0229167 N, 0.0458333 E.
  EXPECT_EQ(form.LatLabel->text(), QStringLiteral("0 ° 1 ' 22 \""));
  EXPECT_EQ(form.LonLabel->text(), QStringLiteral("0 ° 2 ' 45 \""));
  EXPECT_NEAR(form.LatHome(), 0.0229167, 1e-6);
  EXPECT_NEAR(form.LonHome(), 0.0458333, 1e-6);
  form.LocEd->setText(QStringLiteral("ZZ99"));
  EXPECT_EQ(form.LatLabel->text(), QStringLiteral("?"));

  form.LatGrEd->setText(QStringLiteral("55"));
  form.LonGrEd->setText(QStringLiteral("37"));
  EXPECT_EQ(form.LocLabel->text(), QStringLiteral("KO85MA"));
  form.LonGrEd->setText(QStringLiteral("181"));
  EXPECT_EQ(form.LocLabel->text(), QStringLiteral("Wrong coordinate!"));

  form.CallEdit->setText(QStringLiteral("DL1ABC"));
  EXPECT_EQ(form.MainPrefL->text(), QStringLiteral("DL"));
  EXPECT_FALSE(form.FlagImage->pixmap().isNull());
  form.CallEdit->setText(QStringLiteral("Q"));
  EXPECT_EQ(form.MainPrefL->text(), QStringLiteral("?"));

  form.FLocEd->setText(QStringLiteral("KO85"));
  form.SLocEd->setText(QStringLiteral("FN20"));
  const QString sphere = form.DistLabel2->text();
  const QString azimuths = form.AzimuthToLabel2->text() + form.AzimuthFromLabel2->text();
  for (QRadioButton* button : {form.EllipsButton, form.VincentyButton}) {
    button->setChecked(true);
    EXPECT_NE(form.DistLabel2->text(), sphere);
    EXPECT_EQ(form.AzimuthToLabel2->text() + form.AzimuthFromLabel2->text(), azimuths);
  }
  form.SLocEd->setText(QStringLiteral("FN2"));
  EXPECT_EQ(form.DistLabel2->text(), QStringLiteral("Error!"));
}

TEST_F(CalculatorWindow, AValidOwnLocatorIsKeptInTheSettingsAndAnInvalidOneIsRefused)
{
  {
    TLocLatLonForm form(TestProgramFolder(), FData.path());
    form.MyLocEdit->setText(QStringLiteral("ko85ub"));
    EXPECT_TRUE(form.MyLocatorLabel->text().isEmpty());
    form.MyLocEdit->setText(QStringLiteral("KO8"));
    EXPECT_EQ(form.MyLocatorLabel->text(), QStringLiteral("Error!"));
    EXPECT_EQ(form.MyLocator(), QStringLiteral("KO85UB"));
  }
  const TQZIniFile ini(FData.filePath(QStringLiteral("INI/Calculator.ini")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MainSetup"), QStringLiteral("MyLocator"), QString()),
            QStringLiteral("KO85UB"));
}

// A receiver's sentences on a serial line: the fix becomes the own locator
// and is kept in the settings.
TEST_F(CalculatorWindow, AGPSFixOnASerialLineSetsTheOwnLocator)
{
  TPtyPair pair;
  ASSERT_TRUE(pair.Ready());
  TQZIniFile gps(FData.filePath(QStringLiteral("INI/GPS.ini")));
  gps.WriteString(QStringLiteral("GPSSettingForm"), QStringLiteral("PortComboBox_Text"), pair.EndA());
  gps.SaveAnyWay();
  AppState = asRunning;
  {
    TLocLatLonForm form(TestProgramFolder(), FData.path());
    form.ConnectGPS();
    ASSERT_NE(form.GPS(), nullptr);
    QFile far(pair.EndB());
    ASSERT_TRUE(far.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    far.write(
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    EXPECT_TRUE(WaitForCondition(5000, [&form] { return form.MyLocator() == QLatin1String("JN58SC"); }))
        << form.MyLocator().toStdString();
    EXPECT_EQ(form.MyLocEdit->text(), QStringLiteral("JN58SC"));
    EXPECT_THAT(form.StatusPanels[1]->text().toStdString(), testing::StartsWith("Lat: "));
    form.DisconnectGPS();
    EXPECT_EQ(form.GPS(), nullptr);
  }
  AppState = asCreated;
  const TQZIniFile ini(FData.filePath(QStringLiteral("INI/Calculator.ini")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MainSetup"), QStringLiteral("MyLocator"), QString()),
            QStringLiteral("JN58SC"));
}

// A country of the user file whose flag number lies beyond the flag file
// shows flag 1.
TEST_F(CalculatorWindow, AFlagNumberOutOfRangeShowsFlagOne)
{
  const QString userFile = TestProgramFolder() + QStringLiteral("/CountryData/country_user.dat");
  QFile user(userFile);
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write("Testland:  1:  2:  EU:  1.00:  2.00:  0.0:  T9X:  9999:  999:  :  :\r\n    T9X;\r\n");
  user.close();
  TFlagImages flags;
  ASSERT_TRUE(flags.LoadFromFile(TestProgramFolder() + QStringLiteral("/flags.dll")));
  {
    TLocLatLonForm form(TestProgramFolder(), FData.path());
    form.CallEdit->setText(QStringLiteral("T9X1AB"));
    EXPECT_EQ(form.MainPrefL->text(), QStringLiteral("T9X"));
    const QImage shown = form.FlagImage->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, flags.Image(1).convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(shown, flags.Image(2).convertToFormat(QImage::Format_ARGB32));
  }
  QFile::remove(userFile);
}
