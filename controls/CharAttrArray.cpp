#include "controls/CharAttrArray.h"

#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// A pool's first block, and the size its blocks double to.
constexpr std::size_t FirstBlockBytes = 64 * 1024;
constexpr std::size_t LargestBlockBytes = 1024 * 1024;

}  // namespace

void TCharAttrPool::TBlockFree::operator()(TSlot* Block) const
{
  std::free(Block);
}

void TCharAttrPool::AddBlock()
{
  FBlockBytes = FBlockBytes == 0 ? FirstBlockBytes : std::min(2 * FBlockBytes, LargestBlockBytes);
  void* memory = std::malloc(FBlockBytes);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  FBlocks.emplace_back(static_cast<TSlot*>(memory));
  FUnused = static_cast<TSlot*>(memory);
  FBlockEnd = FUnused + FBlockBytes / sizeof(TSlot);
}

void TCharCanvas::SetMetrics(const TCharMetrics* Metrics)
{
  FMetrics = Metrics;
  for (auto& raw : FRawFonts) {
    raw.reset();
  }
}

const QRawFont& TCharCanvas::RawFont(TFontStyles Styles) const
{
  std::optional<QRawFont>& raw = FRawFonts[Styles & (FontStyleSetCount - 1)];
  if (!raw) {
    raw = QRawFont::fromFont(FMetrics->StyledFont(Styles));
  }
  return *raw;
}

TCharAttrArray::TCharAttrArray(const TCharCanvas* Canvas) : FCanvas(Canvas) {}

TCharAttrArray::~TCharAttrArray()
{
  Clear(true);
}

QString TCharAttrArray::Str() const
{
  QString result(Count(), Qt::Uninitialized);
  QChar* out = result.data();
  for (const PCharAttr item : FItems) {
    *out++ = item->C;
  }
  return result;
}

void TCharAttrArray::SetStr(const QString& Value)
{
  Insert(0, Count(), Value, true);
}

void TCharAttrArray::Measure(TCharAttr& CharAttr, TEditCharCase CharCase) const
{
  const TCharMetrics& metrics = FCanvas->Metrics();
  if (CharAttr.C == QLatin1Char('\t')) {
    // A tab takes the room of two blanks.
    const QSize blank = metrics.CharExtent(QLatin1Char(' '), CharAttr.FontStyles);
    CharAttr.W = 2 * blank.width();
    CharAttr.H = blank.height();
    return;
  }
  QChar shown = CharAttr.C;
  if (shown.unicode() > 13) {
    if (CharCase == ecUpperCase) {
      shown = shown.toUpper();
    } else if (CharCase == ecLowerCase) {
      shown = shown.toLower();
    }
  }
  const QSize extent = metrics.CharExtent(shown, CharAttr.FontStyles);
  CharAttr.W = extent.width();
  CharAttr.H = extent.height();
}

void TCharAttrArray::FillNewChars(int From, QStringView S)
{
  if (S.isEmpty()) {
    return;
  }
  const TCharAttr style{FCanvas->FontColor, FCanvas->BrushColor, 0, 0, QChar(), FCanvas->FontStyles};
  QVarLengthArray<QSize, 256> cells(S.size());
  FCanvas->Metrics().CharExtents(S, style.FontStyles, cells.data());
  TCharAttrPool& pool = FCanvas->Pool();
  PCharAttr* out = FItems.data() + From;
  int width = 0;
  for (qsizetype i = 0; i < S.size(); ++i) {
    PCharAttr record = pool.New(style);
    record->C = S[i];
    record->W = static_cast<std::int16_t>(cells[i].width());
    record->H = static_cast<std::int16_t>(cells[i].height());
    if (record->C == QLatin1Char('\t')) {
      // A tab's cell is not its glyph's.
      Measure(*record, ecNormal);
    }
    width += record->W;
    out[i] = record;
  }
  FWidth += width;
}

void TCharAttrArray::Changed(PCharAttr CharAttr, TEditCharCase CharCase)
{
  const int oldWidth = CharAttr->W;
  Measure(*CharAttr, CharCase);
  FWidth += CharAttr->W - oldWidth;
}

void TCharAttrArray::ChangedAll(TEditCharCase CharCase)
{
  for (const PCharAttr item : FItems) {
    Measure(*item, CharCase);
  }
  RecountWidth();
}

void TCharAttrArray::RecountWidth()
{
  FWidth = 0;
  for (const PCharAttr item : FItems) {
    FWidth += item->W;
  }
}

void TCharAttrArray::FreeRange(int From, int To)
{
  for (int i = From; i < To; ++i) {
    FCanvas->Pool().Free(FItems[i]);
  }
}

void TCharAttrArray::Clear(bool IsFreeMem)
{
  if (IsFreeMem) {
    FreeRange(0, Count());
  }
  FItems.clear();
  FWidth = 0;
}

