#pragma once
// The ordered lines of one editor: converts (column, line) positions to text
// offsets and back (a hard break counts two characters, a soft break none),
// formats and deletes ranges, and draws the visible lines with selection and
// alignment. Owned by the editor and used only from its window code on the
// main thread; measures on the editor's canvas, which it does not own.

#include "controls/Alignment.h"
#include "controls/CharAttrArray.h"

#include <memory>
#include <vector>

// Text alignment, shared with the other control headers that declare it.

class TStringListAttr {
public:
  explicit TStringListAttr(const TCharCanvas* Canvas);
  TStringListAttr(const TStringListAttr&) = delete;
  TStringListAttr& operator=(const TStringListAttr&) = delete;

  const std::vector<std::unique_ptr<TCharAttrArray>>& List() const { return FArray; }
  int FontHeight() const { return FFontHeight; }
  const TCharCanvas* Canvas() const { return FCanvas; }

  void Clear();
  int Count() const { return static_cast<int>(FArray.size()); }
  TCharAttrArray* GetStrings(int Index) const;
  int GetLenthAtIndex(int Index) const;
  int MaxWidth() const;

  // Puts Line at Index (clamped into the list); none inserts nothing.
  void InsertLine(int Index, std::unique_ptr<TCharAttrArray> Line);
  // A new empty line bound to the canvas, inserted at Index.
  TCharAttrArray* InsertNewLine(int Index, bool LineBreak);
  // Frees and removes the line at Index.
  void DeleteLine(int Index);
  // Frees and removes the lines from 0 up to, not including, Count.
  void DeleteFirstLines(int Count);

  // The line height is measured again; every character takes the canvas font
  // colour and style and is measured again in CharCase.
  void FontChanged(TEditCharCase CharCase = ecNormal);
  // Every character's background becomes the canvas brush colour.
  void ColorChanged();
  // Every character is measured again in CharCase.
  void CaseChanged(TEditCharCase CharCase);

  QString Text() const;
  QString GetStringFromPos(int BeginPosX, int BeginPosY, int EndPosX, int EndPosY) const;
  void CheckBeginEndPos(int& BeginPosX, int& BeginPosY, int& EndPosX, int& EndPosY) const;
  bool IsPosInRec(int CheckPosX, int CheckPosY, int BeginPosX, int BeginPosY, int EndPosX, int EndPosY) const;

  // Offsets count from the start of line FromLine (0: the whole text).
  void TextPosToXY(int Pos, int& PosX, int& PosY, int FromLine = 0) const;
  int XYToTextPos(int PosX, int PosY, int FromLine = 0) const;

  void AddNextString(int Index);
  void DeleteChars(int LineBegin, int IndexBegin, int LineEnd, int IndexEnd);
  void SetFontXY(int XBegin, int YBegin, int XEnd, int YEnd, QRgb FontColor, QRgb BkColor, TFontStyles FontStyles);

  static int GetOffsetXForLine(int OffsetX, int MaxLineWidth, int EditorWidth, int LineWidth, TAlignment Alignment);
  // Top of the first drawn line in Rect for the given number of text lines.
  int TextTop(const QRect& Rect, int VisibleLines, TVerticalAlignment VerticalAlignment) const;
  void DrawStrings(QPainter& Painter, const QRect& DrawRect, int FirstLine, int OffsetX, int SelStartX, int SelStartY,
                   int SelEndX, int SelEndY, TAlignment Alignment, TVerticalAlignment VerticalAlignment);

private:
  const TCharCanvas* FCanvas;
  std::vector<std::unique_ptr<TCharAttrArray>> FArray;
  int FFontHeight = 0;
};
