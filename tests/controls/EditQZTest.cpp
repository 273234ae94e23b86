/*
 * Drives the editor widget as a user and as a program would, and compares its text, caret,
 * selection and change count. The fixture shows and focuses a new editor for each test, with a
 * handler that counts changes. Tests either call the editor's methods or send real key, mouse and
 * wheel events. Those that hit-test by mouse or read the visible range call grab() first, because
 * these depend on what was last drawn. Carets are given as column then line, both from 0.
 */
#include "controls/gui/EditQZ.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditQZ : public testing::Test {
protected:
  void SetUp() override
  {
    Edit = std::make_unique<TEditQZ>();
    // A fixed-pitch font lets CharWidth(), measured on one letter, stand for every character in
    // the position checks.
    Edit->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    Edit->resize(300, 200);
    Edit->show();
    Edit->activateWindow();
    // Keyboard focus only takes hold in an active window, and the focus tests rely on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Edit.get()));
    Edit->setFocus();
    // Attached last, so nothing done during set-up is counted.
    Edit->OnChange = [this](TEditQZ*) { ++Changes; };
  }

  // Sends one key event per character, so the text takes the typing path; Paste hands over the
  // whole text at once.
  void Type(const QString& Text) { QTest::keyClicks(Edit.get(), Text); }
  void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { QTest::keyClick(Edit.get(), K, Modifiers); }
  void Paste(const QString& Text)
  {
    // Overwrites the application's clipboard, so the text is set right before each paste.
    QGuiApplication::clipboard()->setText(Text);
    Edit->PasteFromClipboard();
  }
  int CharWidth() const { return QFontMetrics(Edit->font()).horizontalAdvance(QLatin1Char('W')); }

  std::unique_ptr<TEditQZ> Edit;
  int Changes = 0;
};

TEST_F(EditQZ, MaxCountDropsTheTopLineAndKeepsTheCaretOnItsText)
{
  Edit->SetMaxCount(50);
  for (int i = 1; i <= 50; ++i) {
    Edit->AddLine(QStringLiteral("line %1").arg(i));
  }
  ASSERT_EQ(Edit->StringListAttr().Count(), 50);
  Edit->SetCaretXY({3, 20});
  const QString caretLine = Edit->GetStrings(20);
  Changes = 0;
  Edit->AddLine(QStringLiteral("line 51"));
  // Adding a line and dropping another still counts as one change.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Edit->StringListAttr().Count(), 50);
  EXPECT_EQ(Edit->GetStrings(Edit->CaretY()), caretLine);
  EXPECT_EQ(Edit->CaretX(), 3);
  // A limit of 0 leaves the stored one.
  Edit->SetMaxCount(0);
  EXPECT_EQ(Edit->MaxCount(), 50);
}

TEST_F(EditQZ, SettingTextFiresOneChangeAndPutsTheCaretAtTheEnd)
{
  Edit->AddString(QStringLiteral("0123456789"));
  Edit->SetReadOnlyPos(5);
  Changes = 0;
  Edit->SetText(QStringLiteral("one\r\ntwo\nthree"));
  EXPECT_EQ(Changes, 1);
  // A lone line feed is accepted as a break, but the text is given back with CR LF throughout.
  EXPECT_EQ(Edit->Text(), QStringLiteral("one\r\ntwo\r\nthree"));
  EXPECT_EQ(Edit->CaretY(), 2);
  EXPECT_EQ(Edit->CaretX(), 5);
  // The protected prefix belonged to the old text, so replacing the text clears it.
  EXPECT_EQ(Edit->ReadOnlyPos(), 0);
}

TEST_F(EditQZ, OneChangePerAppend)
{
  Edit->AddString(QStringLiteral("a"));
  Edit->AddString(QStringLiteral("b\r\nc"), Qt::red, Qt::white, fsBold);
  Edit->AddLine(QStringLiteral("d"));
  EXPECT_EQ(Changes, 3);
  // AddString goes on in the last line, so "a" and "b" join. AddLine starts a new line behind "c"
  // and ends it with a break. An inner break does not add a second notice.
  EXPECT_EQ(Edit->Text(), QStringLiteral("ab\r\nc\r\nd\r\n"));
  EXPECT_EQ(Edit->StringListAttr().GetStrings(1)->GetItem(0)->FontColor, QColor(Qt::red).rgb());
}

