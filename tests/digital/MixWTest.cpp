// The MixW link through a fake DDE conversation: the call rule, the
// frequency item and the save command; and the system's own answer, which
// has no DDE.
#include "digital/ExtProgLinks.h"
#include "digital/MixWUnit.h"
#include "platform/DDEClientItem.h"
#include "tests/digital/DigitalFixture.h"

#include <gmock/gmock.h>

#include <map>

namespace {

// A conversation that opens at once and keeps its link as "service|topic", which lets the item
// factory below check what the program asked for.
class TFakeConv : public TDDEClientConv {
public:
  bool SetLink(const QString& Service, const QString& Topic, QString&) override
  {
    Link = Service + "|" + Topic;
    return true;
  }
  bool OpenLink(QString&) override { return true; }
  void CloseLink() override {}
  bool PokeData(const QString&, const QByteArray&) override { return false; }
  QString Link;
};

class TFakeItem : public TDDEClientItem {
public:
  QString Text() const override { return Value; }
  // MixW reports a new text.
  void Change(const QString& Text)
  {
    // The value is stored before the callback runs, so a handler that reads Text() sees the same
    // text it was passed.
    Value = Text;
    OnChange(Text);
  }
  QString Value;
};

class MixWTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    // The factories are global and reached by reference; copies are kept because UseFakeDDE
    // overwrites them.
    FOldConv = DDEClientFactory();
    FOldItem = DDEClientItemFactory();
    FLinksPeer.EntryOpen = true;
    QObject::connect(&FLinks, &TDigitalLinks::EntrySaveRequested, &FLinks, [this] { ++FSaves; });
  }
  void TearDown() override
  {
    // The link goes before the factories and the base fixture it depends on. Deleting a null
    // pointer is harmless if no link was started.
    delete ActiveExtProg();
    DDEClientFactory() = FOldConv;
    DDEClientItemFactory() = FOldItem;
    TDigitalTest::TearDown();
  }
  // To be called before StartLink, whose TimerProc opens the conversation with whatever factories
  // are set then. Only the "Call" item starts with a text; the others start empty.
  void UseFakeDDE(const QString& CurrentCall)
  {
    DDEClientFactory() = [] { return std::make_unique<TFakeConv>(); };
    DDEClientItemFactory() = [this, CurrentCall](TDDEClientConv& Conv, const QString& Item) {
      EXPECT_EQ(static_cast<TFakeConv&>(Conv).Link, "MixW|QSO");
      auto item = std::make_unique<TFakeItem>();
      item->Value = Item == "Call" ? CurrentCall : QString();
      // The link owns the item; the map entry is valid only until that link is deleted, and the
      // next link replaces it.
      FItems[Item] = item.get();
      FItemOrder << Item;
      return item;
    };
  }
  TMixW_ExtProg* StartLink()
  {
    EXPECT_TRUE(StartExtProgLink(epMixW, FLinks));
    auto* link = dynamic_cast<TMixW_ExtProg*>(ActiveExtProg());
    // The timer's work is called directly, so the conversation is open on return without waiting
    // for a tick.
    link->TimerProc();
    return link;
  }

  TDDEClientFactory FOldConv;
  TDDEClientItemFactory FOldItem;
  std::map<QString, TFakeItem*> FItems;
  QStringList FItemOrder;
  int FSaves = 0;
};

}  // namespace

TEST_F(MixWTest, FifteenItemsAndMixWsCurrentCallTakenOver)
{
  UseFakeDDE("dl1abc");
  TMixW_ExtProg* link = StartLink();
  ASSERT_TRUE(link->Conversing());
  EXPECT_EQ(FItemOrder, QStringList({"Call", "Name", "Qth", "Domain", "County", "IOTA", "RstSnt", "RstRcv", "Manager",
                                     "Notes", "Loc", "Khz", "Mode", "Command", "Changed"}));
  // The call current in the other program is taken over at the start and put in upper case.
  EXPECT_EQ(link->Call(), "DL1ABC");
}

TEST_F(MixWTest, TheSameCallTwiceLeavesTheCallEmpty)
{
  UseFakeDDE(QString());
  TMixW_ExtProg* link = StartLink();
  // Surrounding blanks are trimmed before comparing. The first report sets OK1XYZ, an equal second
  // one empties the call, and a third sets it again because it now differs from the empty one.
  FItems["Call"]->Change(" OK1XYZ ");
  EXPECT_EQ(link->Call(), "OK1XYZ");
  FItems["Call"]->Change("OK1XYZ");
  EXPECT_EQ(link->Call(), "");
  FItems["Call"]->Change("OK1XYZ");
  EXPECT_EQ(link->Call(), "OK1XYZ");
}

TEST_F(MixWTest, KhzFollowsOnlyWithUseFreq)
{
  UseFakeDDE(QString());
  for (const bool useFreq : {false, true}) {
    // Ends the link of the former pass, so that the new one starts with the setting written below.
    delete ActiveExtProg();
    FSettings->WriteBool("MixW", "UseFreq", useFreq);
    TMixW_ExtProg* link = StartLink();
    FItems["Khz"]->Change("14070");
    // The item is in kHz and the link keeps Hz: 14070 * 1000 = 14070000. A text that is no number
    // leaves the last frequency standing.
    EXPECT_EQ(link->Freq(), useFreq ? 14070000 : 0);
    FItems["Khz"]->Change("not a number");
    EXPECT_EQ(link->Freq(), useFreq ? 14070000 : 0);
  }
}

TEST_F(MixWTest, CommandSaveSavesAndOtherTextsDoNothing)
{
  UseFakeDDE(QString());
  StartLink();
  // The match is case-sensitive and on the whole text, so "save" and "Saved" do nothing; only
  // blanks around it are ignored, as " Save " shows.
  for (const char* text : {"Clear", "save", "Saved", ""}) {
    FItems["Command"]->Change(text);
  }
  EXPECT_EQ(FSaves, 0);
  FItems["Command"]->Change(" Save ");
  EXPECT_EQ(FSaves, 1);
}

TEST_F(MixWTest, ThisSystemOpensNoConversationAndSaysSoOnce)
{
  // No fake factories here. StartLink already ran the timer once, so three attempts in all must
  // leave a single message.
  TMixW_ExtProg* link = StartLink();
  link->TimerProc();
  link->TimerProc();
  EXPECT_FALSE(link->Conversing());
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_THAT(FMessages[0].toStdString(), testing::HasSubstr("DDE is not available on this system."));
}
