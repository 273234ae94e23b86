#include "controls/StringListAttr.h"

#include "tests/controls/FixedMetrics.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct TLineSpec {
  const char* Text;
  bool LineBreak;
};

class StringListAttr : public testing::Test {
protected:
  TFixedMetrics Metrics{8, 16};
  TCharCanvas Canvas{&Metrics};
  TStringListAttr List{&Canvas};

  void Build(std::initializer_list<TLineSpec> Lines)
  {
    List.Clear();
    for (const TLineSpec& entry : Lines) {
      TCharAttrArray* line = List.InsertNewLine(List.Count(), entry.LineBreak);
      line->SetStr(QString::fromLatin1(entry.Text));
    }
  }
  TCharAttrArray& Line(int Index) { return *List.GetStrings(Index); }
};

TEST_F(StringListAttr, OffsetAndPositionRoundTrip)
{
  const std::vector<std::vector<TLineSpec>> texts = {
      {{"", false}},
      {{"ab", true}, {"cd", false}},
      {{"ab", false}, {"cd", false}},
      {{"", true}, {"", true}, {"x", false}},
      {{"hello ", false}, {"world", true}, {"", true}, {"end", false}},
  };
  for (const auto& text : texts) {
    List.Clear();
    for (const TLineSpec& entry : text) {
      List.InsertNewLine(List.Count(), entry.LineBreak)->SetStr(QString::fromLatin1(entry.Text));
    }
    const int total = List.Text().size();
    // Every offset maps to a position that maps back to it.
    for (int offset = 0; offset <= total; ++offset) {
      int x = -1;
      int y = -1;
      List.TextPosToXY(offset, x, y);
      const bool insideBreak =
          x == 0 && y > 0 && List.GetStrings(y - 1)->LineBreak && offset == List.XYToTextPos(0, y) - 1;
      if (!insideBreak) {
        EXPECT_EQ(List.XYToTextPos(x, y), offset) << List.Text().toStdString() << " offset " << offset;
      }
    }
    // Every position maps to an offset that maps back to it, except the start
    // of a line behind a soft break, which is the end of the line above.
    for (int y = 0; y < List.Count(); ++y) {
      for (int x = 0; x <= List.GetLenthAtIndex(y); ++x) {
        if (x == 0 && y > 0 && !List.GetStrings(y - 1)->LineBreak) {
          continue;
        }
        int backX = -1;
        int backY = -1;
        List.TextPosToXY(List.XYToTextPos(x, y), backX, backY);
        EXPECT_EQ(backX, x);
        EXPECT_EQ(backY, y);
      }
    }
  }
}

