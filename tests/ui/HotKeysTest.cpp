// The hot-key table: its file, its key texts, which of two equal bindings
// wins, the dispatcher by command number, key routing and text commands.

#include "tests/ui/HotKeyFakes.h"
#include "ui/HotKeyCommands.h"
#include "ui/HotKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ReadAll(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteAll(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

TEST(HotKeysTest, SaveWritesTheThreePartValuesAndLoadReadsThemBackOverTheDefaults)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("HotKeys.ini"));
  THotKeysList list;
  RegisterMainHotKeys(list);
  ASSERT_TRUE(list.SaveToIni(file, QLatin1String(MainHotKeysSection)));
  const QString text = ReadAll(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Rotor: Short path=83|C|A"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Round time to sec=84|*|A")));
  EXPECT_TRUE(text.contains(QStringLiteral("Correct RDA=0|*|*")));

  // A rebinding, an unbinding and broken values: the broken ones keep their
  // default, and the file's own header lines do not disturb the reading.
  WriteAll(file,
           "[MainHotKeys]\n"
           "Recalc statistic=75|*|A\n"
           "Active QSOEntry window=0|*|*\n"
           "Help=72|C\n"
           "Tune=x|*|A\n");
  list.LoadFromIni(file, QLatin1String(MainHotKeysSection));
  EXPECT_EQ(list.GetKeysStr(17, false), QStringLiteral("ALT+K"));
  EXPECT_EQ(list.GetKeysStr(1, true), QString());
  EXPECT_EQ(list.GetId('1', hksCtrl), -1);
  EXPECT_EQ(list.GetKeysStr(24, true), QStringLiteral("(CTRL+H)"));
  EXPECT_EQ(list.GetKeysStr(3000, false), QStringLiteral("ALT+U"));
  // A missing file changes nothing.
  list.LoadFromIni(folder.filePath(QStringLiteral("none.ini")), QLatin1String(MainHotKeysSection));
  EXPECT_EQ(list.GetKeysStr(17, false), QStringLiteral("ALT+K"));
}

TEST(HotKeysTest, TextToKeyCodeAndBack)
{
  struct TCase {
    const char* Text;
    quint16 Key;
    THotKeyShifts Shift;
    const char* Back;  // the text KeyCodeToText gives
  };
  const TCase cases[] = {
      {"CTRL+ALT+K", 'K', hksCtrl | hksAlt, "CTRL+ALT+K"},
      {"ALT+CTRL+K", 'K', hksCtrl | hksAlt, "CTRL+ALT+K"},
      {"alt+pagedown", 34, hksAlt, "ALT+PAGEDOWN"},
      {"CTRL+0", '0', hksCtrl, "CTRL+0"},
      {"SPACE", 32, hksNone, "SPACE"},
      {"Insert", 45, hksNone, "INSERT"},
      {"NUMPAD0", 96, hksNone, "NUMPAD0"},
      {"CTRL+NUMPAD9", 105, hksCtrl, "CTRL+NUMPAD9"},
      {"NUMPAD*", 106, hksNone, "NUMPAD*"},
      {"NUMPAD/", 111, hksNone, "NUMPAD/"},
      {"q", 'Q', hksNone, "Q"},
      {"F5", 0, hksNone, ""},
      {"None", 0, hksNone, ""},
      {"", 0, hksNone, ""},
  };
  for (const TCase& test : cases) {
    THotKeyShifts shift = hksNone;
    const quint16 key = TextToKeyCode(QLatin1String(test.Text), shift);
    EXPECT_EQ(key, test.Key) << test.Text;
    if (key != 0) {
      EXPECT_EQ(shift, test.Shift) << test.Text;
    }
    EXPECT_EQ(KeyCodeToText(key, shift), QLatin1String(test.Back)) << test.Text;
  }
}

TEST(HotKeysTest, TheFirstOfTwoEqualBindingsWinsAndShiftMatchesNothing)
{
  THotKeysList list;
  RegisterMainHotKeys(list);
  // Both flrig entries default to Ctrl+Alt+F: radio 1's comes first.
  EXPECT_EQ(list.GetId('F', hksCtrl | hksAlt), 550);
  list.SetKeysForIdStr(555, QStringLiteral("CTRL+ALT+G"));
  EXPECT_EQ(list.GetId('G', hksCtrl | hksAlt), 555);
  EXPECT_EQ(list.GetId('F', hksCtrl | hksAlt), 550);
  // Rebinding an earlier entry to a later one's key takes it over.
  list.SetKeysForIdStr(1, QStringLiteral("CTRL+2"));
  EXPECT_EQ(list.GetId('2', hksCtrl), 1);
  EXPECT_TRUE(list.IsHotKeysBusyStr(QStringLiteral("CTRL+2")));
  EXPECT_FALSE(list.IsHotKeysBusyStr(QStringLiteral("CTRL+1")));
  EXPECT_EQ(list.GetId('1', hksCtrl | hksShift), -1);
  // "None" unbinds: the entry is saved as 0 and no key reaches it.
  list.SetKeysForIdStr(1, QStringLiteral("None"));
  EXPECT_EQ(list.GetId(0, hksNone), -1);
  EXPECT_EQ(list.GetKeysStr(1, false), QString());
}

