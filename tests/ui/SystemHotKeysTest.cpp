// The program's system-wide hot keys on a private Xvfb: the keys pressed
// through xdotool (XTEST, so they pass the server's grabs) run the main
// window's commands; a second X client tells which keys the program holds.

#include "app/DigitalRegistration.h"
#include "controls/gui/EditQZ.h"
#include "digital/ExtProgLinks.h"
#include "digital/UseExtPrograms.h"
#include "platform/DXSoftAutomation.h"
#include "platform/GlobalHotKeys.h"
#include "station/Trx.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/ui/HotKeyFakes.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/HotKeyCommands.h"
#include "ui/MessagesList.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/ShowMessagesForm.h"
#include "ui/gui/SystemHotKeys.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 20000;
constexpr int F1 = 112;
constexpr int F3 = 114;
constexpr int F7 = 118;
constexpr int Grave = 192;

// An automation server of the DXSoft programs that records the macros run.
class TMacroServer final : public TDXSoftServer {
public:
  explicit TMacroServer(QStringList& Macros) : FMacros(Macros) {}
  bool Connect(QString&) override { return true; }
  void Disconnect() override {}
  void SendMacro(int Number) override { FMacros << QStringLiteral("macro %1").arg(Number); }

private:
  QStringList& FMacros;
};

class SystemHotKeysTest : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterMainHotKeyHooks(FHotKeys);
    RegisterSystemHotKeys();
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    SetGlobalHotKeys(nullptr);
    SetHotKeyCommands(nullptr);
  }
  // Starts the program with its keys on the private X server; false (the
  // test skipped) without Xvfb.
  bool StartOnXvfb()
  {
    if (!TXvfbDisplay::Installed()) {
      return false;
    }
    FServer = std::make_unique<TXvfbDisplay>();
    EXPECT_TRUE(FServer->Started());
    SetGlobalHotKeys(CreateX11GlobalHotKeys(FServer->Display()));
    FOther = CreateX11GlobalHotKeys(FServer->Display());
    Start();
    return FServer->Started() && FOther != nullptr && FForm != nullptr;
  }
  void Enable(const char* Setting, bool On) { FForm->MainIni()->WriteBool("HotKeys", Setting, On); }
  // True when the program holds the key: another X client cannot have it.
  bool ProgramHolds(int VirtualKey, int Modifiers)
  {
    const TGlobalHotKeyResult result = FOther->Register(1, VirtualKey, Modifiers);
    FOther->Unregister(1);
    return result == ghrHeldByOtherProgram;
  }
  QWidget* Window(const char* Name) { return FForm->FormVariable(QLatin1String(Name)); }
  QString Messages()
  {
    QCoreApplication::sendPostedEvents();
    return FForm->MessagesForm() ? FForm->MessagesForm()->MessagesMemo->Text() : PendingMessages().GetTextAndDelete();
  }

  std::unique_ptr<TXvfbDisplay> FServer;
  std::unique_ptr<TGlobalHotKeys> FOther;
  TRecordingHotKeyProgram FProgram;
  TMainHotKeyCommands FHotKeys{FProgram};
};

TEST_F(SystemHotKeysTest, GlobalKeysReachTheMainWindowsKeysUntilTheyAreReleased)
{
  if (!StartOnXvfb()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  QStringList reached;
  // A CwType link in use takes the function keys in CW: its automation
  // server hears macro 1 for F1, 12 more with Ctrl and 24 more with Alt.
  const TDXSoftAutomation automation = DXSoftAutomation();
  DXSoftAutomation().IsRegistered = [](const QString&) { return true; };
  DXSoftAutomation().Create = [&reached](const QString&) { return std::make_unique<TMacroServer>(reached); };
  TProgramDigitalLinks links;
  ASSERT_TRUE(StartExtProgLink(epCWType, links.Links()));
  Trx()->Active()->SetModeName(QStringLiteral("CW"), Trx()->Active()->TrxFreqTx());
  FProgram.Into = &reached;
  FForm->MainIni()->WriteString(QStringLiteral("HotKeys"), QStringLiteral("PAUSE"), QStringLiteral("[CALL]"));
  Enable("UseHotKeys", true);
  RegisterMainGlobalHotKeys();
  EXPECT_TRUE(ProgramHolds(F1, ghmNone));
  EXPECT_TRUE(ProgramHolds(F3, ghmAlt));

  for (const char* key : {"F1", "ctrl+F3", "alt+F12", "Pause"}) {
    ASSERT_TRUE(FServer->RunXdotool({"key", key}));
  }
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return reached.size() == 4; }));
  EXPECT_EQ(reached, (QStringList{"macro 1", "macro 15", "macro 36", "[CALL]"}));
  delete ActiveExtProg();
  DXSoftAutomation() = automation;
  FProgram.Into = &FProgram.Macros;

  UnRegisterMainGlobalHotKeys();
  EXPECT_FALSE(ProgramHolds(F1, ghmNone));
  EXPECT_FALSE(ProgramHolds(F3, ghmCtrl));
}

