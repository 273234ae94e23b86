#include "controls/StringListAttr.h"

#include "controls/Rounding.h"

#include <QPainter>

#include <algorithm>

namespace {

const QString LineBreakText = QStringLiteral("\r\n");

// Offset length of a line: its characters, and two for a hard break.
int OffsetLength(const TCharAttrArray& Line)
{
  return Line.Count() + (Line.LineBreak ? 2 : 0);
}

}  // namespace

TStringListAttr::TStringListAttr(const TCharCanvas* Canvas) : FCanvas(Canvas)
{
  FontChanged();
}

void TStringListAttr::Clear()
{
  FArray.clear();
}

TCharAttrArray* TStringListAttr::GetStrings(int Index) const
{
  if (Index < 0 || Index >= Count()) {
    return nullptr;
  }
  return FArray[Index].get();
}

int TStringListAttr::GetLenthAtIndex(int Index) const
{
  const TCharAttrArray* line = GetStrings(Index);
  return line ? line->Count() : 0;
}

int TStringListAttr::MaxWidth() const
{
  int result = 0;
  for (const auto& line : FArray) {
    result = std::max(result, line->Width());
  }
  return result;
}

void TStringListAttr::InsertLine(int Index, std::unique_ptr<TCharAttrArray> Line)
{
  if (!Line) {
    return;
  }
  Index = std::clamp(Index, 0, Count());
  FArray.insert(FArray.begin() + Index, std::move(Line));
}

TCharAttrArray* TStringListAttr::InsertNewLine(int Index, bool LineBreak)
{
  auto line = std::make_unique<TCharAttrArray>(FCanvas);
  line->LineBreak = LineBreak;
  TCharAttrArray* result = line.get();
  InsertLine(Index, std::move(line));
  return result;
}

void TStringListAttr::DeleteLine(int Index)
{
  if (Index < 0 || Index >= Count()) {
    return;
  }
  FArray.erase(FArray.begin() + Index);
}

void TStringListAttr::DeleteFirstLines(int Count)
{
  Count = std::clamp(Count, 0, this->Count());
  FArray.erase(FArray.begin(), FArray.begin() + Count);
}

void TStringListAttr::FontChanged(TEditCharCase CharCase)
{
  FFontHeight = FCanvas->Metrics().CharExtent(QLatin1Char('W'), FCanvas->FontStyles).height();
  for (const auto& line : FArray) {
    line->ResetFont(CharCase);
  }
}

void TStringListAttr::ColorChanged()
{
  for (const auto& line : FArray) {
    line->ResetBackground(FCanvas->BrushColor);
  }
}

void TStringListAttr::CaseChanged(TEditCharCase CharCase)
{
  for (const auto& line : FArray) {
    line->ChangedAll(CharCase);
  }
}

QString TStringListAttr::Text() const
{
  QString result;
  for (const auto& line : FArray) {
    result += line->Str();
    if (line->LineBreak) {
      result += LineBreakText;
    }
  }
  return result;
}

QString TStringListAttr::GetStringFromPos(int BeginPosX, int BeginPosY, int EndPosX, int EndPosY) const
{
  if (FArray.empty()) {
    return QString();
  }
  CheckBeginEndPos(BeginPosX, BeginPosY, EndPosX, EndPosY);
  if (BeginPosY == EndPosY) {
    return FArray[BeginPosY]->GetStringFromPos(BeginPosX, EndPosX);
  }
  // Every line boundary gives a line break here, soft breaks included.
  QString result = FArray[BeginPosY]->GetStringFromPos(BeginPosX, FArray[BeginPosY]->Count());
  for (int y = BeginPosY + 1; y < EndPosY; ++y) {
    result += LineBreakText + FArray[y]->Str();
  }
  result += LineBreakText + FArray[EndPosY]->GetStringFromPos(0, EndPosX);
  return result;
}

void TStringListAttr::CheckBeginEndPos(int& BeginPosX, int& BeginPosY, int& EndPosX, int& EndPosY) const
{
  if (FArray.empty()) {
    BeginPosX = BeginPosY = EndPosX = EndPosY = 0;
    return;
  }
  BeginPosY = std::clamp(BeginPosY, 0, Count() - 1);
  EndPosY = std::clamp(EndPosY, 0, Count() - 1);
  if (BeginPosY == EndPosY) {
    FArray[BeginPosY]->CheckBeginEndPos(BeginPosX, EndPosX);
    return;
  }
  BeginPosX = std::clamp(BeginPosX, 0, FArray[BeginPosY]->Count());
  EndPosX = std::clamp(EndPosX, 0, FArray[EndPosY]->Count());
  if (EndPosY < BeginPosY) {
    std::swap(BeginPosX, EndPosX);
    std::swap(BeginPosY, EndPosY);
  }
}

bool TStringListAttr::IsPosInRec(int CheckPosX, int CheckPosY, int BeginPosX, int BeginPosY, int EndPosX,
                                 int EndPosY) const
{
  CheckBeginEndPos(BeginPosX, BeginPosY, EndPosX, EndPosY);
  if (CheckPosY < BeginPosY || CheckPosY > EndPosY) {
    return false;
  }
  if (BeginPosY == EndPosY) {
    return CheckPosX >= BeginPosX && CheckPosX <= EndPosX;
  }
  if (CheckPosY == BeginPosY) {
    return CheckPosX >= BeginPosX;
  }
  if (CheckPosY == EndPosY) {
    return CheckPosX <= EndPosX;
  }
  return true;
}

