// The radio followed through rigctld: radio 1 set to Hamlib in network mode
// against a real rigctld (the dummy rig); the operator's knob (rigctl)
// moves the QSO entry's frequency and band, and a QSO saved then holds them.

#include "Utils/IniFile.h"
#include "station/Trx.h"
#include "tests/app/ZelqoProgram.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

TEST(AppRadio, TheEntryFollowsRigctldAndTheSavedQSOHoldsItsFrequencyAndBand)
{
  TRigctldPeer rigctld;
  ASSERT_TRUE(rigctld.Listening());
  TZelqoProgram program;
  TQZIniFile hamlib(program.DataFolder() + QStringLiteral("/INI/CAT/Hamlib1.ini"));
  hamlib.WriteBool(QStringLiteral("RIGSetup"), QStringLiteral("NetworkRadio"), true);
  hamlib.WriteString(QStringLiteral("RIGSetup"), QStringLiteral("NetAddress"), QStringLiteral("127.0.0.1"));
  hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("NetPort"), rigctld.Port);
  hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("StatusCommandPollInterval"), 100);
  ASSERT_TRUE(hamlib.SaveIfChanged());
  TQZIniFile view(program.DataFolder() + QStringLiteral("/INI/zelqo_view.ini"));
  view.WriteInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), ctHamlib);
  ASSERT_TRUE(view.SaveIfChanged());
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  EXPECT_TRUE(
      program.WaitForTextContaining(QStringLiteral("QSOEntryForm/FreqCaptionLabel"), QStringLiteral("Hamlib1:")));

  // The operator's knob; rigctl answers a set with nothing.
  rigctld.Rigctl({QStringLiteral("F"), QStringLiteral("7074000")});
  ASSERT_EQ(rigctld.Rigctl({QStringLiteral("f")}).value(0).toStdString(), "7074000");
  EXPECT_TRUE(program.WaitForText(QStringLiteral("QSOEntryForm/BandLabel"),
                                  [](const QString& Text) { return Text == QStringLiteral("40M"); }));
  EXPECT_TRUE(program.WaitForTextContaining(QStringLiteral("QSOEntryForm/FreqLabel"), QStringLiteral("7.074")));

  ASSERT_TRUE(program.TypeCall(QStringLiteral("OH2XYZ")));
  EXPECT_TRUE(program.SaveQSO(QStringLiteral("OH2XYZ")));
  ASSERT_TRUE(program.Stop());

  const QVariantMap qso = program.ReadQSO(QStringLiteral("OH2XYZ"));
  ASSERT_FALSE(qso.isEmpty()) << "no QSO with OH2XYZ in the log";
  EXPECT_DOUBLE_EQ(qso.value(QStringLiteral("Freq")).toDouble(), 7.074);
  EXPECT_EQ(qso.value(QStringLiteral("BandADIF")).toString().toStdString(), "40M");
}
