#include "Utils/NeighbourServices.h"
#include "app/RadioHooks.h"
#include "station/TCI.h"
#include "station/Trx.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"

#include <QAction>

namespace {

class TCIWiring : public TProgramRun {
protected:
  void TearDown() override
  {
    TProgramRun::TearDown();
    // The radio parts of the program-wide hooks, so no other test meets them.
    EntryRadioSource() = nullptr;
    ClearTrxHooks();
    RadioServices() = {};
    TCIHooks() = {};
  }
  QAction* Item(const char* Name) const { return FForm->findChild<QAction*>(QLatin1String(Name)); }
};

TEST_F(TCIWiring, ALinkUpOrDownTicksOnlyThatRadiosTCIItem)
{
  RegisterRadioHooks();
  FProgramLinks.RadioWindows = WindowHooks();
  Start();
  QAction* radio1 = Item("TCIRadio1Menu");
  QAction* radio2 = Item("TCIRadio2Menu");
  ASSERT_NE(radio1, nullptr);
  ASSERT_NE(radio2, nullptr);
  ASSERT_TRUE(TCIHooks().SetTCIMenu);

  TCIHooks().SetTCIMenu(2, true);
  EXPECT_TRUE(radio2->isChecked());
  EXPECT_FALSE(radio1->isChecked());
  TCIHooks().SetTCIMenu(2, false);
  EXPECT_FALSE(radio2->isChecked());
  TCIHooks().SetTCIMenu(1, true);
  EXPECT_TRUE(radio1->isChecked());
}

}  // namespace
