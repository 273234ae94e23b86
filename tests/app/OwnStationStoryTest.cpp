// The own station from the settings file reaches what the operator sees and
// what the log keeps: a call typed into the QSO entry shows its country,
// the beam and the distance from home, and the saved QSO holds them with
// the own call as the operator, and shows in the log grid.

#include "tests/app/ZelqoProgram.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// "SP/LP: 38°/218°, 8913 km." of the QSO entry's beam line.
const QRegularExpression BeamLine(QStringLiteral("SP/LP: (\\d+)°/(\\d+)°, (\\d+) km\\."));

}  // namespace

TEST(AppOwnStation, ATypedCallShowsCountryBeamAndDistanceAndTheSavedQSOKeepsThem)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  ASSERT_TRUE(program.TypeCall(QStringLiteral("JA1ABC")));

  EXPECT_TRUE(program.WaitForTextContaining(QStringLiteral("QSOEntryForm/CountryLabel"), QStringLiteral("JA: Japan")));
  // Berlin to Japan: north-east, about 8,900 km.
  EXPECT_TRUE(program.WaitForText(QStringLiteral("QSOEntryForm/AzDistLatLonLabel"),
                                  [](const QString& Text) { return BeamLine.match(Text).hasMatch(); }));
  const QRegularExpressionMatch beam =
      BeamLine.match(program.Ask(QStringLiteral("text QSOEntryForm/AzDistLatLonLabel")));
  const int shownDistance = beam.hasMatch() ? beam.captured(3).toInt() : -1;
  if (beam.hasMatch()) {
    EXPECT_NEAR(beam.captured(1).toInt(), 40, 10);
    EXPECT_NEAR(shownDistance, 8900, 300);
  }

  EXPECT_TRUE(program.SaveQSO(QStringLiteral("JA1ABC")));
  ASSERT_TRUE(program.Stop());

  const QVariantMap qso = program.ReadQSO(QStringLiteral("JA1ABC"));
  ASSERT_FALSE(qso.isEmpty()) << "no QSO with JA1ABC in the log";
  const auto text = [&qso](const char* Column) { return qso.value(QLatin1String(Column)).toString().toStdString(); };
  EXPECT_EQ(text("Country"), "JA");
  EXPECT_EQ(text("Operator"), TZelqoProgram::OwnCall.toStdString());
  EXPECT_EQ(text("StationCallsign"), TZelqoProgram::OwnCall.toStdString());
  EXPECT_EQ(QString::fromStdString(text("MyLocator")).toUpper().toStdString(), "JO62QM");
  EXPECT_NEAR(qso.value(QStringLiteral("Distance")).toDouble(), shownDistance, 1.0);
}
