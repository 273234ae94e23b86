/*
 * Feeds NMEA sentences to the GPS receiver and checks the positions, texts, errors and sounds that
 * come out. The line tests write to one end of a port pair while the receiver reads the other, so
 * they have to wait for a result; the other sentence tests hand text straight to Accepted and
 * check at once. WithChecksum completes hand-written sentence bodies, and TGPSEvents counts the
 * callbacks a receiver makes. AppState is process-wide, so the tests that use a port set it first
 * and put it back when they end.
 */
#include "refdata/GPS.h"

#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "refdata/GPS.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

const QString cRmcExample = QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");

// A sentence with its checksum appended.
QString WithChecksum(const QString& Body)
{
  // The checksum is the XOR of the characters after the "$", which mid(1) skips. It is written as
  // two upper-case hex digits, padded with a zero, because the receiver refuses lower-case ones.
  quint8 sum = 0;
  for (const QChar c : Body.mid(1)) {
    sum ^= quint8(c.unicode());
  }
  return Body + QStringLiteral("*") + QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

// The port's reader hands bytes over only while the program runs.
struct TProgramRunning {
  TProgramRunning() { AppState = asRunning; }
  ~TProgramRunning() { AppState = asCreated; }
};

// Counts what the receiver reports.
struct TGPSEvents {
  int Fixes = 0;
  int FixLosses = 0;
  QStringList Errors;
  QStringList Progress;

  // The handlers keep this object's address, so it must stay in place while the receiver handles
  // sentences.
  void Attach(TGPS& Receiver)
  {
    Receiver.OnFix = [this](TGPS&, double, double, double, double) { ++Fixes; };
    Receiver.OnFixLoss = [this](TGPS&) { ++FixLosses; };
    Receiver.OnErr = [this](TGPS&, const QString& Message) { Errors << Message; };
    Receiver.OnProg = [this](TGPS&, const QString& Text, int) { Progress << Text; };
  }
};

class GPSLine : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FPair.Ready());
    FEvents.Attach(FReceiver);
    TGPSPortSettings settings;
    settings.PortName = FPair.EndA();
    ASSERT_TRUE(FReceiver.ConnectComPort(settings)) << TestMessages().AllText().toStdString();
    FFarEnd.setFileName(FPair.EndB());
    // Unbuffered, so each write reaches the receiver at once and does not wait in QFile.
    ASSERT_TRUE(FFarEnd.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  }

  // Sends the sentences as a receiver does (CR LF after each) and waits
  // until the receiver has handled the last one.
  void Send(const QStringList& Sentences)
  {
    for (const QString& sentence : Sentences) {
      FFarEnd.write((sentence + QStringLiteral("\r\n")).toLatin1());
    }
    const QString last = Sentences.last();
    // The checksum error also ends the wait, for a last sentence that is refused. A timeout fails
    // the test but only leaves Send; the caller's checks still run.
    ASSERT_TRUE(WaitForCondition(5000, [&] {
      return FReceiver.NmeaSentence() == last || FReceiver.Error() == QLatin1String("Checksum failed");
    }));
  }

  // Members are built in this order and destroyed in reverse: the program counts as running before
  // the port pair and the receiver exist, and until both are gone.
  TProgramRunning FRunning;
  TPtyPair FPair;
  TGPS FReceiver;
  TGPSEvents FEvents;
  QFile FFarEnd;
};

}  // namespace

TEST_F(GPSLine, RmcExampleGivesTheFix)
{
  // Noise before the first "$" and a split sentence are taken apart right.
  FFarEnd.write("\n$GPGS");
  Send({QStringLiteral("$GPGSV,garbage"), cRmcExample});
  EXPECT_TRUE(FReceiver.FixValid());
  // The field holds degrees and minutes run together: 4807.038 is 48 degrees and 7.038 minutes,
  // and 7.038 / 60 gives 0.1173.
  EXPECT_NEAR(FReceiver.LatInDeg(), 48.1173, 0.0001);
  EXPECT_NEAR(FReceiver.LonInDeg(), 11.5167, 0.0001);
  EXPECT_DOUBLE_EQ(FReceiver.SOG(), 22.4);
  EXPECT_DOUBLE_EQ(FReceiver.COG(), 84.4);
  // The two-digit year is taken as 20yy, so 94 gives 2094.
  EXPECT_EQ(FReceiver.DateTime(), QDateTime(QDate(2094, 3, 23), QTime(12, 35, 19), Qt::UTC));
  EXPECT_TRUE(FReceiver.HasMagVar());
  // A westerly variation is negative.
  EXPECT_DOUBLE_EQ(FReceiver.MagVar(), -3.1);
  EXPECT_EQ(FEvents.Fixes, 1);
  // The fraction of the minute becomes whole seconds: 0.038 * 60 = 2.28, shown as 02.
  EXPECT_EQ(FReceiver.GetLatAsStr(), QStringLiteral("N 48 07 02"));
  EXPECT_EQ(FReceiver.GetLonAsStr(), QStringLiteral("E 11 31 00"));
  // The same sentence with lower-case checksum digits fails.
  QString lower = cRmcExample;
  lower.replace(QStringLiteral("*6A"), QStringLiteral("*6a"));
  Send({lower});
  // Exactly one error is expected, so the noise and the unfinished sentences sent earlier must not
  // have reported any.
  EXPECT_EQ(FEvents.Errors, QStringList{QStringLiteral("Checksum failed")});
  EXPECT_EQ(FEvents.Fixes, 1);
}