void TCharAttrArray::Insert(int Index, int ReplaceLen, const QString& S, bool IsFreeMem)
{
  Index = std::clamp(Index, 0, Count());
  int from = Index;
  int to = Index;
  if (ReplaceLen < 0) {
    from = std::max(0, Index + ReplaceLen);
  } else {
    to = std::min(Count(), Index + ReplaceLen);
  }
  for (int i = from; i < to; ++i) {
    FWidth -= FItems[i]->W;
  }
  if (IsFreeMem) {
    FreeRange(from, to);
  }
  const int n = static_cast<int>(S.size());
  const int rangeLen = to - from;
  if (n > rangeLen) {
    FItems.insert(FItems.begin() + to, n - rangeLen, nullptr);
  } else if (n < rangeLen) {
    FItems.erase(FItems.begin() + from + n, FItems.begin() + to);
  }
  FillNewChars(from, S);
}

QString TCharAttrArray::GetStringFromPos(int BeginPos, int EndPos) const
{
  CheckBeginEndPos(BeginPos, EndPos);
  QString result(EndPos - BeginPos, Qt::Uninitialized);
  for (int i = BeginPos; i < EndPos; ++i) {
    result[i - BeginPos] = FItems[i]->C;
  }
  return result;
}

int TCharAttrArray::GetXFromCharPos(int CharPos) const
{
  if (CharPos <= 0) {
    return 0;
  }
  if (CharPos >= Count()) {
    return FWidth;
  }
  int x = 0;
  for (int i = 0; i < CharPos; ++i) {
    x += FItems[i]->W;
  }
  return x;
}

int TCharAttrArray::GetCharPosFromX(int X) const
{
  if (X <= 0) {
    return 0;
  }
  if (X >= FWidth) {
    return Count();
  }
  // Hit-testing relies on the cells of the last drawing.
  int s = GetXFromCharPos(FirstVisibleIndex);
  if (X < s) {
    return std::max(FirstVisibleIndex, 0);
  }
  for (int i = std::max(FirstVisibleIndex, 0); i <= LastVisibleIndex && i < Count(); ++i) {
    const int w = FItems[i]->W;
    if (X >= s && X < s + w) {
      return (i != LastVisibleIndex && X >= s + w / 2) ? i + 1 : i;
    }
    s += w;
  }
  return LastVisibleIndex;
}

void TCharAttrArray::CheckBeginEndPos(int& BeginPos, int& EndPos) const
{
  if (FItems.empty()) {
    BeginPos = 0;
    EndPos = 0;
    return;
  }
  BeginPos = std::clamp(BeginPos, 0, Count());
  EndPos = std::clamp(EndPos, 0, Count());
  if (EndPos < BeginPos) {
    std::swap(BeginPos, EndPos);
  }
}

void TCharAttrArray::DrawLine(QPainter& Painter, const QRect& LineRect, int OffsetX, int SelStart, int SelEnd)
{
  FirstVisibleIndex = -1;
  LastVisibleIndex = -1;
  int first = 0;
  // A character partly hidden on the left is not drawn.
  while (OffsetX < 0 && first < Count()) {
    OffsetX += FItems[first]->W;
    ++first;
  }
  if (first >= Count() || OffsetX < 0) {
    return;
  }
  int last = first - 1;
  int right = OffsetX;
  while (last + 1 < Count() && right + FItems[last + 1]->W <= LineRect.width()) {
    ++last;
    right += FItems[last]->W;
  }
  if (last < first) {
    return;
  }
  FirstVisibleIndex = first;
  LastVisibleIndex = last;
  const int selFrom = std::min(SelStart, SelEnd);
  const int selTo = std::max(SelStart, SelEnd);
  // All cells first, then all glyphs, so that no cell covers the slanted tail
  // of an italic glyph before it.
  DrawBackgrounds(Painter, LineRect, LineRect.left() + OffsetX, selFrom, selTo);
  DrawGlyphs(Painter, LineRect, LineRect.left() + OffsetX, selFrom, selTo);
}

void TCharAttrArray::DrawBackgrounds(QPainter& Painter, const QRect& LineRect, int X, int SelFrom, int SelTo) const
{
  for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
    const TCharAttr& item = *FItems[i];
    const bool highlight = i >= SelFrom && i < SelTo;
    const QRgb cell = highlight ? FCanvas->HighlightColor : item.BkColor;
    if (item.W > 0 && cell != FCanvas->BrushColor) {
      Painter.fillRect(QRect(X, LineRect.top(), item.W, item.H), QColor::fromRgb(cell));
    }
    X += item.W;
  }
}

