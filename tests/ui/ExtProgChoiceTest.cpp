// The outside decoder program's choice: kept in the view, its mode group,
// and the checks before its link starts, which without a link says that it
// is not available.

#include "ui/ExtProgChoice.h"

#include "Utils/IniFile.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

namespace {

TExtProgMenuState Choice(const char* Program, bool Running)
{
  TExtProgMenuState state;
  state.Program = QLatin1String(Program);
  state.StartStopChecked = Running;
  return state;
}

TEST(ExtProgChoice, TheViewKeepsTheChoiceAndTheModeGroupFollowsIt)
{
  TQZIniFile view{QString()};
  SaveExtPogMenu(view, {QStringLiteral("CWGet"), true, 5, QStringLiteral("Use CWGet")});
  const TExtProgMenuState state = RestoreExtPogMenu(view, {});
  EXPECT_EQ(state.Program, QStringLiteral("CWGet"));
  EXPECT_EQ(state.ButtonImageIndex, 5);
  EXPECT_EQ(state.ButtonHint, QStringLiteral("Use CWGet"));
  EXPECT_TRUE(view.ReadBool(QStringLiteral("UseExtProg"), QStringLiteral("UseCWGetMenu_Checked"), false));
  EXPECT_FALSE(view.ReadBool(QStringLiteral("UseExtProg"), QStringLiteral("NotUseExtProgMenu_Checked"), true));

  const std::pair<TExtProgMenuState, const char*> modes[] = {{Choice("CWType", true), "CW"},
                                                             {Choice("WSJT", true), "DIGITAL"},
                                                             {Choice("MixW", true), "DIGITAL"},
                                                             {Choice("WSJT", false), ""},
                                                             {Choice("", true), ""}};
  for (const auto& [choice, mode] : modes) {
    EXPECT_EQ(GetExtProgMode(choice), QLatin1String(mode)) << choice.Program.toStdString();
  }
}

// The links started, by kind.
class TRecordingBridge : public TExtProgBridge {
public:
  bool Start(const TExtProgKind& Kind) override
  {
    Started.push_back(Kind.Kind);
    return true;
  }
  void Stop() override {}

  std::vector<int> Started;
};

TEST(ExtProgChoice, ADecoderWithoutItsLinkSaysNotAvailableAfterTheFileCheck)
{
  TQZIniFile main{QString()};
  TestMessages().Clear();
  // WSJT-X without a path may start: only the missing link stops it.
  EXPECT_FALSE(BeginUseExtProg(Choice("WSJT", false), main, nullptr));
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("WSJT link is not available on this system.")));
  TestMessages().Clear();
  main.WriteString(QStringLiteral("MixW"), QStringLiteral("ExePath"), QStringLiteral("/nowhere/mixw"));
  EXPECT_FALSE(BeginUseExtProg(Choice("MixW", false), main, nullptr));
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("MixW: File not found: /nowhere/mixw")));
  EXPECT_FALSE(TestMessages().AllText().contains(QStringLiteral("not available")));

  TRecordingBridge bridge;
  EXPECT_TRUE(BeginUseExtProg(Choice("JTDX", false), main, &bridge));
  EXPECT_TRUE(BeginUseExtProg(Choice("CWType", false), main, &bridge));
  // fldigi's link attaches to a running fldigi: a path is its own concern.
  TestMessages().Clear();
  EXPECT_TRUE(BeginUseExtProg(Choice("Fldigi", false), main, &bridge));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(bridge.Started, (std::vector<int>{1, 4, 6}));
}

}  // namespace