TEST_F(StringListAttr, HardBreakCountsTwoSoftBreakNone)
{
  Build({{"ab", true}, {"cd", false}});
  int x = -1;
  int y = -1;
  List.TextPosToXY(4, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  List.TextPosToXY(2, x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
  Build({{"ab", false}, {"cd", false}});
  EXPECT_EQ(List.XYToTextPos(0, 1), 2);
  // A selection over soft-broken lines gives a line break; the text does not.
  EXPECT_EQ(List.GetStringFromPos(0, 0, 2, 1), QStringLiteral("ab\r\ncd"));
  EXPECT_EQ(List.Text(), QStringLiteral("abcd"));
}

TEST_F(StringListAttr, WrapPositions)
{
  struct TCase {
    const char* Text;
    int MaxChars;
    int Expected;
  };
  const TCase cases[] = {
      {"abc def", 5, 4},   // a, b, c and the blank stay above
      {"abcdefg", 5, 5},   // no blank: the first character that does not fit
      {"abc", 5, 3},       // fits: no break
      {"ab cd ef", 6, 6},  // the column after the last blank
  };
  for (const TCase& c : cases) {
    Build({{c.Text, false}});
    EXPECT_EQ(Line(0).GetWrapPos(c.MaxChars * 8), c.Expected) << c.Text;
  }
}

TEST_F(StringListAttr, DeleteCharsAcrossAHardBreakJoinsTheLines)
{
  Build({{"ab", true}, {"cd", false}});
  List.DeleteChars(0, 2, 1, 1);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(Line(0).Str(), QStringLiteral("abd"));
  EXPECT_FALSE(Line(0).LineBreak);
  // Reversed ends on one line delete the same range.
  Build({{"abcdef", false}});
  List.DeleteChars(0, 4, 0, 1);
  EXPECT_EQ(Line(0).Str(), QStringLiteral("aef"));
}

TEST_F(StringListAttr, InsertAndDeleteInALine)
{
  Build({{"abcdef", false}});
  Line(0).Insert(3, -2, QStringLiteral("X"), true);  // the two before column 3
  EXPECT_EQ(Line(0).Str(), QStringLiteral("aXdef"));
  Line(0).Insert(1, -5, QString(), true);  // limited at column 0
  EXPECT_EQ(Line(0).Str(), QStringLiteral("Xdef"));
  Line(0).Delete(2, 10, true);  // limited at the end
  EXPECT_EQ(Line(0).Str(), QStringLiteral("Xd"));
  EXPECT_EQ(Line(0).Width(), 16);
}

TEST_F(StringListAttr, SplitAndJoinMoveRecordsByPointer)
{
  Build({{"abcd", true}});
  const PCharAttr c = Line(0).GetItem(2);
  const std::unique_ptr<TCharAttrArray> tail = Line(0).Split(2, false);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->GetItem(0), c);
  EXPECT_TRUE(tail->LineBreak);
  EXPECT_FALSE(Line(0).LineBreak);
  EXPECT_EQ(Line(0).Split(5, true), nullptr);
  Line(0).Join(*tail, tail->Count());
  EXPECT_EQ(Line(0).GetItem(2), c);
  EXPECT_EQ(tail->Count(), 0);
}

TEST_F(StringListAttr, TabTakesTwoBlanks)
{
  Build({{"\t", false}});
  EXPECT_EQ(Line(0).GetItem(0)->W, 16);
}

TEST_F(StringListAttr, FormattingOneCharacterAndResets)
{
  Build({{"abc", true}, {"def", false}});
  List.SetFontXY(1, 0, 1, 0, qRgb(255, 0, 0), qRgb(0, 0, 255), fsBold);
  EXPECT_EQ(Line(0).GetItem(0)->FontColor, Canvas.FontColor);
  EXPECT_EQ(Line(0).GetItem(1)->FontColor, qRgb(255, 0, 0));
  EXPECT_EQ(Line(0).GetItem(1)->W, 9);  // measured again in bold
  EXPECT_EQ(Line(0).GetItem(2)->FontColor, Canvas.FontColor);
  EXPECT_EQ(Line(0).Width(), 25);
  // Across lines the end column is included.
  List.SetFontXY(2, 0, 0, 1, qRgb(0, 255, 0), qRgb(1, 1, 1), 0);
  EXPECT_EQ(Line(0).GetItem(2)->FontColor, qRgb(0, 255, 0));
  EXPECT_EQ(Line(1).GetItem(0)->FontColor, qRgb(0, 255, 0));
  EXPECT_EQ(Line(1).GetItem(1)->FontColor, Canvas.FontColor);

  Canvas.FontColor = qRgb(9, 9, 9);
  List.FontChanged();
  EXPECT_EQ(Line(0).GetItem(1)->FontColor, qRgb(9, 9, 9));
  EXPECT_EQ(Line(0).GetItem(1)->FontStyles, 0);
  EXPECT_EQ(Line(0).GetItem(1)->BkColor, qRgb(0, 0, 255));  // backgrounds stay
  Canvas.BrushColor = qRgb(7, 7, 7);
  List.ColorChanged();
  EXPECT_EQ(Line(0).GetItem(1)->BkColor, qRgb(7, 7, 7));
}

TEST_F(StringListAttr, DrawLineSkipsPartlyHiddenCharactersAndHitTests)
{
  Build({{"abcdefgh", false}});
  QImage image(100, 16, QImage::Format_RGB32);
  QPainter painter(&image);
  // Scrolled by half a character: the first one is not drawn; the width of
  // 44 pixels holds the next five (4 + 5 * 8) but not a sixth.
  Line(0).DrawLine(painter, QRect(0, 0, 44, 16), -4, -1, -1);
  EXPECT_EQ(Line(0).FirstVisibleIndex, 1);
  EXPECT_EQ(Line(0).LastVisibleIndex, 5);
  // Hit-testing uses the drawn cells: the right half of a cell is the next column.
  Line(0).DrawLine(painter, QRect(0, 0, 100, 16), 0, -1, -1);
  EXPECT_EQ(Line(0).GetCharPosFromX(3), 0);
  EXPECT_EQ(Line(0).GetCharPosFromX(4), 1);
  EXPECT_EQ(Line(0).GetCharPosFromX(100), 8);
  EXPECT_EQ(Line(0).GetXFromCharPos(3), 24);
}

TEST_F(StringListAttr, PositionsInRangeAndAlignment)
{
  Build({{"abcd", true}, {"efgh", true}, {"ijkl", false}});
  EXPECT_TRUE(List.IsPosInRec(3, 0, 2, 0, 1, 2));
  EXPECT_FALSE(List.IsPosInRec(1, 0, 1, 2, 2, 0));  // ends in either order
  EXPECT_TRUE(List.IsPosInRec(0, 1, 2, 0, 1, 2));
  EXPECT_FALSE(List.IsPosInRec(2, 2, 2, 0, 1, 2));
  EXPECT_EQ(TStringListAttr::GetOffsetXForLine(0, 50, 100, 40, taRightJustify), 60);
  EXPECT_EQ(TStringListAttr::GetOffsetXForLine(0, 50, 100, 41, taCenter), 30);  // 29.5 to even
  EXPECT_EQ(TStringListAttr::GetOffsetXForLine(-5, 50, 100, 41, taLeftJustify), -5);
}

}  // namespace

