// The editor's text work without a widget: cutting a text at its breaks,
// the word around a character, and wrapping and joining paragraphs.

#include "controls/EditQZLogic.h"
#include "controls/StringListAttr.h"

#include "tests/controls/FixedMetrics.h"

#include <gtest/gtest.h>

TEST(EditQZLogic, SplitTextPiecesCutsAtEveryKindOfBreak)
{
  struct TCase {
    const char* Text;
    QStringList Pieces;
    bool EndsWithBreak;
  };
  const TCase cases[] = {
      {"", {}, false},
      {"abc", {"abc"}, false},
      {"a\r\nb", {"a", "b"}, false},
      {"a\rb\nc", {"a", "b", "c"}, false},
      {"a\n\nb", {"a", "", "b"}, false},
      {"a\r\n", {"a"}, true},
      {"\n", {""}, true},
      {"a\n\r", {"a", ""}, true},
      {"a\n\rb", {"a", "", "b"}, false},
      {"\r\r\nab\n", {"", "", "ab"}, true},
  };
  for (const TCase& c : cases) {
    bool endsWithBreak = !c.EndsWithBreak;
    EXPECT_EQ(SplitTextPieces(QString::fromLatin1(c.Text), endsWithBreak), c.Pieces) << c.Text;
    EXPECT_EQ(endsWithBreak, c.EndsWithBreak) << c.Text;
  }
}

class EditQZLines : public testing::Test {
protected:
  TFixedMetrics Metrics{8, 16};
  TCharCanvas Canvas{&Metrics};
  TStringListAttr List{&Canvas};
};

TEST_F(EditQZLines, WordBoundsStopAtDelimiters)
{
  List.InsertNewLine(0, false)->SetStr(QStringLiteral("CQ DX,de 'K1ABC';x"));
  const TCharAttrArray& line = *List.GetStrings(0);
  struct TCase {
    int X;
    int Begin;
    int End;
  };
  // Begin is 1-based: the word is GetStringFromPos(Begin - 1, End).
  // On a delimiter the word before it counts; past the end, the last one.
  const TCase cases[] = {{0, 1, 2}, {1, 1, 2}, {4, 4, 5}, {6, 7, 8}, {12, 11, 15}, {18, 18, 18}, {2, 1, 2}};
  for (const TCase& c : cases) {
    int begin = -1;
    int end = -1;
    FindWordBounds(line, c.X, begin, end);
    EXPECT_EQ(begin, c.Begin) << "at " << c.X;
    EXPECT_EQ(end, c.End) << "at " << c.X;
  }
}

TEST_F(EditQZLines, WrapKeepsTheTextAndJoinRestoresTheParagraphs)
{
  List.InsertNewLine(0, true)->SetStr(QStringLiteral("the quick brown fox jumps"));
  List.InsertNewLine(1, true)->SetStr(QStringLiteral("WWWWWWWWWW"));
  List.InsertNewLine(2, false)->SetStr(QStringLiteral("end"));
  const QString text = List.Text();
  // 40 pixels hold five characters of eight.
  WrapTextLines(List, 0, List.Count() - 1, 40);
  EXPECT_GT(List.Count(), 3);
  EXPECT_EQ(List.Text(), text);
  for (int i = 0; i < List.Count(); ++i) {
    EXPECT_LE(List.GetStrings(i)->Width(), 40) << "line " << i;
  }
  // A width narrower than one character still ends: one per line.
  JoinAllTextLines(List);
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Text(), text);
  WrapTextLines(List, 2, 2, 1);
  EXPECT_EQ(List.Count(), 5);
  EXPECT_EQ(JoinTextParagraph(List, 3), 2);
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Text(), text);
}
