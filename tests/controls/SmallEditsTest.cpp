/*
 * Checks an address edit made of four number boxes, a floating-point spin edit and a panel at two
 * levels. The plain functions come first and need no widget: text goes to boxes and to a 32-bit
 * value, sizes to a layout, and numbers to text and back. The tests on the Widgets fixture then
 * drive live controls, where needed with synthetic keys and focus changes. Beeps are counted
 * through a handler and message boxes are read from a recording sink.
 */
#include "controls/FloatSpinEditLogic.h"
#include "controls/IPEditLogic.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "controls/gui/IPEdit.h"
#include "controls/gui/PanelQZ.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/SystemBeep.h"
#include "platform/MessageBus.h"
#include "tests/support/RecordingMessageSink.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TIPBoxTexts Boxes(const char* A, const char* B, const char* C, const char* D)
{
  return {QString::fromLatin1(A), QString::fromLatin1(B), QString::fromLatin1(C), QString::fromLatin1(D)};
}

TEST(IPEditLogic, DottedTextFillsTheBoxes)
{
  struct Case {
    const char* Text;
    TIPBoxTexts Expected;
  };
  // A numeric part is held to 0 to 255, an empty or non-numeric part becomes 0, and a fifth part
  // is dropped. Digits in range stay as typed, so 007 keeps its zeros.
  const Case cases[] = {{"192.168.1", Boxes("192", "168", "1", "9")},
                        {"300.1.2.3", Boxes("255", "1", "2", "3")},
                        {"a.b.c.d", Boxes("0", "0", "0", "0")},
                        {" 10.0.0.1 ", Boxes("10", "0", "0", "1")},
                        {"1.2.3.4.5", Boxes("1", "2", "3", "4")},
                        {"-5..007", Boxes("0", "0", "007", "9")},
                        {"", Boxes("0", "9", "9", "9")}};
  for (const Case& c : cases) {
    // The boxes start at 9 to show which ones a short text leaves alone: an empty text counts as
    // one empty part, so only the first box turns to 0.
    TIPBoxTexts boxes = Boxes("9", "9", "9", "9");
    SetIPBoxTexts(QString::fromLatin1(c.Text), boxes);
    EXPECT_EQ(boxes, c.Expected) << c.Text;
  }
}

TEST(IPEditLogic, ValueRoundTrip)
{
  // The first box is the highest byte: 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 1 = 3232235777, too
  // large for a signed 32-bit type.
  EXPECT_EQ(IPBoxesFromValue(3232235777u), Boxes("192", "168", "1", "1"));
  EXPECT_EQ(IPBoxesValue(Boxes("192", "168", "1", "1")), 3232235777u);
  EXPECT_EQ(IPBoxesValue(Boxes("255", "255", "255", "255")), 0xFFFFFFFFu);
  EXPECT_EQ(IPBoxesText(Boxes("224", "0", "0", "1")), QStringLiteral("224.0.0.1"));
}

TEST(IPEditLogic, LayoutGrowsFirstThenPlaces)
{
  TIPEditMetrics m{100, 10, 98, 8, 4, 21, 13};
  // The frame takes 10 - 8 = 2 pixels, so 13 pixels of text need a height of 15.
  EXPECT_EQ(LayoutIPEdit(m).NewHeight, 15);
  m = {90, 21, 88, 19, 4, 21, 13};
  // Four boxes of 21, three dots of 4 and the frame's 2 make 98, more than the 90 given.
  EXPECT_EQ(LayoutIPEdit(m).NewWidth, 2 + 4 * 21 + 12);
  m = {130, 21, 128, 19, 4, 21, 13};
  const TIPEditLayout layout = LayoutIPEdit(m);
  // Zero means that the width suffices and stays.
  EXPECT_EQ(layout.NewWidth, 0);
  // (130 - 2 - 12) / 4 = 29 per box, each followed by its dot.
  EXPECT_EQ(layout.Boxes[1], QRect(33, 3, 29, 13));
  // Box 1 starts at 29 + 4 = 33 and its dot at 33 + 29 = 62; (19 - 13) / 2 = 3 centres both
  // vertically.
  EXPECT_EQ(layout.Dots[1], QRect(62, 3, 4, 13));
}

