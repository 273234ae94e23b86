#include "controls/EditQZLogic.h"

#include "controls/CharAttrArray.h"
#include "controls/StringListAttr.h"

#include <algorithm>

namespace {

bool IsWordDelimiter(QChar C)
{
  return C == QLatin1Char(' ') || C == QLatin1Char('"') || C == QLatin1Char('\'') || C == QLatin1Char(',') ||
         C == QLatin1Char(';');
}

TCharAttrArray& LineAt(TStringListAttr& Lines, int Index)
{
  return *Lines.List()[size_t(Index)];
}

// Wraps the paragraph from LineIndex on; returns the line after it.
int WrapFrom(TStringListAttr& Lines, int LineIndex, int Width)
{
  while (LineIndex < Lines.Count()) {
    TCharAttrArray& line = LineAt(Lines, LineIndex);
    // A line keeps at least one character, so that a character wider than
    // the window cannot make the wrap run forever.
    const int position = std::max(line.GetWrapPos(Width), 1);
    if (position >= line.Count()) {
      break;
    }
    Lines.InsertLine(LineIndex + 1, line.Split(position, false));
    ++LineIndex;
  }
  return LineIndex + 1;
}

}  // namespace

QStringList SplitTextPieces(const QString& S, bool& EndsWithBreak)
{
  QStringList pieces;
  EndsWithBreak = false;
  qsizetype start = 0;
  const qsizetype size = S.size();
  // The searches for each break character run fast over long lines; most
  // appended lines hold no break at all.
  qsizetype nextCr = S.indexOf(QLatin1Char('\r'));
  qsizetype nextLf = S.indexOf(QLatin1Char('\n'));
  while (nextCr >= 0 || nextLf >= 0) {
    qsizetype i = nextCr < 0 ? nextLf : nextLf < 0 ? nextCr : std::min(nextCr, nextLf);
    pieces.append(S.mid(start, i - start));
    if (i == nextCr && nextLf == i + 1) {
      ++i;
    }
    start = i + 1;
    if (nextCr >= 0 && nextCr < start) {
      nextCr = S.indexOf(QLatin1Char('\r'), start);
    }
    if (nextLf >= 0 && nextLf < start) {
      nextLf = S.indexOf(QLatin1Char('\n'), start);
    }
  }
  if (start < size) {
    pieces.append(S.mid(start));
  } else if (size > 0) {
    EndsWithBreak = true;
  }
  return pieces;
}

void FindWordBounds(const TCharAttrArray& Line, int X, int& Xb, int& Xe)
{
  const TCharsArray& items = Line.Items();
  Xe = X;
  Xb = X + 1;
  for (int i = X; i < Line.Count() && !IsWordDelimiter(items[i]->C); ++i) {
    Xe = i + 1;
  }
  for (int i = X - 1; i >= 0 && !IsWordDelimiter(items[i]->C); --i) {
    Xb = i + 1;
  }
}

void WrapTextLines(TStringListAttr& Lines, int From, int To, int Width)
{
  while (From <= To) {
    const int before = Lines.Count();
    const int next = WrapFrom(Lines, From, Width);
    To += Lines.Count() - before;
    From = next;
  }
}

int JoinTextParagraph(TStringListAttr& Lines, int LineIndex)
{
  while (LineIndex < Lines.Count() - 1 && !LineAt(Lines, LineIndex).LineBreak) {
    Lines.AddNextString(LineIndex);
  }
  while (LineIndex > 0 && !LineAt(Lines, LineIndex - 1).LineBreak) {
    Lines.AddNextString(LineIndex - 1);
    --LineIndex;
  }
  return LineIndex;
}

void JoinAllTextLines(TStringListAttr& Lines)
{
  for (int i = 0; i < Lines.Count(); ++i) {
    i = JoinTextParagraph(Lines, i);
  }
}
