#include "controls/CharMetrics.h"

QFont ApplyFontStyles(QFont Font, TFontStyles Styles)
{
  Font.setBold((Styles & fsBold) != 0);
  Font.setItalic((Styles & fsItalic) != 0);
  Font.setUnderline((Styles & fsUnderline) != 0);
  Font.setStrikeOut((Styles & fsStrikeOut) != 0);
  return Font;
}

void TCharMetrics::CharExtents(QStringView Text, TFontStyles Styles, QSize* Cells) const
{
  for (const QChar c : Text) {
    *Cells++ = CharExtent(c, Styles);
  }
}

TFontCharMetrics::TFontCharMetrics(const QFont& Font)
{
  SetFont(Font);
}

void TFontCharMetrics::SetFont(const QFont& Font)
{
  FFont = Font;
  for (TStyleCache& cache : FCache) {
    cache.Metrics.reset();
    cache.Widths.fill(-1);
    cache.Other.clear();
  }
}

TFontCharMetrics::TStyleCache& TFontCharMetrics::Cache(TFontStyles Styles) const
{
  TStyleCache& cache = FCache[Styles & (FontStyleSetCount - 1)];
  if (!cache.Metrics) {
    cache.Metrics.emplace(StyledFont(Styles));
    cache.Height = cache.Metrics->height();
  }
  return cache;
}

int TFontCharMetrics::MeasureWidth(TStyleCache& Cache, QChar C)
{
  const char16_t code = C.unicode();
  const int width = Cache.Metrics->horizontalAdvance(C);
  if (code < 256) {
    Cache.Widths[code] = static_cast<std::int16_t>(width);
  } else {
    Cache.Other.insert(code, width);
  }
  return width;
}

// The look-up stays inline; only a character met for the first time is
// measured.
inline int TFontCharMetrics::Width(TStyleCache& Cache, QChar C)
{
  const char16_t code = C.unicode();
  if (code < 256) {
    const int width = Cache.Widths[code];
    return width >= 0 ? width : MeasureWidth(Cache, C);
  }
  const auto found = Cache.Other.constFind(code);
  return found != Cache.Other.cend() ? found.value() : MeasureWidth(Cache, C);
}

QSize TFontCharMetrics::CharExtent(QChar C, TFontStyles Styles) const
{
  TStyleCache& cache = Cache(Styles);
  return QSize(Width(cache, C), cache.Height);
}

void TFontCharMetrics::CharExtents(QStringView Text, TFontStyles Styles, QSize* Cells) const
{
  TStyleCache& cache = Cache(Styles);
  for (const QChar c : Text) {
    *Cells++ = QSize(Width(cache, c), cache.Height);
  }
}

int TFontCharMetrics::Ascent() const
{
  return Cache(0).Metrics->ascent();
}

QFont TFontCharMetrics::StyledFont(TFontStyles Styles) const
{
  return ApplyFontStyles(FFont, Styles);
}
