#pragma once
// Fixed-width character metrics for the controls' tests: every character is
// Width pixels wide and Height high in every style, so positions are exact.

#include "controls/CharMetrics.h"

class TFixedMetrics : public TCharMetrics {
public:
  explicit TFixedMetrics(int Width = 8, int Height = 16) : FWidth(Width), FHeight(Height) {}
  QSize CharExtent(QChar, TFontStyles Styles) const override
  {
    // Bold cells are one pixel wider, so re-measuring shows.
    return QSize(FWidth + ((Styles & fsBold) ? 1 : 0), FHeight);
  }
  int Ascent() const override { return FHeight - 4; }
  QFont StyledFont(TFontStyles Styles) const override
  {
    return ApplyFontStyles(QFont(QStringLiteral("DejaVu Sans Mono"), 9), Styles);
  }

private:
  int FWidth;
  int FHeight;
};
