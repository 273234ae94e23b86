#pragma once
// One visual line of the editor's text: characters that carry their own font
// colour, style, background and measured cell size; with the canvas state the
// lines measure and draw with and the pool their records live in. A line
// measures, edits, splits, joins, wraps and draws itself; it is owned by the
// line list (StringListAttr.h) and used on the main thread only. Split, copy
// and join move records between lines by pointer, never by copying them.

#include "controls/CharMetrics.h"

#include <QRawFont>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

class QPainter;

// One character with its attributes and its measured cell.
// Sixteen bytes: a pane holds millions of them.
struct TCharAttr {
  QRgb FontColor;
  QRgb BkColor;
  // The measured cell, far below 32,768 pixels.
  std::int16_t W;
  std::int16_t H;
  QChar C;
  TFontStyles FontStyles;
};
static_assert(sizeof(TCharAttr) == 16);
using PCharAttr = TCharAttr*;
using TCharsArray = std::vector<PCharAttr>;

// Storage of the character records of one editor: records are taken from
// a free list of the ones given back, else from the unused rest of the
// newest block, because a busy pane creates and drops millions of them.
// Blocks grow with the pane, so a small one stays small and a big one
// takes few. A record keeps its address for its whole life.
class TCharAttrPool {
public:
  TCharAttrPool() = default;
  TCharAttrPool(const TCharAttrPool&) = delete;
  TCharAttrPool& operator=(const TCharAttrPool&) = delete;

  PCharAttr New(const TCharAttr& Value)
  {
    TSlot* slot = FFree;
    if (slot != nullptr) {
      FFree = slot->Next;
    } else {
      if (FUnused == FBlockEnd) {
        AddBlock();
      }
      slot = FUnused++;
    }
    return new (&slot->Attr) TCharAttr(Value);
  }
  void Free(PCharAttr Item)
  {
    auto* slot = reinterpret_cast<TSlot*>(Item);
    slot->Next = FFree;
    FFree = slot;
  }

private:
  union TSlot {
    TSlot* Next;
    TCharAttr Attr;
  };
  struct TBlockFree {
    void operator()(TSlot* Block) const;
  };
  void AddBlock();

  std::vector<std::unique_ptr<TSlot[], TBlockFree>> FBlocks;
  TSlot* FFree = nullptr;
  // The slots of the newest block never used yet.
  TSlot* FUnused = nullptr;
  TSlot* FBlockEnd = nullptr;
  std::size_t FBlockBytes = 0;
};

// The state the lines measure and draw with: the metrics, the colours and
// style that new characters take, and the highlight colours of a selection.
class TCharCanvas {
public:
  explicit TCharCanvas(const TCharMetrics* Metrics) : FMetrics(Metrics) {}

  const TCharMetrics& Metrics() const { return *FMetrics; }
  void SetMetrics(const TCharMetrics* Metrics);

  QRgb FontColor = qRgb(0, 0, 0);
  TFontStyles FontStyles = 0;
  QRgb BrushColor = qRgb(255, 255, 255);
  QRgb HighlightColor = qRgb(0, 120, 215);
  QRgb HighlightTextColor = qRgb(255, 255, 255);

  // The raw font of Styles for glyph runs; cached until the metrics change.
  const QRawFont& RawFont(TFontStyles Styles) const;
  // Where the character records of the lines drawn on this canvas live.
  TCharAttrPool& Pool() const { return FPool; }

private:
  const TCharMetrics* FMetrics;
  mutable std::array<std::optional<QRawFont>, FontStyleSetCount> FRawFonts;
  mutable TCharAttrPool FPool;
};

class TCharAttrArray {
public:
  explicit TCharAttrArray(const TCharCanvas* Canvas);
  ~TCharAttrArray();
  TCharAttrArray(const TCharAttrArray&) = delete;
  TCharAttrArray& operator=(const TCharAttrArray&) = delete;

  // The first and last character the last DrawLine drew completely, -1 for none.
  int FirstVisibleIndex = -1;
  int LastVisibleIndex = -1;
  // True when the line ends with a hard break; false for a soft (wrap) break.
  bool LineBreak = false;

  const TCharsArray& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  QString Str() const;
  void SetStr(const QString& Value);

  // Measures a record of this line again, as shown in CharCase.
  void Changed(PCharAttr CharAttr, TEditCharCase CharCase);
  // Measures every character again in CharCase (the stored characters stay).
  void ChangedAll(TEditCharCase CharCase);

  void Clear(bool IsFreeMem);
  // Replaces ReplaceLen characters at Index by S; a negative ReplaceLen
  // replaces the characters before Index.
  void Insert(int Index, int ReplaceLen, const QString& S, bool IsFreeMem);
  void Delete(int Index, int Len, bool IsFreeMem) { Insert(Index, Len, QString(), IsFreeMem); }
  void Cut(int Index, bool IsFreeMem) { Delete(Index, Count() - Index, IsFreeMem); }

  QString GetStringFromPos(int BeginPos, int EndPos) const;
  int Width() const { return FWidth; }
  int GetXFromCharPos(int CharPos) const;
  int GetCharPosFromX(int X) const;
  void CheckBeginEndPos(int& BeginPos, int& EndPos) const;

  // Draws the characters that fit LineRect completely; OffsetX is the line's
  // left end relative to LineRect's left edge. Columns in [SelStart, SelEnd)
  // are highlighted.
  void DrawLine(QPainter& Painter, const QRect& LineRect, int OffsetX, int SelStart, int SelEnd);

  // Moves the records from Index on into a new line; nullptr past the end.
  std::unique_ptr<TCharAttrArray> Split(int Index, bool SplitLineBreak);
  // Holds the records of Items from FromIndex to ToIndex (shared, not copied).
  void Copy(const TCharsArray& Items, int FromIndex, int ToIndex);
  // Appends the first Count records of CharAttrArray and empties it.
  void Join(TCharAttrArray& CharAttrArray, int Count);
  int GetWrapPos(int MaxWidth) const;
  void SetFontX(int BeginPos, int EndPos, QRgb FontColor, QRgb BkColor, TFontStyles FontStyles);
  PCharAttr GetItem(int Value) const;

  // Every character takes the canvas font colour and style, measured again.
  void ResetFont(TEditCharCase CharCase);
  // Every character's background becomes Color.
  void ResetBackground(QRgb Color);

private:
  void Measure(TCharAttr& CharAttr, TEditCharCase CharCase) const;
  // New records for the characters of S at FItems[From] on, in the canvas's
  // current colours and style.
  void FillNewChars(int From, QStringView S);
  void FreeRange(int From, int To);
  void RecountWidth();
  void DrawBackgrounds(QPainter& Painter, const QRect& LineRect, int X, int SelFrom, int SelTo) const;
  void DrawGlyphs(QPainter& Painter, const QRect& LineRect, int X, int SelFrom, int SelTo) const;

  TCharsArray FItems;
  const TCharCanvas* FCanvas;
  int FWidth = 0;  // sum of the cell widths, kept with every change
};