TEST_F(EditQZ, ReadOnlyPrefixBlocksBackspaceButNotTyping)
{
  Edit->AddString(QStringLiteral("0123456789"));
  // Characters 0 to 9 are protected. At position 10 Backspace would remove the last of them and is
  // refused, while typing there goes behind the prefix and is allowed.
  Edit->SetReadOnlyPos(10);
  Edit->SetTextPosition(10);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->Text(), QStringLiteral("0123456789"));
  // The refused key must not leave a selection behind either.
  EXPECT_EQ(Edit->SelLength(), 0);
  Type(QStringLiteral("ab"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("0123456789ab"));
  Edit->SetTextPosition(4);
  Type(QStringLiteral("x"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("0123456789ab"));

  // Read-only stops the user's input; text added by the program still goes in.
  Edit->SetReadOnly(true);
  Edit->AddString(QStringLiteral("!"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("0123456789ab!"));
}

TEST_F(EditQZ, CharCaseConvertsTypedAndPastedText)
{
  Edit->SetCharCase(ecUpperCase);
  Type(QStringLiteral("dl1"));
  Paste(QStringLiteral("abc"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("DL1ABC"));
}

TEST_F(EditQZ, MaxLengthLimitsPastedText)
{
  Edit->SetMaxLength(5);
  Type(QStringLiteral("abcd"));
  // Four characters are there and five allowed, so only the "1" goes in; the next paste finds no
  // room.
  Paste(QStringLiteral("123"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcd1"));
  Paste(QStringLiteral("456"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcd1"));
}

TEST_F(EditQZ, PastingTwoLinesInTheMiddleLeavesTheRestBehind)
{
  Edit->SetText(QStringLiteral("abXY"));
  Edit->SetCaretXY({2, 0});
  Paste(QStringLiteral("12\r\n34"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("ab12\r\n34XY"));
  // The caret ends behind the pasted "34", before the "XY" that moved down with it.
  EXPECT_EQ(Edit->CaretX(), 2);
  EXPECT_EQ(Edit->CaretY(), 1);

  QString handed;
  // Once a handler is set it receives the text in place of the editor, which inserts nothing
  // itself.
  Edit->OnPasteFromClipboard = [&](TEditQZ*, const QString& S) { handed = S; };
  Paste(QStringLiteral("zz"));
  EXPECT_EQ(handed, QStringLiteral("zz"));
  EXPECT_EQ(Edit->Text(), QStringLiteral("ab12\r\n34XY"));
}

TEST_F(EditQZ, BackspaceAtLineStartBehindSoftAndHardBreaks)
{
  Edit->SetText(QStringLiteral("ab\r\ncd"));
  Edit->SetCaretXY({0, 1});
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcd"));
  EXPECT_EQ(Edit->CaretX(), 2);

  // Behind a soft break the last character of the line above goes.
  TStringListAttr& list = Edit->StringListAttr();
  // Cuts "abcd" into "ab" and "cd" by hand, the way wrapping does, without a break in the text.
  // Backspace therefore has no break to remove and takes the "b".
  list.InsertLine(1, list.GetStrings(0)->Split(2, false));
  ASSERT_EQ(list.Count(), 2);
  Edit->SetCaretXY({0, 1});
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Edit->Text(), QStringLiteral("acd"));

  // Delete at the end of a line before a hard break joins the lines.
  Edit->SetText(QStringLiteral("ab\r\ncd"));
  Edit->SetCaretXY({2, 0});
  Key(Qt::Key_Delete);
  EXPECT_EQ(Edit->Text(), QStringLiteral("abcd"));
}

TEST_F(EditQZ, ArrowKeysMoveAndSelect)
{
  Edit->SetText(QStringLiteral("first line\r\nab\r\nthird"));
  Edit->SetCaretXY({3, 0});
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Edit->SelStartX(), 3);
  EXPECT_EQ(Edit->SelStartY(), 0);
  EXPECT_EQ(Edit->SelEndX(), 2);  // line 1 is shorter
  EXPECT_EQ(Edit->SelEndY(), 1);
  // Moving without Shift also drops the selection.
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(Edit->CaretX(), 1);  // one character, not one word
  EXPECT_EQ(Edit->SelLength(), 0);
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_EQ(Edit->CaretY(), 0);  // into the end of the line above
  EXPECT_EQ(Edit->CaretX(), 10);
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Edit->CaretY(), 2);
  EXPECT_EQ(Edit->CaretX(), 5);
  Key(Qt::Key_Return);
  // Return at the very end adds a break, so the text now ends with one.
  EXPECT_EQ(Edit->Text(), QStringLiteral("first line\r\nab\r\nthird\r\n"));
}

TEST_F(EditQZ, LineOperationsWithoutNotices)
{
  Edit->SetText(QStringLiteral("a\r\nb"));
  Changes = 0;
  Edit->SetStrings(1, QStringLiteral("changed"));
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Edit->GetStrings(1), QStringLiteral("changed"));
  Edit->DeleteLine(1);
  EXPECT_EQ(Edit->Text(), QStringLiteral("a\r\n"));
}

TEST_F(EditQZ, WheelAtTheEndFiresButDoesNotScroll)
{
  for (int i = 0; i < 40; ++i) {
    Edit->AddLine(QString::number(i));
  }
  Edit->ScrollToBottom();
  const int first = Edit->FirstVisibleLine();
  ASSERT_GT(first, 0);
  int scrolled = 0;
  Edit->OnFirstVisibleLineChange = [&](TEditQZ*) { ++scrolled; };
  // One wheel notch is 120 units; a negative value scrolls down.
  QWheelEvent down(QPointF(10, 10), Edit->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Edit.get(), &down);
  EXPECT_EQ(Edit->FirstVisibleLine(), first);
  // The notice comes even though the first line did not move.
  EXPECT_EQ(scrolled, 1);
  QWheelEvent up(QPointF(10, 10), Edit->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Edit.get(), &up);
  // One notch moves three lines.
  EXPECT_EQ(Edit->FirstVisibleLine(), first - 3);
}

TEST_F(EditQZ, ClickPositionsAndTheLowestQuarterOfALine)
{
  Edit->SetText(QStringLiteral("abcdef\r\nghijkl\r\nmnopqr"));
  Edit->grab();  // hit-testing uses the drawn cells
  const int height = Edit->StringListAttr().FontHeight();
  const QRect text = Edit->EditorTextRect();
  struct TCase {
    int Y;
    int Line;
  };
  const TCase cases[] = {{0, 0},          {height / 2, 0},     {height - 2, 1},
                         {height + 1, 1}, {2 * height - 1, 2}, {10 * height, 2}};
  for (const TCase& c : cases) {
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 1, text.top() + c.Y));
    EXPECT_EQ(Edit->CaretY(), c.Line) << "y " << c.Y;
  }
  // The right half of a cell is the next column.
  const int w = CharWidth();
  // One pixel short of the end of column 2, so in its right half.
  QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 2 * w + w - 1, text.top() + 2));
  EXPECT_EQ(Edit->CaretX(), 3);
  int x = 0;
  int y = 0;
  Edit->CursorToMouse(3, 0, x, y);
  EXPECT_EQ(x, text.left() + 3 * w);
  EXPECT_EQ(y, text.top());
}

