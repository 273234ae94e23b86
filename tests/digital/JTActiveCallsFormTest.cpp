// The decodes window and its auto-call setup dialog under the offscreen
// platform, over the logic's fakes.
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "digital/gui/AutoCallSetupForm.h"
#include "digital/gui/JTActiveCallsForm.h"
#include "tests/digital/JTActiveCallsFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTableView>

namespace {

// Each test drives the real form over the fixture's fake lookups. FSettings doubles as the view's
// ini file, so a form that is destroyed and built again within one test can find what the previous
// one kept.
class TJTActiveCallsFormTest : public TJTActiveCallsTest {
protected:
  void SetUp() override
  {
    TJTActiveCallsTest::SetUp();
    SetViewIniFile(FSettings.get());
  }
  // The form is destroyed first, while the view ini file is still set and the link and lookups it
  // was opened over still exist.
  void TearDown() override
  {
    FForm.reset();
    SetViewIniFile(nullptr);
    TJTActiveCallsTest::TearDown();
  }
  // The link is made active before the form is built. A second call in the same test replaces
  // both.
  void OpenWindow(qint8 Kind)
  {
    MakeLink(Kind);
    FForm = std::make_unique<TJTActiveCallsForm>(FLookups);
  }
  // Gives null for a name no action has, and the callers dereference the result unchecked, so the
  // names must match the form's object names exactly.
  QAction* Item(const char* Name) const { return FForm->findChild<QAction*>(QLatin1String(Name)); }
  // Reads the cells through the model's data() in row order, so one comparison checks both the
  // displayed text and the sorting.
  QStringList Column(int Column) const
  {
    QStringList texts;
    const TJTCallsTable& table = FForm->Calls().Table();
    for (int row = 0; row < table.Count(); ++row) {
      texts << table.data(table.index(row, Column)).toString();
    }
    return texts;
  }

  std::unique_ptr<TJTActiveCallsForm> FForm;
};

}  // namespace

TEST_F(TJTActiveCallsFormTest, RowsAreColouredByWhoTheyCall)
{
  FStations[QStringLiteral("DL1XX")] = {0x100};
  FStations[QStringLiteral("W1LOT")] = {0x2000, QStringLiteral("NA"), true};
  FStations[QStringLiteral("JA1ZZ")] = {0x100, QStringLiteral("AS")};
  OpenWindow(epWSJT);
  // The three messages address my own call, everyone (CQ) and a third station, in that order. No
  // sort is set, so rows 0 to 2 follow the order of arrival.
  Decode(QStringLiteral("K1ABC DL1XX -07"), -7);
  Decode(QStringLiteral("CQ W1LOT FN31"), 3);
  Decode(QStringLiteral("DL1XX JA1ZZ PM95"), -15);
  const TJTCallsTable& table = FForm->Calls().Table();
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(JTCallCellStyle(table.Row(0), jccMessage).Background, QColor(255, 136, 136));
  EXPECT_EQ(JTCallCellStyle(table.Row(1), jccDB).Background, QColor(144, 238, 144));
  EXPECT_FALSE(JTCallCellStyle(table.Row(2), jccDB).Background.isValid());
  const TJTCellStyle user = JTCallCellStyle(table.Row(1), jccLoTWUser);
  EXPECT_EQ(user.Text, QColor(Qt::red));
  EXPECT_TRUE(user.Bold);
  EXPECT_EQ(Column(jccLoTWUser), QStringList({"", "+", ""}));
  // The reports are shown with a sign and two digits: -7 becomes "-07" and 3 becomes "+03".
  EXPECT_EQ(Column(jccDB), QStringList({"-07", "+03", "-15"}));
  EXPECT_EQ(Column(jccDeltaTime), QStringList({"0.2", "0.2", "0.2"}));

  FForm->resize(900, 200);
  FForm->Grid()->resizeColumnsToContents();
  FForm->show();
  FForm->grab().save(QStringLiteral("/tmp/h62-decodes.png"));
}