// A multi-system receiver speaks as "GN": its RMC, GGA and GSA count.
TEST_F(GPSLine, MultiSystemTalkerGivesTheFix)
{
  Send({WithChecksum(QStringLiteral("$GNGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,")),
        WithChecksum(QStringLiteral("$GNGSA,A,3,10,07,05,02,29,04,08,13,,,,,1.72,1.03,1.38")),
        WithChecksum(QStringLiteral("$GNRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A"))});
  EXPECT_TRUE(FReceiver.FixValid());
  EXPECT_NEAR(FReceiver.LatInDeg(), 53.36134, 0.00001);
  // West gives a negative longitude: 6 degrees and 30.3372 / 60 = 0.50562.
  EXPECT_NEAR(FReceiver.LonInDeg(), -6.50562, 0.00001);
  EXPECT_EQ(FReceiver.FixSatCount(), 8u);
  EXPECT_EQ(FReceiver.FixQuality(), 1u);
  EXPECT_EQ(FReceiver.FixProgress(), 3);
  // The GSA lists eight satellite numbers, and each sets one bit.
  EXPECT_EQ(FReceiver.FixSatSet().count(), 8u);
  double hdop = 0, vdop = 0, pdop = 0;
  // The sentence gives the dilutions in the order PDOP, HDOP, VDOP (1.72, 1.03, 1.38), while GDOP
  // returns hdop first and pdop last.
  FReceiver.GDOP(hdop, vdop, pdop);
  EXPECT_DOUBLE_EQ(hdop, 1.03);
  EXPECT_DOUBLE_EQ(pdop, 1.72);
  EXPECT_FALSE(FReceiver.HasMagVar());
  // The GGA carries the position too, yet the three sentences together report a single fix.
  EXPECT_EQ(FEvents.Fixes, 1);
  EXPECT_EQ(FEvents.Progress, QStringList{QStringLiteral("3D Fix")});
  EXPECT_TRUE(FEvents.Errors.isEmpty()) << FEvents.Errors.join(QLatin1Char(';')).toStdString();
}

TEST_F(GPSLine, StatusVLosesTheFixOnce)
{
  const QString lost = WithChecksum(QStringLiteral("$GPRMC,123520,V,,,,,,,230394,,"));
  Send({cRmcExample, lost, lost});
  EXPECT_FALSE(FReceiver.FixValid());
  // The loss is reported on the change from fix to no fix, so the second "V" sentence adds
  // nothing.
  EXPECT_EQ(FEvents.FixLosses, 1);
  EXPECT_EQ(FEvents.Fixes, 1);
  EXPECT_EQ(FReceiver.GetLatAsStr(), QStringLiteral("--"));
}