// Records what the dispatcher asked of the windows.
class DispatcherTest : public testing::Test {
protected:
  void SetUp() override
  {
    Commands.MissingWindowMenu = QStringLiteral("TelnetMenu");
    Commands.OpenWindows = {hwGrid, hwCW};
    Commands.Served = {900};
    SetHotKeyCommands(&Commands);
  }
  void TearDown() override { SetHotKeyCommands(nullptr); }

  TRecordingHotKeyCommands Commands;
  QStringList& Calls = Commands.Calls;
  QString& ModeGroup = Commands.Group;
};

TEST_F(DispatcherTest, RunsEachCommandThroughItsWindowOrAnswersFalse)
{
  struct TCase {
    THotKeySender Sender;
    int Id;
    bool Used;
    const char* Call;  // empty: nothing asked
  };
  const TCase cases[] = {
      {hsOther, -1, false, ""},
      {hsOther, 1, true, "window QSOEntryMenu"},
      {hsOther, 2, true, "window GridMenu"},
      {hsOther, 9, false, "window TelnetMenu"},
      {hsOther, 57, true, "window eQSLSearchMenu"},
      {hsOther, 545, true, "radio 545"},
      {hsGrid, 105, true, "grid 105"},
      {hsOther, 105, false, ""},
      {hsOther, 200, false, ""},
      {hsOther, 900, true, "command 900"},
      {hsOther, 1002, true, "cw 1002"},
      // Known commands whose subsystem is not there answer false.
      {hsOther, 11, false, ""},
      {hsOther, 3000, false, ""},
  };
  for (const TCase& test : cases) {
    Calls.clear();
    EXPECT_EQ(MainHotKey(test.Sender, test.Id), test.Used) << test.Id;
    EXPECT_EQ(Calls.join(u','), QLatin1String(test.Call)) << test.Id;
  }
  // Outside CW the speed keys have no window.
  ModeGroup = QStringLiteral("PHONE");
  EXPECT_FALSE(MainHotKey(hsOther, 1002));
  // Without the program's commands every key goes on to its window.
  SetHotKeyCommands(nullptr);
  EXPECT_FALSE(MainHotKey(hsOther, 1));
}

TEST_F(DispatcherTest, KeyRouting)
{
  EXPECT_EQ(KeyRoute(0, hksNone, -1), krNone);
  EXPECT_EQ(KeyRoute(hvkEscape, hksShift, -1), krFunctionKey);
  EXPECT_EQ(KeyRoute(hvkF1 + 4, hksCtrl, -1), krFunctionKey);
  EXPECT_EQ(KeyRoute('A', hksNone, -1), krTyping);
  EXPECT_EQ(KeyRoute(190, hksNone, -1), krTyping);
  // A bound key, a modifier, or a key that is not typing goes to the
  // dispatcher (Shift+Ctrl+1 too, which matches no entry).
  EXPECT_EQ(KeyRoute(hvkSpace, hksNone, 111), krHotKey);
  EXPECT_EQ(KeyRoute('1', hksCtrl | hksShift, -1), krHotKey);
  EXPECT_EQ(KeyRoute(36, hksNone, -1), krHotKey);
}

TEST_F(DispatcherTest, TextCommandsRunTheirGroupsAndSendTheRest)
{
  DoKeyCommand(QStringLiteral("[RX]CQ TEST"));
  EXPECT_EQ(Calls, QStringList({"macro [RX]", "tx off", "cw text CQ TEST"}));
  Calls.clear();
  DoKeyCommand(QStringLiteral("[CALL][TX]5NN [NR[1]]"));
  EXPECT_EQ(Calls, QStringList({"macro [CALL]", "cw text [TX]5NN [NR[1]]"}));
  Calls.clear();
  // An unclosed group ends the loop and goes on as text.
  DoKeyCommand(QStringLiteral("[CALL"));
  EXPECT_EQ(Calls, QStringList({"cw text [CALL"}));
  Calls.clear();
  ModeGroup = QStringLiteral("DIGITAL");
  DoKeyCommand(QStringLiteral("[MYCALL]"));
  DoKeyCommand(QStringLiteral("TU 73"));
  EXPECT_EQ(Calls, QStringList({"macro [MYCALL]", "digital text TU 73"}));
  Calls.clear();
  ModeGroup = QStringLiteral("PHONE");
  DoKeyCommand(QStringLiteral("TU"));
  EXPECT_TRUE(Calls.isEmpty());
}

}  // namespace