TEST_F(EditQZ, DoubleClickSelectsTheWordAndRightClickKeepsTheSelection)
{
  Edit->SetText(QStringLiteral("CQ DL1ABC, test"));
  Edit->grab();
  int x = 0;
  int y = 0;
  Edit->CursorToMouse(9, 0, x, y);  // the comma behind the call
  QTest::mouseDClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 1, y + 2));
  EXPECT_EQ(Edit->SelText(), QStringLiteral("DL1ABC"));
  // Column 5 lies inside the selected word, columns 3 to 8. A right click there keeps the
  // selection; one at column 13 lies outside and clears it.
  Edit->CursorToMouse(5, 0, x, y);
  QTest::mousePress(Edit.get(), Qt::RightButton, Qt::NoModifier, QPoint(x + 1, y + 2));
  QTest::mouseRelease(Edit.get(), Qt::RightButton, Qt::NoModifier, QPoint(x + 1, y + 2));
  EXPECT_EQ(Edit->SelText(), QStringLiteral("DL1ABC"));
  Edit->CursorToMouse(13, 0, x, y);
  QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, QPoint(x + 1, y + 2));
  EXPECT_EQ(Edit->SelLength(), 0);

  Edit->SelectAll();
  Edit->clearFocus();
  EXPECT_EQ(Edit->SelLength(), 0);
}