TEST(FloatSpinEditLogic, ValueTexts)
{
  struct Case {
    double Value;
    int Decimal;
    const char* Text;
  };
  // Writing rounds to the given decimals, then drops trailing zeros and a bare separator:
  // 14125.999 becomes 14126.00 and so 14126. A negative number that rounds to zero loses its sign,
  // and 0.125, which a double holds exactly, ends at 0.12.
  const Case cases[] = {{14125.05, 2, "14125.05"}, {14125.1, 2, "14125.1"}, {14125.999, 2, "14126"},
                        {1.05, 2, "1.05"},         {2.50, 2, "2.5"},        {3.999, 2, "4"},
                        {-0.25, 2, "-0.25"},       {-0.001, 2, "0"},        {7.6, 0, "8"},
                        {0.125, 2, "0.12"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloatSpinText(c.Value, c.Decimal, 0, 0, QLatin1Char('.')), QString::fromLatin1(c.Text)) << c.Value;
  }
  // The limits apply before the text is made, so 12 shows as 10.
  EXPECT_EQ(FloatSpinText(12, 2, 1, 10, QLatin1Char('.')), QStringLiteral("10"));
  EXPECT_EQ(FloatSpinText(1.5, 2, 0, 0, QLatin1Char(',')), QStringLiteral("1,5"));
  EXPECT_DOUBLE_EQ(HoldInLimits(12, 1, 10), 10);
  // Equal limits mean no limits, so -3 stays although both are 0.
  EXPECT_DOUBLE_EQ(HoldInLimits(-3, 0, 0), -3);
}

TEST(FloatSpinEditLogic, ReadingTypedTexts)
{
  struct Case {
    const char* Text;
    int Decimal;
    double Value;
    bool Ok;
  };
  // Reading cuts surplus decimals where writing rounds: 14125.057 gives 14125.05. The cut also
  // removes the x of 1.05x, so that text is still readable. An empty text is a valid 0, while an
  // unreadable one gives 0 with ok false, as does a separator when no decimals are allowed.
  const Case cases[] = {{"14125.057", 2, 14125.05, true},
                        {"-0.25", 2, -0.25, true},
                        {"", 2, 0, true},
                        {"42", 2, 42, true},
                        {"-5.5", 1, -5.5, true},
                        {"3.", 2, 3, true},
                        {"1.5", 0, 0, false},
                        {"x.5", 2, 0, false},
                        {"abc", 2, 0, false},
                        {"1.05x", 2, 1.05, true}};
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(ReadFloatSpinText(QString::fromLatin1(c.Text), c.Decimal, QLatin1Char('.'), ok), c.Value)
        << c.Text;
    EXPECT_EQ(ok, c.Ok) << c.Text;
  }
}

TEST(FloatSpinEditLogic, TypedCharacters)
{
  const QChar sep = QLatin1Char('.');
  for (const char* allowed : {"+", "-", "0", "9", ".", "\b", "\x03"}) {
    EXPECT_TRUE(FloatSpinKeyAllowed(QLatin1Char(allowed[0]), true, sep)) << allowed;
  }
  for (const char* refused : {"a", ",", " ", "\r"}) {
    EXPECT_FALSE(FloatSpinKeyAllowed(QLatin1Char(refused[0]), true, sep)) << refused;
  }
  // With the second argument false, digits and Backspace are refused, but 0x03, the character of
  // Ctrl+C, still passes.
  EXPECT_FALSE(FloatSpinKeyAllowed(QLatin1Char('5'), false, sep));
  EXPECT_FALSE(FloatSpinKeyAllowed(QChar(0x08), false, sep));
  EXPECT_TRUE(FloatSpinKeyAllowed(QChar(0x03), false, sep));
}