void TStringListAttr::TextPosToXY(int Pos, int& PosX, int& PosY, int FromLine) const
{
  FromLine = std::clamp(FromLine, 0, std::max(Count() - 1, 0));
  PosX = 0;
  PosY = FromLine;
  if (FArray.empty() || Pos <= 0) {
    return;
  }
  int y = FromLine;
  while (y < Count() - 1 && FArray[y]->Count() < Pos) {
    Pos -= OffsetLength(*FArray[y]);
    ++y;
  }
  PosY = y;
  // An offset between the two characters of a break lands before column 0.
  PosX = std::clamp(Pos, 0, FArray[y]->Count());
}

int TStringListAttr::XYToTextPos(int PosX, int PosY, int FromLine) const
{
  if (FArray.empty()) {
    return 0;
  }
  int endX = PosX;
  int endY = PosY;
  CheckBeginEndPos(PosX, PosY, endX, endY);
  int result = 0;
  for (int y = std::max(FromLine, 0); y < PosY; ++y) {
    result += OffsetLength(*FArray[y]);
  }
  return result + std::min(PosX, FArray[PosY]->Count());
}

void TStringListAttr::AddNextString(int Index)
{
  TCharAttrArray* line = GetStrings(Index);
  TCharAttrArray* next = GetStrings(Index + 1);
  if (!line || !next) {
    return;
  }
  line->Join(*next, next->Count());
  line->LineBreak = next->LineBreak;
  DeleteLine(Index + 1);
}

void TStringListAttr::DeleteChars(int LineBegin, int IndexBegin, int LineEnd, int IndexEnd)
{
  if (FArray.empty()) {
    InsertNewLine(0, false);
  }
  CheckBeginEndPos(IndexBegin, LineBegin, IndexEnd, LineEnd);
  if (LineBegin == LineEnd) {
    FArray[LineBegin]->Delete(IndexBegin, IndexEnd - IndexBegin, true);
    return;
  }
  int count = FArray[LineBegin]->Count() - IndexBegin + IndexEnd;
  for (int y = LineBegin + 1; y < LineEnd; ++y) {
    count += FArray[y]->Count();
  }
  for (int i = LineBegin; i < LineEnd; ++i) {
    AddNextString(LineBegin);
  }
  FArray[LineBegin]->Delete(IndexBegin, count, true);
}

void TStringListAttr::SetFontXY(int XBegin, int YBegin, int XEnd, int YEnd, QRgb FontColor, QRgb BkColor,
                                TFontStyles FontStyles)
{
  if (FArray.empty()) {
    return;
  }
  CheckBeginEndPos(XBegin, YBegin, XEnd, YEnd);
  if (YBegin == YEnd) {
    FArray[YBegin]->SetFontX(XBegin, XEnd, FontColor, BkColor, FontStyles);
    return;
  }
  FArray[YBegin]->SetFontX(XBegin, FArray[YBegin]->Count() - 1, FontColor, BkColor, FontStyles);
  for (int y = YBegin + 1; y < YEnd; ++y) {
    FArray[y]->SetFontX(0, FArray[y]->Count() - 1, FontColor, BkColor, FontStyles);
  }
  FArray[YEnd]->SetFontX(0, XEnd, FontColor, BkColor, FontStyles);
}

int TStringListAttr::GetOffsetXForLine(int OffsetX, int MaxLineWidth, int EditorWidth, int LineWidth,
                                       TAlignment Alignment)
{
  const int e = std::max(EditorWidth, MaxLineWidth);
  switch (Alignment) {
    case taRightJustify:
      return OffsetX + e - LineWidth;
    case taCenter:
      return RoundEven(e / 2.0 + OffsetX - LineWidth / 2.0);
    case taLeftJustify:
      break;
  }
  return OffsetX;
}

int TStringListAttr::TextTop(const QRect& Rect, int VisibleLines, TVerticalAlignment VerticalAlignment) const
{
  const int n = std::max(std::min(VisibleLines, Count()), 1);
  switch (VerticalAlignment) {
    case taAlignBottom:
      return Rect.top() + Rect.height() - n * FFontHeight;
    case taVerticalCenter:
      return static_cast<int>(Rect.top() + Rect.height() / 2.0 - n * FFontHeight / 2.0);
    case taAlignTop:
      break;
  }
  return Rect.top();
}

void TStringListAttr::DrawStrings(QPainter& Painter, const QRect& DrawRect, int FirstLine, int OffsetX, int SelStartX,
                                  int SelStartY, int SelEndX, int SelEndY, TAlignment Alignment,
                                  TVerticalAlignment VerticalAlignment)
{
  Painter.fillRect(DrawRect, QColor::fromRgb(FCanvas->BrushColor));
  const int fitting = std::max(DrawRect.height() / std::max(FFontHeight, 1), 1);
  const int lastLine = std::min(FirstLine + fitting, Count());
  int top = TextTop(DrawRect, fitting, VerticalAlignment);
  CheckBeginEndPos(SelStartX, SelStartY, SelEndX, SelEndY);
  const int maxWidth = MaxWidth();
  for (int y = std::max(FirstLine, 0); y < lastLine; ++y) {
    TCharAttrArray& line = *FArray[y];
    int selFrom = -1;
    int selTo = -1;
    if (y >= SelStartY && y <= SelEndY) {
      selFrom = y == SelStartY ? SelStartX : 0;
      selTo = y == SelEndY ? SelEndX : line.Count();
    }
    const int offsetX = GetOffsetXForLine(OffsetX, maxWidth, DrawRect.width(), line.Width(), Alignment);
    line.DrawLine(Painter, QRect(DrawRect.left(), top, DrawRect.width(), FFontHeight), offsetX, selFrom, selTo);
    top += FFontHeight;
  }
}