TEST_F(EditQZ, WordWrapLaysOutAndKeepsTheCaretOnResize)
{
  Edit->SetScrollBars(ssBoth);
  Edit->SetWordWrap(true);
  // Both bars were asked for, but wrapped text never needs the horizontal one, and its offset
  // stays at 0.
  EXPECT_TRUE(Edit->HorzScrollBar()->isHidden());
  Edit->SetOffsetX(-20);
  EXPECT_EQ(Edit->OffsetX(), 0);
  const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog again and again");
  Edit->SetText(words);
  EXPECT_GT(Edit->StringListAttr().Count(), 1);
  EXPECT_EQ(Edit->Text(), words);  // soft breaks add nothing
  // Positions count through the text, not by line: 16 to 19 is "fox" however the lines are cut.
  // That is how the selection survives the resizes below.
  Edit->SetTextPosition(20);
  Edit->SetSelStart(16);
  Edit->SetSelEnd(19);
  ASSERT_EQ(Edit->SelText(), QStringLiteral("fox"));
  Edit->resize(140, 200);
  EXPECT_EQ(Edit->Text(), words);
  EXPECT_EQ(Edit->SelText(), QStringLiteral("fox"));
  Edit->resize(500, 200);
  EXPECT_EQ(Edit->SelText(), QStringLiteral("fox"));
  // At this width all 59 characters fit on one line, so the earlier soft breaks must be gone.
  EXPECT_EQ(Edit->StringListAttr().Count(), 1);
}

TEST_F(EditQZ, RightAtTheEdgeScrollsToAWholeCharacter)
{
  Edit->SetText(QString(80, QLatin1Char('x')));
  Edit->SetCaretXY({0, 0});
  Edit->grab();
  const int w = CharWidth();
  const int fitting = Edit->EditorTextRect().width() / w;
  // The caret is put behind the last character that fits whole, so one step to the right has to
  // scroll.
  Edit->SetCaretXY({fitting, 0});
  Edit->grab();
  Key(Qt::Key_Right);
  EXPECT_LT(Edit->OffsetX(), 0);
  // The offset is negative and a multiple of the character width, so no character is cut at the
  // left edge.
  EXPECT_EQ(-Edit->OffsetX() % w, 0);
  Edit->grab();
  const TCharAttrArray& line = *Edit->StringListAttr().GetStrings(0);
  EXPECT_GE(line.LastVisibleIndex, Edit->CaretX());
}

TEST_F(EditQZ, OverShadowDarkensWhenNotFocused)
{
  Edit->SetOverShadowNotActive(true);
  Edit->clearFocus();
  const QImage unfocused = Edit->grab().toImage();
  // Close to the corner of an empty editor, where only background is drawn.
  const QPoint inside = Edit->EditorTextRect().bottomRight() - QPoint(2, 2);
  EXPECT_EQ(QColor(unfocused.pixel(inside)), QColor(207, 207, 207));
  Edit->setFocus();
  const QImage focused = Edit->grab().toImage();
  EXPECT_EQ(QColor(focused.pixel(inside)), QColor(Qt::white));
}

}  // namespace
