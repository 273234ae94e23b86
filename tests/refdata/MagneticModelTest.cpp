/*
 * Checks the reading of a geomagnetic coefficient file and the declinations worked out from it.
 * The number tests load the shipped file through one helper and compare with Qt's calendar, a
 * stored grid or the trend around the epoch. The failure tests write damaged files into a
 * temporary folder and compare the error text. The last test goes through the class that owns a
 * file name, which reports to the message sink instead of an error string.
 */
#include "refdata/MagneticModel.h"

#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString cShippedModel = QStringLiteral(ZELQO_SOURCE_DIR "/data/WMM.COF");

TMagneticModel ShippedModel()
{
  TMagneticModel model;
  QString error;
  // The function returns a value, so ASSERT_TRUE would not compile here: a failed read is recorded
  // and the test goes on.
  EXPECT_TRUE(ReadMagneticModel(cShippedModel, model, error)) << error.toStdString();
  return model;
}

int DayOf(const QDate& Date)
{
  return JulianDayNumber(Date.year(), Date.month(), Date.day());
}

}  // namespace

TEST(MagneticModel, JulianDayNumberMatchesQt)
{
  // 2000-01-01 is day 2451545; the last two dates try the end of a year and a leap day.
  for (const QDate& date : {QDate(2000, 1, 1), QDate(2025, 1, 1), QDate(1999, 12, 31), QDate(2024, 2, 29)}) {
    EXPECT_EQ(DayOf(date), date.toJulianDay()) << date.toString().toStdString();
  }
}

// The grid was computed once by an independent implementation of the model
// (fixtures/make_declination_reference.js).
TEST(MagneticModel, DeclinationsMatchIndependentImplementation)
{
  const TMagneticModel model = ShippedModel();
  QFile file(QStringLiteral(ZELQO_SOURCE_DIR "/tests/refdata/fixtures/declination_reference.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int rows = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    const QStringList f = line.split(QLatin1Char('\t'));
    ASSERT_EQ(f.size(), 4) << line.toStdString();
    const int day = DayOf(QDate::fromString(f[0], Qt::ISODate));
    // The columns are date, latitude, longitude and declination, but the evaluator takes longitude
    // before latitude, hence f[2] ahead of f[1].
    const double value = EvaluateMagneticModel(model, day, 0, f[2].toDouble(), f[1].toDouble());
    EXPECT_NEAR(value, f[3].toDouble(), 0.1) << line.toStdString();
    ++rows;
  }
  // Without this a fixture holding only '#' lines would pass with nothing compared.
  EXPECT_GT(rows, 100);
}

TEST(MagneticModel, DayBeforeEpochExtrapolatesBackwards)
{
  const TMagneticModel model = ShippedModel();
  const double atEpoch = EvaluateMagneticModel(model, DayOf(QDate(2025, 1, 1)), 0, -0.1, 51.5);
  const double before = EvaluateMagneticModel(model, DayOf(QDate(2023, 1, 1)), 0, -0.1, 51.5);
  const double after = EvaluateMagneticModel(model, DayOf(QDate(2027, 1, 1)), 0, -0.1, 51.5);
  // London's declination grows eastwards year by year: the past lies on the
  // other side of the epoch from the future, by about the same step.
  EXPECT_LT(before, atEpoch);
  EXPECT_GT(after, atEpoch);
  // The steps are 731 days back (2024 is a leap year) and 730 forward, so a steady yearly change
  // gives nearly equal differences.
  EXPECT_NEAR(atEpoch - before, after - atEpoch, 0.05);
}

TEST(MagneticModel, BadFilesAreErrors)
{
  QTemporaryDir dir;
  QFile shipped(cShippedModel);
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray whole = shipped.readAll();
  const QList<QByteArray> lines = whole.split('\n');
  struct TCase {
    const char* Why;
    QByteArray Text;
  };
  const TCase cases[] = {
      // Ends before the (12, 12) line.
      {"truncated", lines.mid(0, 40).join('\n')},
      {"unreadable number", QByteArray(lines.mid(0, 3).join('\n')).append("\n  2  1   x  1 1 1\n")},
      {"degree out of range", QByteArray(lines.mid(0, 3).join('\n')).append("\n 13  0  1 1 1 1\n")},
      {"empty", QByteArray()},
  };
  for (const TCase& c : cases) {
    const QString name = dir.filePath(QStringLiteral("WMM.COF"));
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.Text);
    // Closing flushes the buffered bytes before the reader opens the file by name.
    out.close();
    TMagneticModel model;
    QString error;
    EXPECT_FALSE(ReadMagneticModel(name, model, error)) << c.Why;
    EXPECT_EQ(error, QStringLiteral(" Magnetic Variation was not computed")) << c.Why;
  }
  TMagneticModel model;
  QString error;
  EXPECT_FALSE(ReadMagneticModel(dir.filePath(QStringLiteral("none.cof")), model, error));
  EXPECT_EQ(error, QStringLiteral(" Magnetic File missing"));
}

// A GPS fix asks for the declination again and again: a bad file costs one
// message, and every fix then goes on without a declination.
TEST(MagneticModel, TruncatedFileIsReportedOnce)
{
  QTemporaryDir dir;
  QFile shipped(cShippedModel);
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QString name = dir.filePath(QStringLiteral("WMM.COF"));
  QFile out(name);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(shipped.read(900));
  out.close();
  TMagneticModelFile file(name);
  for (int fix = 0; fix < 3; ++fix) {
    EXPECT_FALSE(file.Variation(QDate(2026, 5, 1), 0, 10, 50).has_value());
  }
  // Three calls on one object and one message: the object remembers the failure.
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Magnetic Variation was not computed")));

  // The same date and place succeed with the shipped file, so the arguments did not cause the
  // refusals.
  TMagneticModelFile good(cShippedModel);
  EXPECT_TRUE(good.Variation(QDate(2026, 5, 1), 0, 10, 50).has_value());
}
