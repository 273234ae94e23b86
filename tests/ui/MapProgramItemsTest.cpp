// DX Atlas and BandMaster do not exist on this system: ticking their item
// says so once and leaves the item unticked and greyed, so no view keeps a
// tick that would raise the same box at every start.

#include "app/ProgramObjects.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class MapProgramItemsTest : public TProgramRun {};

TEST_F(MapProgramItemsTest, AnUnavailableMapProgramIsUntickedAndGreyed)
{
  // The program's own map programs behind the items.
  TAppProgramObjects objects;
  Start(&objects);
  for (const char* name : {"UseDXAtlasMenu", "UseBandMasterMenu"}) {
    auto* item = FForm->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(item, nullptr) << name;
    TestMessages().Clear();
    item->trigger();
    EXPECT_FALSE(item->isChecked()) << name;
    EXPECT_FALSE(item->isEnabled()) << name;
    EXPECT_EQ(TestMessages().Count(), 1u) << name << TestMessages().AllText().toStdString();
  }
}

}  // namespace
