#include "Utils/NeighbourServices.h"
#include "app/RadioHooks.h"
#include "station/Trx.h"
#include "tests/support/PanoramaBackEnd.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"

#include <QAction>

namespace {

// A TCI link of a test's own, which tells its link going up and down.
class TLinkBackEnd final : public TPanoramaBackEnd {
public:
  void Tell(bool Up) { emit LinkUpChanged(Up); }
};

class TCIWiring : public TProgramRun {
protected:
  void TearDown() override
  {
    TProgramRun::TearDown();
    // The radio parts of the program-wide hooks, so no other test meets them.
    SetRadioServices(nullptr);
  }
  // Radio Number goes on through a link of the test's own.
  TLinkBackEnd& OpenLink(int Number)
  {
    auto backEnd = std::make_unique<TLinkBackEnd>();
    TLinkBackEnd& link = *backEnd;
    Trx()->GetData(Number)->OpenRadio(std::move(backEnd));
    return link;
  }
  QAction* Item(const char* Name) const { return FForm->findChild<QAction*>(QLatin1String(Name)); }

  TProgramRadioLinks FRadioLinks;
};

TEST_F(TCIWiring, ALinkUpOrDownTicksOnlyThatRadiosTCIItem)
{
  RegisterRadioHooks();
  FProgramLinks.Radios = &FRadioLinks;
  Start();
  QAction* radio1 = Item("TCIRadio1Menu");
  QAction* radio2 = Item("TCIRadio2Menu");
  ASSERT_NE(radio1, nullptr);
  ASSERT_NE(radio2, nullptr);
  ASSERT_NE(Trx(), nullptr);
  TLinkBackEnd& link2 = OpenLink(2);
  TLinkBackEnd& link1 = OpenLink(1);
  // The radio menu ticks both items as the TCI back ends open; from then on
  // each link's state ticks its own.
  radio1->setChecked(false);
  radio2->setChecked(false);

  link2.Tell(true);
  EXPECT_TRUE(radio2->isChecked());
  EXPECT_FALSE(radio1->isChecked());
  link2.Tell(false);
  EXPECT_FALSE(radio2->isChecked());
  link1.Tell(true);
  EXPECT_TRUE(radio1->isChecked());
}

}  // namespace
