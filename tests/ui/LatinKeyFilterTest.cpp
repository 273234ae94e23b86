// The layout-independent key filter: the translation table per mode, the X11
// key positions, and a real line edit typed on under a Cyrillic layout.

#include "Utils/TranslateKeyToLatin.h"
#include "ui/gui/LatinKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TTranslateCase {
  const char* Name;
  int Mode;
  char16_t Typed;
  int VirtualKey;
  bool Shift;
  bool Ctrl;
  bool Alt;
  char16_t Expected;  // 0: dropped
};

class TranslateKeyToLatinTest : public testing::TestWithParam<TTranslateCase> {};

TEST_P(TranslateKeyToLatinTest, GivesTheKeysLatinCharacter)
{
  const TTranslateCase& c = GetParam();
  TLatinKeyState state{c.VirtualKey, c.Shift, c.Ctrl, c.Alt};
  QChar key(c.Typed);
  TranslateKeyToLatin(key, c.Mode, state);
  EXPECT_EQ(key.unicode(), c.Expected);
  // The recorded key is used once.
  EXPECT_EQ(state.VirtualKey, 0);
  EXPECT_FALSE(state.Shift);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TranslateKeyToLatinTest,
    testing::Values(
        // Cyrillic letters on the letter keys type the Latin capitals.
        TTranslateCase{"CyrillicEfIsA", lkmCall, u'ф', 'A', false, false, false, u'A'},
        TTranslateCase{"CyrillicShiftedIsA", lkmLocator, u'Ф', 'A', true, false, false, u'A'},
        TTranslateCase{"LatinSmallIsCapital", lkmCall, u'q', 'Q', false, false, false, u'Q'},
        TTranslateCase{"Digit", lkmLocator, u'5', '5', false, false, false, u'5'},
        TTranslateCase{"Keypad", lkmIOTA, u'3', lvkNumpad0 + 3, false, false, false, u'3'},
        // Shift+7 gives "/" in every mode, 7 alone "7".
        TTranslateCase{"ShiftSevenCall", lkmCall, u'&', '7', true, false, false, u'/'},
        TTranslateCase{"ShiftSevenLocator", lkmLocator, u'&', '7', true, false, false, u'/'},
        TTranslateCase{"SevenLocator", lkmLocator, u'7', '7', false, false, false, u'7'},
        // Characters of the mode's set pass as typed.
        TTranslateCase{"QuestionKeptInCall", lkmCall, u'?', '7', true, false, false, u'?'},
        TTranslateCase{"PercentKeptInCall", lkmCall, u'%', '5', true, false, false, u'%'},
        TTranslateCase{"PercentNotInState", lkmState, u'%', '5', true, false, false, u'5'},
        TTranslateCase{"BackspaceKeptInLocator", lkmLocator, u'\b', 8, false, false, false, u'\b'},
        // The punctuation keys.
        TTranslateCase{"RussianPeriodOnSlashKey", lkmCall, u'.', lvkSlash, false, false, false, u'/'},
        TTranslateCase{"ShiftSlashIsQuestion", lkmIOTA, u',', lvkSlash, true, false, false, u'?'},
        TTranslateCase{"BeOnCommaKey", lkmState, u'б', lvkComma, false, false, false, u','},
        TTranslateCase{"YuOnPeriodKey", lkmState, u'ю', lvkPeriod, false, false, false, u'.'},
        TTranslateCase{"MinusKey", lkmLocator, u'-', lvkMinus, false, false, false, u'-'},
        // Dropped: a key without a Latin meaning, Ctrl or Alt, no key.
        TTranslateCase{"BracketKey", lkmCall, u'х', lvkBracketLeft, false, false, false, 0},
        TTranslateCase{"CtrlHeld", lkmCall, u'a', 'A', false, true, false, 0},
        TTranslateCase{"AltHeld", lkmCall, u'-', lvkMinus, false, false, true, 0},
        TTranslateCase{"NoKeyRecorded", lkmCall, u'A', 0, false, false, false, 0},
        TTranslateCase{"NoKeyEvenForSetChar", lkmCall, u'/', 0, false, false, false, 0}),
    [](const testing::TestParamInfo<TTranslateCase>& Info) { return std::string(Info.param.Name); });