// A line measures its characters with the font itself, in the canvas's style,
// a tab as two blanks; the records keep the text and the canvas colours.
TEST(StringListAttrFont, CellsAreTheFontsAdvances)
{
  const QFont font(QStringLiteral("DejaVu Sans"), 10);
  TFontCharMetrics metrics(font);
  TCharCanvas canvas(&metrics);
  canvas.FontColor = qRgb(0, 0, 255);
  canvas.BrushColor = qRgb(250, 250, 210);
  const QString text = QStringLiteral("DX de K1ABC:\t14074.0 \u00e9\u00df \u03a9 \u4e2d WAVE");
  for (const TFontStyles styles : {TFontStyles(0), TFontStyles(fsBold), TFontStyles(fsBold | fsItalic)}) {
    canvas.FontStyles = styles;
    TCharAttrArray line(&canvas);
    line.SetStr(QStringLiteral("old"));
    line.Insert(1, 1, text, true);
    ASSERT_EQ(line.Str(), QStringLiteral("o") + text + QStringLiteral("d"));
    const QFontMetrics expected(ApplyFontStyles(font, styles));
    int width = 0;
    for (int i = 1; i <= text.size(); ++i) {
      const TCharAttr& cell = *line.GetItem(i);
      const QChar c = text[i - 1];
      const int advance = expected.horizontalAdvance(c == QLatin1Char('\t') ? QLatin1Char(' ') : c);
      EXPECT_EQ(cell.W, c == QLatin1Char('\t') ? 2 * advance : advance) << i;
      EXPECT_EQ(cell.H, expected.height()) << i;
      EXPECT_EQ(cell.FontStyles, styles);
      EXPECT_EQ(cell.FontColor, canvas.FontColor);
      EXPECT_EQ(cell.BkColor, canvas.BrushColor);
      width += cell.W;
    }
    EXPECT_EQ(line.Width(), width + line.GetItem(0)->W + line.GetItem(int(text.size()) + 1)->W);
  }
}
