#include "controls/CharMetrics.h"

QFont ApplyFontStyles(QFont Font, TFontStyles Styles)
{
  Font.setBold((Styles & fsBold) != 0);
  Font.setItalic((Styles & fsItalic) != 0);
  Font.setUnderline((Styles & fsUnderline) != 0);
  Font.setStrikeOut((Styles & fsStrikeOut) != 0);
  return Font;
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

QSize TFontCharMetrics::CharExtent(QChar C, TFontStyles Styles) const
{
  TStyleCache& cache = Cache(Styles);
  const int height = cache.Height;
  const char16_t code = C.unicode();
  if (code < 256) {
    std::int16_t& width = cache.Widths[code];
    if (width < 0) {
      width = static_cast<std::int16_t>(cache.Metrics->horizontalAdvance(C));
    }
    return QSize(width, height);
  }
  auto found = cache.Other.find(code);
  if (found == cache.Other.end()) {
    found = cache.Other.insert(code, cache.Metrics->horizontalAdvance(C));
  }
  return QSize(found.value(), height);
}

int TFontCharMetrics::Ascent() const
{
  return Cache(0).Metrics->ascent();
}

QFont TFontCharMetrics::StyledFont(TFontStyles Styles) const
{
  return ApplyFontStyles(FFont, Styles);
}
