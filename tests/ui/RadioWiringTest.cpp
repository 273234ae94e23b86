/*
 * Runs the program against a real Hamlib rigctld and checks that frequency changes travel both
 * ways between the radio and the QSO entry. A change made with rigctl must show on the entry's
 * band label, and a frequency typed into the call field must reach the radio. The last test turns
 * the roles round: rigctl talks over a serial pair to the program, which itself plays the radio.
 * Settings a test needs at start-up are saved to zelqo_view.ini before Start. Changes arrive
 * asynchronously, so the tests poll with a time limit before they compare values.
 */
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "app/RadioHooks.h"
#include "controls/gui/EditQZ.h"
#include "station/Trx.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/RigctldProgramRun.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QLabel>
#include <QTest>

namespace {

class RadioWiring : public TRigctldProgramRun {
protected:
  // Needs a started program, because the entry form is used without a null check. Return hands the
  // typed text over; the tests use it to enter a frequency instead of a call.
  static void TypeIntoCall(const QString& Text)
  {
    TEditQZ* call = QSOEntryForm()->CallEdit;
    call->setFocus();
    QTest::keyClicks(call, Text);
    QTest::keyClick(call, Qt::Key_Return);
  }
};

TEST_F(RadioWiring, HamlibChosenInTheEntrysRadioMenuFollowsAndTunesRigctld)
{
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  // A fresh data folder has no radio; the back ends this build lacks are greyed.
  const std::pair<const char*, bool> offered[] = {{"RovAD", true},  {"OmniRig", false}, {"TCI", false},
                                                  {"Hamlib", true}, {"Flrig", false},   {"No Radio", true}};
  for (const auto& [backEnd, enabled] : offered) {
    QAction* item = entry->RadioMenuItem(QLatin1String(backEnd));
    ASSERT_NE(item, nullptr) << backEnd;
    EXPECT_EQ(item->isEnabled(), enabled) << backEnd;
    // Exactly one item may be checked, and with no radio stored that is "No Radio".
    EXPECT_EQ(item->isChecked(), QLatin1String(backEnd) == QLatin1String("No Radio")) << backEnd;
  }
  EXPECT_EQ(entry->RadioMenuItem(QStringLiteral("Hamlib"))->text(), QStringLiteral("Hamlib1"));

  entry->RadioMenuItem(QStringLiteral("Hamlib"))->trigger();
  EXPECT_TRUE(entry->RadioMenuItem(QStringLiteral("Hamlib"))->isChecked());
  EXPECT_FALSE(entry->RadioMenuItem(QStringLiteral("No Radio"))->isChecked());
  EXPECT_EQ(entry->FreqCaptionLabel->text(), QStringLiteral("Hamlib1:"));

  // The operator's knob (rigctl) moves the entry to 40 m.
  FRigctld.Rigctl({QStringLiteral("F"), QStringLiteral("7074000")});
  EXPECT_TRUE(WaitForCondition(5000, [entry] { return entry->BandLabel->text() == QStringLiteral("40M"); }))
      << entry->FreqLabel->text().toStdString();
  // Read without a further wait, since the band label has already followed the radio to 40 m.
  EXPECT_EQ(ActiveEntryRadio().RxFreqHz, 7074000u);

  // A frequency typed into the call field tunes rigctld, and the entry
  // follows the radio there.
  TypeIntoCall(QStringLiteral("14025"));
  // The field takes kHz and rigctl reports Hz, so 14025 becomes 14025000. A poll that returns no
  // lines gives an empty string and the wait simply goes on.
  EXPECT_TRUE(WaitForCondition(
      5000, [this] { return FRigctld.Rigctl({QStringLiteral("f")}).value(0) == QStringLiteral("14025000"); }));
  EXPECT_TRUE(WaitForCondition(5000, [entry] { return entry->BandLabel->text() == QStringLiteral("20M"); }));
  // The text was used up as a frequency, so it must not stay behind as a call.
  EXPECT_TRUE(entry->CallEdit->Text().isEmpty());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();

  // The choice is kept for the next start.
  Stop();
  const TQZIniFile radioSettings(FData + QStringLiteral("/INI/zelqo_view.ini"));
  // The default of -1 keeps a missing key from passing as a stored choice.
  EXPECT_EQ(radioSettings.ReadInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), -1), int(ctHamlib));
}

TEST_F(RadioWiring, ABackEndThatStopsAnsweringIsMarkedOnTheRadioLabel)
{
  // Stored before Start, so Hamlib is selected from the settings and no menu item is triggered.
  TQZIniFile radio(FData + QStringLiteral("/INI/zelqo_view.ini"));
  radio.WriteInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), ctHamlib);
  ASSERT_TRUE(radio.SaveIfChanged());
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->RadioMenuItem(QStringLiteral("Hamlib"))->isChecked());
  // The link has to be up first; otherwise the mark expected below would not prove that a loss was
  // noticed.
  ASSERT_TRUE(WaitForCondition(5000, [] { return Trx()->Active()->CATLink() == clkUp; }));
  EXPECT_EQ(entry->FreqCaptionLabel->text(), QStringLiteral("Hamlib1:"));

  FRigctld.Kill();
  EXPECT_TRUE(WaitForCondition(
      10000, [entry] { return entry->FreqCaptionLabel->text() == QStringLiteral("Hamlib1 (no link):"); }));
  // Nothing is chosen again in the menu: the program has to find the restarted rigctld by itself
  // and drop the mark.
  ASSERT_TRUE(FRigctld.Restart());
  EXPECT_TRUE(
      WaitForCondition(15000, [entry] { return entry->FreqCaptionLabel->text() == QStringLiteral("Hamlib1:"); }));
}

// Another program (rigctl as a Kenwood TS-870S) on the far end of the CAT
// emulation's serial line reads and sets the QSO entry's frequency while
// Zelqo3 has no radio of its own.
TEST_F(RadioWiring, AnotherProgramReadsAndSetsTheEntrysFrequencyThroughTheCATEmulation)
{
  // The program opens end A as its COM port and rigctl opens end B, so each reads what the other
  // writes.
  TPtyPair pair;
  ASSERT_TRUE(pair.Ready());
  TQZIniFile view(FData + QStringLiteral("/INI/zelqo_view.ini"));
  view.WriteBool(QStringLiteral("LogCATSetup"), QStringLiteral("UseLogCAT"), true);
  view.WriteString(QStringLiteral("LogCATSetup"), QStringLiteral("COMPort"), pair.EndA());
  ASSERT_TRUE(view.SaveIfChanged());
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  const auto rigctl = [&pair](const QStringList& Command) {
    return RunRigctl(
        QStringList{QStringLiteral("-m"), QStringLiteral("2010"), QStringLiteral("-r"), pair.EndB()} + Command, 10000);
  };

  // The command's own output is ignored; the entry's band label shows whether the frequency
  // arrived.
  rigctl({QStringLiteral("F"), QStringLiteral("7074000")});
  EXPECT_TRUE(WaitForCondition(5000, [entry] { return entry->BandLabel->text() == QStringLiteral("40M"); }))
      << entry->FreqLabel->text().toStdString();

  TypeIntoCall(QStringLiteral("14025"));
  EXPECT_TRUE(WaitForCondition(5000, [entry] { return entry->BandLabel->text() == QStringLiteral("20M"); }));
  // One read is enough here, as the wait above has already seen the entry move to 20 m.
  EXPECT_EQ(rigctl({QStringLiteral("f")}).value(0), QStringLiteral("14025000"));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

}  // namespace