TEST_F(SystemHotKeysTest, NothingIsHeldWhileTheSettingIsOff)
{
  if (!StartOnXvfb()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  Enable("UseHotKeys", true);
  RegisterMainGlobalHotKeys();
  ASSERT_TRUE(ProgramHolds(F1, ghmNone));
  // The settings dialog's OK with the setting cleared gives the keys back.
  Enable("UseHotKeys", false);
  RegisterMainGlobalHotKeys();
  EXPECT_FALSE(ProgramHolds(F1, ghmNone));
  EXPECT_FALSE(ProgramHolds(F7, ghmCtrl));
}

TEST_F(SystemHotKeysTest, AKeyHeldByAnotherProgramIsToldInTheMessagesWindow)
{
  if (!StartOnXvfb()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  ASSERT_EQ(FOther->Register(9, F7, ghmCtrl), ghrGrabbed);
  Enable("UseHotKeys", true);
  RegisterMainGlobalHotKeys();
  const QString messages = Messages();
  EXPECT_TRUE(messages.contains(QStringLiteral("held by another program"))) << messages.toStdString();
  EXPECT_TRUE(messages.contains(QStringLiteral("Ctrl+F7"))) << messages.toStdString();
  EXPECT_FALSE(messages.contains(QStringLiteral(" F7"))) << messages.toStdString();
  // The other keys are held all the same.
  EXPECT_TRUE(ProgramHolds(F7, ghmNone));
}

TEST_F(SystemHotKeysTest, TheQSOEntryHoldsItsKeysWhileItIsShown)
{
  if (!StartOnXvfb()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  Enable("UseHotKeysQSOEntry", true);
  if (Window("QSOEntry") == nullptr) {
    FForm->WindowMenuClick(QStringLiteral("QSOEntryMenu"));
  }
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Window("QSOEntry") != nullptr; }));
  Window("QSOEntry")->hide();
  Window("QSOEntry")->show();
  EXPECT_TRUE(ProgramHolds(Grave, ghmNone));
  EXPECT_TRUE(ProgramHolds(Grave, ghmCtrl));
  // The grave accent from another program empties the call.
  auto* entry = static_cast<TQSOEntryForm*>(Window("QSOEntry"));
  entry->CallEdit->SetText(QStringLiteral("DL1ABC"));
  ASSERT_TRUE(FServer->RunXdotool({"key", "grave"}));
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return entry->CallEdit->Text().isEmpty(); }));

  FForm->WindowMenuClick(QStringLiteral("QSOEntryMenu"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Window("QSOEntry") == nullptr; }));
  EXPECT_FALSE(ProgramHolds(Grave, ghmNone));
  EXPECT_FALSE(ProgramHolds(Grave, ghmCtrl));
}

TEST_F(SystemHotKeysTest, WithoutAnX11DesktopTheMessagesWindowSaysSoOnce)
{
  Start();
  Enable("UseHotKeys", true);
  RegisterMainGlobalHotKeys();
  RegisterMainGlobalHotKeys();
  QString messages = Messages();
  EXPECT_EQ(messages.count(QStringLiteral("not available on this desktop (offscreen)")), 1) << messages.toStdString();

  // A Wayland session, whatever the platform plug-in.
  SetGlobalHotKeys(nullptr);
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  RegisterMainGlobalHotKeys();
  qunsetenv("WAYLAND_DISPLAY");
  messages = Messages();
  EXPECT_EQ(messages.count(QStringLiteral("not available on this desktop (Wayland)")), 1) << messages.toStdString();
}

}  // namespace