TEST_F(TJTActiveCallsFormTest, TitleClicksSortAndMessageRemovesTheSort)
{
  for (const char* call : {"DL1XX", "DL2AA", "DL3BB"}) {
    FStations[QLatin1String(call)] = {0x100};
  }
  OpenWindow(epJTDX);
  Decode(QStringLiteral("CQ DL2AA JO62"), -3);
  Decode(QStringLiteral("CQ DL1XX JO62"), -12);
  Decode(QStringLiteral("CQ DL3BB JO62"), -3);
  const TJTCallsTable& table = FForm->Calls().Table();
  FForm->TitleClicked(jccDB);
  EXPECT_EQ(table.SortOrder(), "DB ASC, Call ASC");
  // The order is by number, not by text: -12 comes before -3, though "-03" would sort before
  // "-12". The two stations at -3 are ordered by call.
  EXPECT_EQ(Column(jccCall), QStringList({"DL1XX", "DL2AA", "DL3BB"}));
  FForm->TitleClicked(jccDB);
  EXPECT_EQ(table.SortOrder(), "DB DESC, Call DESC");
  // The second click reverses the tie-break too, so DL3BB now precedes DL2AA at the same -3.
  EXPECT_EQ(Column(jccCall), QStringList({"DL3BB", "DL2AA", "DL1XX"}));
  // A new decode goes to its sorted place.
  FStations[QStringLiteral("DL4CC")] = {0x100};
  // In descending order -5 belongs between -3 and -12, which makes it the third row.
  Decode(QStringLiteral("CQ DL4CC JO62"), -5);
  EXPECT_EQ(Column(jccCall), QStringList({"DL3BB", "DL2AA", "DL4CC", "DL1XX"}));
  FForm->TitleClicked(jccCall);
  EXPECT_EQ(table.SortOrder(), "Call ASC, Call ASC");
  FForm->TitleClicked(jccMessage);
  EXPECT_EQ(table.SortOrder(), "");
  EXPECT_FALSE(FForm->Grid()->horizontalHeader()->isSortIndicatorShown());
  // The order is kept with the window.
  FForm->TitleClicked(jccDistance);
  // The old form must be gone before the new one is built, so the order can only come from the
  // kept settings. Assigning directly would construct the new form while the old one still lived.
  FForm.reset();
  FForm = std::make_unique<TJTActiveCallsForm>(FLookups);
  EXPECT_EQ(FForm->Calls().Table().SortOrder(), "Distance ASC, Call ASC");
}

TEST_F(TJTActiveCallsFormTest, MenuShowsTheAutomaticItemsOfTheLink)
{
  struct {
    qint8 Kind;
    bool AutoCall, AutoAnswer, CountDecodes;
  } const cases[] = {
      {epWSJT, true, false, true},
      {epJTDX, true, true, false},
      {epMSHV, true, true, false},
  };
  for (const auto& c : cases) {
    OpenWindow(c.Kind);
    FForm->UpdateMenuForLink();
    EXPECT_TRUE(Item("UseAutoCallMenu")->isVisible() == c.AutoCall) << int(c.Kind);
    EXPECT_TRUE(Item("SetupAutoCallMenu")->isVisible() == c.AutoCall) << int(c.Kind);
    EXPECT_TRUE(Item("UseAutoAnswerMenu")->isVisible() == c.AutoAnswer) << int(c.Kind);
    EXPECT_TRUE(Item("CountDecodesMenu")->isVisible() == c.CountDecodes) << int(c.Kind);
  }
  // FLink still exists here; clearing the active link alone is enough to hide the items.
  SetActiveExtProg(nullptr);
  FForm->UpdateMenuForLink();
  EXPECT_FALSE(Item("UseAutoCallMenu")->isVisible());
  EXPECT_FALSE(Item("UseAutoAnswerMenu")->isVisible());
  EXPECT_FALSE(Item("CountDecodesMenu")->isVisible());
}

TEST_F(TJTActiveCallsFormTest, FilterChecksAreKeptInTheViewSettings)
{
  OpenWindow(epJTDX);
  Item("EuHideCallsMenu")->setChecked(true);
  Item("UseAutoAnswerMenu")->setChecked(true);
  EXPECT_TRUE(FForm->Calls().Filters().HideContinent[jctEU]);
  FForm.reset();
  FForm = std::make_unique<TJTActiveCallsForm>(FLookups);
  EXPECT_TRUE(Item("EuHideCallsMenu")->isChecked());
  EXPECT_TRUE(FForm->Calls().Filters().HideContinent[jctEU]);
  EXPECT_TRUE(FForm->Calls().Filters().UseAutoAnswer);
  // An item that was never checked stays off, so the kept values are not mixed up between items.
  EXPECT_FALSE(FForm->Calls().Filters().UseAutoCall);
}

TEST_F(TJTActiveCallsFormTest, SetupDialogSavesCallsAndReloadsTheMask)
{
  FSettings->WriteString(AutoCallSection, AutoCallCallsKey, QStringLiteral("R1*"));
  TAutoCallSetupForm dialog(nullptr, FSettings.get());
  ASSERT_EQ(dialog.CallsListBox()->count(), 1);
  dialog.CallsListBox()->setCurrentRow(-1);
  dialog.AddCall(QStringLiteral("w1??"));
  dialog.CallsListBox()->setCurrentRow(1);
  dialog.AddCall(QStringLiteral("k9aa"));
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
    if (box->objectName() == QLatin1String("NotCfmModeOnThisBandCheckBox")) {
      box->setChecked(true);
    }
  }
  dialog.Save();
  EXPECT_EQ(FSettings->ReadString(AutoCallSection, AutoCallCallsKey, QString()), "W1??;K9AA;R1*");
  // Nothing here calls LoadAutoCallSetup after the dialog opens, so the new mask and list show
  // that Save itself reloads them.
  EXPECT_EQ(AutoCallMask(), 0x2010u);
  EXPECT_EQ(AutoCallList(), QStringList({"W1??", "K9AA", "R1*"}));
  dialog.resize(dialog.sizeHint());
  dialog.grab().save(QStringLiteral("/tmp/h62-autocall.png"));
}
