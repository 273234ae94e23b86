// System-wide hot keys grabbed on a private Xvfb and pressed through xdotool
// (the XTEST extension, so the keys pass the server's grabs like typed ones).

#include "platform/GlobalHotKeys.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 20000;
constexpr int F1 = 112;
constexpr int F5 = 116;
constexpr int Grave = 192;

class GlobalHotKeysTest : public testing::Test {
protected:
  void SetUp() override
  {
    if (!TXvfbDisplay::Installed()) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    ASSERT_TRUE(FServer.Started());
    FKeys = CreateX11GlobalHotKeys(FServer.Display());
    ASSERT_NE(FKeys, nullptr);
    FKeys->OnHotKey = [this](int Id) { FPressed.push_back(Id); };
  }

  // Presses Key and waits until some hot key arrived.
  bool Press(const QString& Key)
  {
    const size_t before = FPressed.size();
    return FServer.RunXdotool({"key", Key}) && WaitForCondition(WaitMs, [&] { return FPressed.size() > before; });
  }

  TXvfbDisplay FServer;
  std::unique_ptr<TGlobalHotKeys> FKeys;
  std::vector<int> FPressed;
};

TEST_F(GlobalHotKeysTest, AGrabbedKeyReachesItsIdWhateverTheLockKeys)
{
  ASSERT_EQ(FKeys->Register(1, F1, ghmNone), ghrGrabbed);
  ASSERT_EQ(FKeys->Register(2, F1, ghmCtrl), ghrGrabbed);
  ASSERT_EQ(FKeys->Register(3, F5, ghmAlt), ghrGrabbed);
  ASSERT_EQ(FKeys->Register(4, Grave, ghmNone), ghrGrabbed);

  ASSERT_TRUE(Press("F1"));
  ASSERT_TRUE(Press("ctrl+F1"));
  ASSERT_TRUE(Press("alt+F5"));
  ASSERT_TRUE(Press("grave"));
  ASSERT_TRUE(FServer.RunXdotool({"key", "Num_Lock"}));
  ASSERT_TRUE(Press("F1"));
  EXPECT_EQ(FPressed, (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(GlobalHotKeysTest, AReleasedKeyIsNoLongerDelivered)
{
  ASSERT_EQ(FKeys->Register(1, F1, ghmNone), ghrGrabbed);
  ASSERT_EQ(FKeys->Register(2, F5, ghmNone), ghrGrabbed);
  FKeys->Unregister(1);

  ASSERT_TRUE(FServer.RunXdotool({"key", "F1"}));
  // F5 after F1: once it arrived, F1 would have arrived before it.
  ASSERT_TRUE(Press("F5"));
  EXPECT_EQ(FPressed, (std::vector<int>{2}));
}

TEST_F(GlobalHotKeysTest, AKeyHeldByAnotherProgramIsRefusedUntilItIsFree)
{
  std::unique_ptr<TGlobalHotKeys> other = CreateX11GlobalHotKeys(FServer.Display());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Register(7, F1, ghmCtrl), ghrGrabbed);

  EXPECT_EQ(FKeys->Register(1, F1, ghmCtrl), ghrHeldByOtherProgram);
  // The refused grab took nothing from the other program.
  std::vector<int> otherPressed;
  other->OnHotKey = [&](int Id) { otherPressed.push_back(Id); };
  ASSERT_TRUE(FServer.RunXdotool({"key", "ctrl+F1"}));
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return !otherPressed.empty(); }));

  other->Unregister(7);
  EXPECT_EQ(FKeys->Register(1, F1, ghmCtrl), ghrGrabbed);
  EXPECT_TRUE(Press("ctrl+F1"));
}

TEST_F(GlobalHotKeysTest, AKeyOutsideTheGrabbedSetIsNotPossible)
{
  EXPECT_EQ(FKeys->Register(1, 'A', ghmNone), ghrNotPossible);
}

}  // namespace