TEST(GPS, SentenceCases)
{
  TGPS receiver;
  TGPSEvents events;
  events.Attach(receiver);
  // A GSA without a fix keeps the dilutions unknown and no satellites.
  EXPECT_TRUE(receiver.Accepted(WithChecksum(QStringLiteral("$GPGSA,A,1,,,,,,,,,,,,,,,"))));
  double hdop = 0, vdop = 0, pdop = 0;
  receiver.GDOP(hdop, vdop, pdop);
  // 100 is the value that stands for an unknown dilution.
  EXPECT_EQ(hdop, 100);
  EXPECT_EQ(vdop, 100);
  EXPECT_EQ(pdop, 100);
  EXPECT_TRUE(receiver.FixSatSet().none());
  // Bad fields: each names its sentence.
  EXPECT_FALSE(receiver.Accepted(WithChecksum(QStringLiteral("$GPRMC,123519,A,48x7.038,N,01131.000,E,1,1,230394,,"))));
  EXPECT_EQ(receiver.Error(), QStringLiteral("GPRMC is invalid"));
  EXPECT_FALSE(receiver.Accepted(WithChecksum(QStringLiteral("$GPGGA,1,2,N,3,E,1,08,0.9,545.4,,46.9,M,,"))));
  EXPECT_EQ(receiver.Error(), QStringLiteral("GPGGA is invalid"));
  // A receiver standing still leaves the course empty: still a fix.
  EXPECT_TRUE(receiver.Accepted(WithChecksum(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,,"))));
  EXPECT_TRUE(receiver.FixValid());
  // The empty course field reads as 0 and does not make the sentence invalid.
  EXPECT_EQ(receiver.COG(), 0);
  // A sentence without a checksum is refused; an unknown one is accepted.
  EXPECT_FALSE(receiver.Accepted(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,1,1,230394,,")));
  EXPECT_TRUE(receiver.Accepted(WithChecksum(QStringLiteral("$GPZDA,201530.00,04,07,2002,00,00"))));
  // The first field is the sentence name without its "$".
  EXPECT_EQ(receiver.Fields()[0], QStringLiteral("GPZDA"));
  // Proprietary sentences are not mistaken for RMC.
  EXPECT_TRUE(receiver.Accepted(WithChecksum(QStringLiteral("$PGRMC,x"))));
}

TEST(GPS, PositionTextsAndUnits)
{
  TGPS receiver;
  ASSERT_TRUE(
      receiver.Accepted(WithChecksum(QStringLiteral("$GPRMC,000000,A,3345.250,S,07030.250,W,10.0,0,010125,,"))));
  // The formats and units are set after the sentence was accepted, so the getters must convert
  // from the stored position at each call.
  receiver.fStrFormat = DDMMmm;
  EXPECT_EQ(receiver.GetLatAsStr(), QStringLiteral("S 33 45.25"));
  receiver.fStrFormat = DDddd;
  // 30.250 minutes are 0.504167 degrees, rounded to four places.
  EXPECT_EQ(receiver.GetLonAsStr(), QStringLiteral("W 70.5042"));
  int deg = 0, min = 0, sec = 0;
  receiver.LatInDegMinSec(deg, min, sec);
  // Only the degrees carry the sign; minutes and seconds stay positive. 0.25 minutes are 15
  // seconds.
  EXPECT_EQ(deg, -33);
  EXPECT_EQ(min, 45);
  EXPECT_EQ(sec, 15);
  receiver.fUnits = Metric;
  // The sentence gives knots: 10 * 1.852 = 18.52 km/h.
  EXPECT_NEAR(receiver.Speed(), 18.52, 1e-9);
  receiver.fFloatUnits = Min;
  EXPECT_NEAR(receiver.Latitude(), -33.754167 * 60, 1e-3);
}

TEST(GPS, PortThatDoesNotOpenIsReported)
{
  TGPS receiver;
  TGPSPortSettings settings;
  settings.PortName = QStringLiteral("/nonexistent/tty");
  EXPECT_FALSE(receiver.ConnectComPort(settings));
  // The count checks that one failed opening gives one message, not several.
  EXPECT_EQ(TestMessages().AllText().count(QStringLiteral("GPS: Error open COM port!\r\n/nonexistent/tty")), 1);
}

// Counts the receiver's sounds.
class TCountedSounds final : public TGPSSounds {
public:
  void PlayTones(const std::vector<TGPSTone>&, int) const override { ++Alarms; }
  void Beep() const override { ++Beeps; }
  // Mutable because the overridden methods are const and the test's object is const as well.
  mutable int Alarms = 0;
  mutable int Beeps = 0;
};

TEST(GPS, StartReadsThePortSettingsAndBeepsAtABadSentence)
{
  TProgramRunning running;
  TPtyPair pair;
  ASSERT_TRUE(pair.Ready());
  QTemporaryDir dir;
  TQZIniFile ini(dir.filePath(QStringLiteral("GPS.ini")));
  ini.WriteString(QStringLiteral("GPSSettingForm"), QStringLiteral("PortComboBox_Text"), pair.EndA());
  ini.WriteInteger(QStringLiteral("GPSSettingForm"), QStringLiteral("BaudRateComboBox_ItemIndex"), 14);
  int fixes = 0;
  // Registered before StartGPS, so the first fix cannot be missed.
  AddGPSFixListener([&fixes](TGPS&) { ++fixes; });
  const TCountedSounds sounds;
  ASSERT_TRUE(StartGPS(ini, &sounds));
  ASSERT_NE(GPSReceiver(), nullptr);
  // The settings file has no entry for the alarm, so this is its default.
  EXPECT_TRUE(GPSReceiver()->fAlarm);
  QFile far(pair.EndB());
  ASSERT_TRUE(far.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  far.write((cRmcExample + QStringLiteral("\r\n")).toLatin1());
  EXPECT_TRUE(WaitForCondition(5000, [&fixes] { return fixes == 1; }));
  QString corrupt = cRmcExample;
  // Changes the last checksum digit to one that surely differs: "A" becomes "0", and a "0" would
  // become "1".
  corrupt[corrupt.size() - 1] = corrupt.back() == u'0' ? u'1' : u'0';
  far.write((corrupt + QStringLiteral("\r\n")).toLatin1());
  EXPECT_TRUE(WaitForCondition(5000, [&sounds] { return sounds.Beeps == 1; }));
  // The receiver was given the address of the local sounds object, so it is stopped before that
  // object goes out of scope.
  StopGPS();
  EXPECT_EQ(GPSReceiver(), nullptr);
}
