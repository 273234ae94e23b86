/*
 * Runs the decoder program's menu items and button in the real main form, with no link or with one
 * that only counts its starts and stops. Choosing an item marks it in both the main menu and the
 * button's pop-up and writes it to the view's settings, from which a restart or
 * StartExternalPrograms restores it. Starting goes through the registered bridge; without one, a
 * message is shown and the choice falls back to no program. The bridge and the recorded messages
 * are shared by the program, so the fixture resets them around each test.
 */
#include "Utils/IniFile.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/ExtProgChoice.h"
#include "ui/gui/ExtProgMenu.h"

#include <QAction>
#include <QToolButton>

#include <gmock/gmock.h>

namespace {

// The main form with the decoder choice's items and button, no link built.
class ExtProgMenu : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    Start();
    // Cleared after Start(), so that the counts below cover only what the test itself causes.
    TestMessages().Clear();
  }
  void TearDown() override
  {
    // A test's bridge is a local variable and already gone here, so it is unregistered before
    // stopping the program could call it.
    UseExtProgBridge(nullptr);
    TProgramRun::TearDown();
  }

  QAction& Item(const QString& Name) const
  {
    auto* item = FForm->findChild<QAction*>(Name);
    EXPECT_NE(item, nullptr) << Name.toStdString();
    return *item;
  }
  // The items of the decoder choice that are checked.
  QStringList Checked() const
  {
    QStringList names;
    for (const QAction* item : FForm->findChildren<QAction*>()) {
      // StartStopUseExtProgMenu matches the first condition too, so a list without it also shows
      // that no link is on.
      if (item->isChecked() && (item->objectName().contains(QStringLiteral("ExtProg")) ||
                                item->objectName().startsWith(QStringLiteral("UseJTDX")) ||
                                item->objectName().startsWith(QStringLiteral("UseMSHV")))) {
        names << item->objectName();
      }
    }
    // Sorted by name, so the expected lists need the same order: UseJTDX2Menu comes before
    // UseJTDXMenu because "2" sorts before "M".
    names.sort();
    return names;
  }
};

}  // namespace

TEST_F(ExtProgMenu, ChoosingMarksTheProgramAndStartingItSaysNotAvailableAndFallsBack)
{
  Item(QStringLiteral("UseJTDXMenu")).trigger();
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("UseJTDX2Menu"), QStringLiteral("UseJTDXMenu")}));
  EXPECT_EQ(TestMessages().Count(), 0u) << "choosing in the main menu does not start the program";
  EXPECT_TRUE(FForm->ViewIni()->ReadBool(QStringLiteral("UseExtProg"), QStringLiteral("UseJTDXMenu_Checked"), false));
  // The view keeps the choice over a restart.
  Stop();
  Start();
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("UseJTDX2Menu"), QStringLiteral("UseJTDXMenu")}));
  EXPECT_EQ(TestMessages().Count(), 0u);
  // Looked up only after the restart, so that it is the button of the form now running.
  auto* button = FForm->findChild<QToolButton*>(QStringLiteral("UseExtProgsButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Use JTDX"));

  Item(QStringLiteral("StartStopUseExtProgMenu")).trigger();
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("JTDX link is not available on this system."));
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("NotUseExtProg2Menu"), QStringLiteral("NotUseExtProgMenu")}));
  EXPECT_FALSE(button->isChecked());

  // The button's pop-up chooses and starts at once.
  TestMessages().Clear();
  Item(QStringLiteral("UseMSHV2Menu")).trigger();
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("MSHV link is not available on this system."));
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("NotUseExtProg2Menu"), QStringLiteral("NotUseExtProgMenu")}));
}

TEST_F(ExtProgMenu, TheViewsSavedChoiceComesBackAndStartsOnlyWhenAskedTo)
{
  TQZIniFile& view = *FForm->ViewIni();
  // The mark for no program is taken away along with setting the other, so the view holds a single
  // choice.
  view.WriteBool(QStringLiteral("UseExtProg"), QStringLiteral("NotUseExtProgMenu_Checked"), false);
  view.WriteBool(QStringLiteral("UseExtProg"), QStringLiteral("UseMSHVMenu_Checked"), true);
  view.WriteString(QStringLiteral("UseExtProg"), QStringLiteral("UseExtProgsButton_Hint"),
                   QStringLiteral("Saved hint"));
  StartExternalPrograms(*FForm);
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("UseMSHV2Menu"), QStringLiteral("UseMSHVMenu")}));
  EXPECT_EQ(FForm->findChild<QToolButton*>(QStringLiteral("UseExtProgsButton"))->toolTip(),
            QStringLiteral("Saved hint"));
  EXPECT_EQ(TestMessages().Count(), 0u);

  // The same saved choice now also starts, because AutoStart is set in the program's own section;
  // with no bridge it falls back at once.
  view.WriteBool(QStringLiteral("MSHV"), QStringLiteral("AutoStart"), true);
  StartExternalPrograms(*FForm);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("MSHV link is not available on this system."));
  EXPECT_EQ(Checked(), (QStringList{QStringLiteral("NotUseExtProg2Menu"), QStringLiteral("NotUseExtProgMenu")}));
}

// The links started and stopped, counted.
class TCountingBridge : public TExtProgBridge {
public:
  // Counts the call and reports success in one expression, as the count is above 0 after the first
  // increment.
  bool Start(const TExtProgKind&) override { return ++Starts > 0; }
  void Stop() override { ++Stops; }

  int Starts = 0;
  int Stops = 0;
};

// A link that was on when the program ended is on again after the start; a
// link that ended with its program stays off.
TEST_F(ExtProgMenu, ALinkOnAtExitIsOnAgainAfterTheStart)
{
  TCountingBridge bridge;
  UseExtProgBridge(&bridge);
  // References, so that each check below reads the current count.
  const int& starts = bridge.Starts;
  const int& stops = bridge.Stops;
  Item(QStringLiteral("UseFldigiMenu")).trigger();
  Item(QStringLiteral("StartStopUseExtProgMenu")).trigger();
  ASSERT_EQ(starts, 1);
  ASSERT_TRUE(ExtProgInUse());
  // Ending the program stops the link once but keeps it noted as on, so the next Start() brings
  // the second start.
  Stop();
  EXPECT_EQ(stops, 1);
  Start();
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(ExtProgInUse());
  EXPECT_TRUE(Item(QStringLiteral("StartStopUseExtProgMenu")).isChecked());

  // Here the link ends by itself while the program runs, which clears that note: after another
  // restart the count is still 2.
  ExtProgLinkEnded();
  EXPECT_FALSE(ExtProgInUse());
  Stop();
  Start();
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(ExtProgInUse());
}