// Types each character into whichever widget has the focus at that moment.
void TypeIntoFocus(const QString& Text)
{
  // The focus is looked up again for each character because the previous one may have moved it to
  // another box.
  for (const QChar c : Text) {
    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
}

class Widgets : public testing::Test {
protected:
  void SetUp() override
  {
    // The handler captures this fixture, so TearDown must replace it before the fixture is
    // destroyed.
    SetSystemBeepHandler([this] { ++Beeps; });
    Window.resize(300, 120);
  }
  void TearDown() override { SetSystemBeepHandler({}); }
  void ShowAndFocus(QWidget* Widget)
  {
    Window.show();
    Window.activateWindow();
    // Focus events reach a widget only in an active window, so this wait must come before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Widget->setFocus();
  }

  // Parent of the controls that the tests create with new; it deletes them when the fixture ends.
  QWidget Window;
  int Beeps = 0;
};

TEST_F(Widgets, TypingAnAddressMovesFromBoxToBox)
{
  auto* edit = new TIPEdit(&Window);
  auto* after = new QLineEdit(&Window);
  after->move(0, 60);
  int changes = 0;
  int entered = 0;
  int left = 0;
  edit->OnChange = [&changes](TIPEdit*) { ++changes; };
  edit->OnEnter = [&entered](TIPEdit*) { ++entered; };
  edit->OnExit = [&left](TIPEdit*) { ++left; };
  edit->SetText(QStringLiteral("0.0.0.0"));
  ShowAndFocus(edit);
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(edit->Box(0)->hasFocus());
  // The box holds a 0 that the first typed digit has to replace.
  edit->Box(0)->selectAll();
  TypeIntoFocus(QStringLiteral("10.0.0.1"));
  // Each box's text is replaced, so the dots' focus moves land on selected text.
  EXPECT_EQ(edit->Text(), QStringLiteral("10.0.0.1"));
  EXPECT_EQ(edit->Value(), 0x0A000001u);
  EXPECT_GT(changes, 0);
  // Three digits move on by themselves; letters are refused.
  edit->FocusBox(0);
  // The x is dropped, so 192 fills box 0 and 168 fills box 1, each passing the focus on with its
  // third digit.
  TypeIntoFocus(QStringLiteral("19x2168"));
  EXPECT_EQ(edit->Box(0)->text(), QStringLiteral("192"));
  EXPECT_EQ(edit->Box(1)->text(), QStringLiteral("168"));
  EXPECT_TRUE(edit->Box(2)->hasFocus());
  // Page Down raises the number, Left at the start goes back.
  QTest::keyClick(edit->Box(2), Qt::Key_Home);
  QTest::keyClick(edit->Box(2), Qt::Key_Left);
  EXPECT_TRUE(edit->Box(1)->hasFocus());
  QTest::keyClick(edit->Box(1), Qt::Key_PageDown);
  EXPECT_EQ(edit->Box(1)->text(), QStringLiteral("169"));
  // Leaving a box holds its number to 255.
  edit->Box(1)->setText(QStringLiteral("999"));
  after->setFocus();
  EXPECT_EQ(edit->Box(1)->text(), QStringLiteral("255"));
  // The moves between the boxes did not count as leaving; only the step to the other edit did.
  EXPECT_EQ(left, 1);
}

TEST_F(Widgets, SpinEditHoldsLimitsAndReadsTheTextOnLeaving)
{
  auto* spin = new TFloatSpinEditQZ(&Window);
  auto* after = new QLineEdit(&Window);
  after->move(0, 60);
  spin->resize(120, 10);
  spin->SetMinValue(1);
  spin->SetMaxValue(10);
  spin->SetValue(12);
  EXPECT_EQ(spin->Value(), 10);
  EXPECT_EQ(spin->text(), QStringLiteral("10"));
  // Setting both limits to 0 lifts them, otherwise 14125.999 would be held to 10.
  spin->SetMinValue(0);
  spin->SetMaxValue(0);
  spin->SetValue(14125.999);
  EXPECT_EQ(spin->text(), QStringLiteral("14126"));

  ShowAndFocus(spin);
  // Too low a control is made as high as its text needs.
  EXPECT_GE(spin->height(), QFontMetrics(spin->font()).height());
  // Getting the focus selects the whole text, so the typing below replaces it.
  EXPECT_EQ(spin->selectedText(), spin->text());
  QTest::keyClicks(spin, QStringLiteral("14125.057"));
  QTest::keyClick(spin, Qt::Key_Return);
  // Return only beeps; the typed text stays unread until the focus leaves.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(spin->text(), QStringLiteral("14125.057"));
  after->setFocus();
  EXPECT_DOUBLE_EQ(spin->Value(), 14125.05);
  EXPECT_EQ(spin->text(), QStringLiteral("14125.05"));

  // The arrow keys step; a read-only edit beeps instead.
  spin->setFocus();
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(spin->Value(), 14126.05);
  spin->setReadOnly(true);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(spin->Value(), 14126.05);
  // The count includes the beep from Return, so the Up step made none.
  EXPECT_EQ(Beeps, 2);
}

TEST_F(Widgets, SpinEditReportsTextItCannotRead)
{
  auto* spin = new TFloatSpinEditQZ(&Window);
  spin->SetValue(5);
  spin->setText(QStringLiteral("1.2.3"));
  // Setting the text alone does not read it; this call does, without a focus change.
  spin->CheckValue();
  EXPECT_EQ(spin->Value(), 0);
  const auto messages = TestMessages().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, MessageBoxText(QStringLiteral("Not valid value! Value: 1.2.3")));
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Error!"));
  // The show-again message writes the value anew.
  spin->setText(QStringLiteral("junk"));
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  TBusMessageEvent again(TFloatSpinEditQZ::cShowValueMessage, 0, 0);
  QCoreApplication::sendEvent(spin, &again);
  EXPECT_EQ(spin->text(), QStringLiteral("0"));
}

TEST_F(Widgets, PanelPaintsOnlyThroughItsHandler)
{
  TPanelQZ panel;
  panel.resize(40, 20);
  // The attribute tells Qt not to erase the background first, so the handler has to cover the
  // whole area.
  EXPECT_TRUE(panel.testAttribute(Qt::WA_OpaquePaintEvent));
  panel.OnPaint = [](TPanelQZ* Sender, QPainter& Canvas) { Canvas.fillRect(Sender->rect(), Qt::magenta); };
  EXPECT_EQ(panel.grab().toImage().pixelColor(20, 10), QColor(Qt::magenta));
}

}  // namespace