TEST(LatinKeyPositions, X11KeyCodesNameTheUSKeys)
{
  EXPECT_EQ(VirtualKeyFromX11KeyCode(10), '1');
  EXPECT_EQ(VirtualKeyFromX11KeyCode(19), '0');
  EXPECT_EQ(VirtualKeyFromX11KeyCode(24), 'Q');
  EXPECT_EQ(VirtualKeyFromX11KeyCode(46), 'L');
  EXPECT_EQ(VirtualKeyFromX11KeyCode(58), 'M');
  EXPECT_EQ(VirtualKeyFromX11KeyCode(61), lvkSlash);
  EXPECT_EQ(VirtualKeyFromX11KeyCode(90), lvkNumpad0);
  EXPECT_EQ(VirtualKeyFromX11KeyCode(81), lvkNumpad0 + 9);
  EXPECT_EQ(VirtualKeyFromX11KeyCode(65), 0);  // space
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Ampersand, false), '7');
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Question, false), lvkSlash);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_5, true), lvkNumpad0 + 5);
  EXPECT_EQ(VirtualKeyFromQtKey(0x0444, false), 0);
}

// A key press as X11 delivers it under a Cyrillic (ЙЦУКЕН) layout.
void PressNative(QWidget* Editor, quint32 KeyCode, const QString& Text, Qt::KeyboardModifiers Modifiers = {})
{
  QKeyEvent press(QEvent::KeyPress, Text.isEmpty() ? 0 : Text.at(0).toUpper().unicode(), Modifiers, KeyCode, 0, 0,
                  Text);
  QApplication::sendEvent(Editor, &press);
}

TEST(LatinKeyFilter, CyrillicLayoutTypesALatinCall)
{
  QLineEdit edit;
  TLatinKeyFilter::Install(&edit, lkmCall);
  // в д 1 ф и с . on the keys D L 1 A B C and the slash key, then Shift+7.
  const std::vector<std::pair<quint32, QString>> keys = {{40, "в"}, {46, "д"}, {10, "1"}, {38, "ф"},
                                                         {56, "и"}, {54, "с"}, {61, "."}, {13, "4"}};
  for (const auto& [code, text] : keys) {
    PressNative(&edit, code, text);
  }
  EXPECT_EQ(edit.text(), QStringLiteral("DL1ABC/4"));
  // A bracket key and a Ctrl chord type nothing.
  PressNative(&edit, 34, QStringLiteral("х"));
  PressNative(&edit, 38, QStringLiteral("ф"), Qt::AltModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("DL1ABC/4"));
  // Backspace still edits.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("DL1ABC/"));
}

TEST(LatinKeyFilter, ShiftSevenAndLocatorMode)
{
  QLineEdit edit;
  TLatinKeyFilter::Install(&edit, lkmLocator);
  PressNative(&edit, 42, QStringLiteral("п"));
  PressNative(&edit, 28, QStringLiteral("е"));
  PressNative(&edit, 16, QStringLiteral("7"));
  PressNative(&edit, 16, QStringLiteral("?"), Qt::ShiftModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("GT7/"));
}

TEST(LatinKeyFilter, EventsWithoutNativeCodesUseTheQtKey)
{
  QLineEdit edit;
  TLatinKeyFilter::Install(&edit, lkmCall);
  QTest::keyClicks(&edit, QStringLiteral("ua9/p"));
  EXPECT_EQ(edit.text(), QStringLiteral("UA9/P"));
  // Ctrl+A still selects: shortcuts are the editor's business.
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit.selectedText(), QStringLiteral("UA9/P"));
}

}  // namespace