namespace {

// Draws Count characters from Items[From] at their own cell positions as one
// glyph run, so that glyphs sit exactly on the measured cells.
void DrawRun(QPainter& Painter, const TCharCanvas& Canvas, const TCharsArray& Items, int From, int Count, int X,
             int BaseLine, QRgb Color)
{
  const TFontStyles styles = Items[From]->FontStyles;
  QString text(Count, Qt::Uninitialized);
  QList<QPointF> positions;
  positions.reserve(Count);
  int x = X;
  for (int i = 0; i < Count; ++i) {
    text[i] = Items[From + i]->C;
    positions.append(QPointF(x, BaseLine));
    x += Items[From + i]->W;
  }
  Painter.setPen(QColor::fromRgb(Color));
  const QRawFont& raw = Canvas.RawFont(styles);
  QList<quint32> glyphs = raw.glyphIndexesForString(text);
  if (glyphs.size() != Count) {
    // Surrogate pairs give fewer glyphs than characters: draw one by one.
    Painter.setFont(Canvas.Metrics().StyledFont(styles));
    for (int i = 0; i < Count; ++i) {
      Painter.drawText(positions[i], QString(text[i]));
    }
    return;
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  run.setUnderline((styles & fsUnderline) != 0);
  run.setStrikeOut((styles & fsStrikeOut) != 0);
  Painter.drawGlyphRun(QPointF(0, 0), run);
}

}  // namespace

void TCharAttrArray::DrawGlyphs(QPainter& Painter, const QRect& LineRect, int X, int SelFrom, int SelTo) const
{
  const int baseLine = LineRect.top() + FCanvas->Metrics().Ascent();
  int runStart = FirstVisibleIndex;
  int runX = X;
  int x = X;
  auto colorOf = [&](int i) {
    const bool highlight = i >= SelFrom && i < SelTo;
    return highlight ? FCanvas->HighlightTextColor : FItems[i]->FontColor;
  };
  for (int i = FirstVisibleIndex; i <= LastVisibleIndex + 1; ++i) {
    const bool runEnds = i > LastVisibleIndex || FItems[i]->FontStyles != FItems[runStart]->FontStyles ||
                         colorOf(i) != colorOf(runStart);
    if (runEnds) {
      DrawRun(Painter, *FCanvas, FItems, runStart, i - runStart, runX, baseLine, colorOf(runStart));
      runStart = i;
      runX = x;
    }
    if (i <= LastVisibleIndex) {
      x += FItems[i]->W;
    }
  }
}

std::unique_ptr<TCharAttrArray> TCharAttrArray::Split(int Index, bool SplitLineBreak)
{
  if (Index > Count()) {
    return nullptr;
  }
  Index = std::max(Index, 0);
  auto tail = std::make_unique<TCharAttrArray>(FCanvas);
  tail->Copy(FItems, Index, Count() - 1);
  tail->LineBreak = LineBreak;
  Cut(Index, false);
  LineBreak = SplitLineBreak;
  return tail;
}

void TCharAttrArray::Copy(const TCharsArray& Items, int FromIndex, int ToIndex)
{
  const int size = static_cast<int>(Items.size());
  FromIndex = std::max(FromIndex, 0);
  ToIndex = std::min(ToIndex, size - 1);
  FItems.clear();
  if (FromIndex <= ToIndex) {
    FItems.assign(Items.begin() + FromIndex, Items.begin() + ToIndex + 1);
  }
  RecountWidth();
}

void TCharAttrArray::Join(TCharAttrArray& CharAttrArray, int Count)
{
  Count = std::clamp(Count, 0, CharAttrArray.Count());
  for (int i = 0; i < Count; ++i) {
    FItems.push_back(CharAttrArray.FItems[i]);
    FWidth += CharAttrArray.FItems[i]->W;
  }
  // Records not taken over would have no owner left.
  CharAttrArray.FreeRange(Count, CharAttrArray.Count());
  CharAttrArray.Clear(false);
}

int TCharAttrArray::GetWrapPos(int MaxWidth) const
{
  if (FWidth <= MaxWidth) {
    return Count();
  }
  int sum = 0;
  int lastBlank = -1;
  for (int i = 0; i < Count(); ++i) {
    sum += FItems[i]->W;
    const bool blank = FItems[i]->C == QLatin1Char(' ');
    if (sum > MaxWidth) {
      // A blank at the break point stays at the end of the upper line.
      return (blank || lastBlank < 0) ? i : lastBlank + 1;
    }
    if (blank) {
      lastBlank = i;
    }
  }
  return Count();
}

void TCharAttrArray::SetFontX(int BeginPos, int EndPos, QRgb FontColor, QRgb BkColor, TFontStyles FontStyles)
{
  if (FItems.empty()) {
    return;
  }
  CheckBeginEndPos(BeginPos, EndPos);
  EndPos = std::min(EndPos, Count() - 1);
  BeginPos = std::min(BeginPos, Count() - 1);
  for (int i = BeginPos; i <= EndPos; ++i) {
    TCharAttr& item = *FItems[i];
    item.FontColor = FontColor;
    item.BkColor = BkColor;
    item.FontStyles = FontStyles;
    Changed(&item, ecNormal);
  }
}

PCharAttr TCharAttrArray::GetItem(int Value) const
{
  if (Value < 0 || Value >= Count()) {
    return nullptr;
  }
  return FItems[Value];
}

void TCharAttrArray::ResetFont(TEditCharCase CharCase)
{
  for (const PCharAttr item : FItems) {
    item->FontColor = FCanvas->FontColor;
    item->FontStyles = FCanvas->FontStyles;
  }
  ChangedAll(CharCase);
}

void TCharAttrArray::ResetBackground(QRgb Color)
{
  for (const PCharAttr item : FItems) {
    item->BkColor = Color;
  }
}
