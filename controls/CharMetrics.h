#pragma once
// How the attributed text lines measure characters: the metrics interface (a
// font in the program, a fixed-width fake in tests) and the font measured
// through QFontMetrics with a per-style cache. Main thread only.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QSize>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// Font style set: one bit per style, bit 0 to bit 3.
using TFontStyles = std::uint8_t;
enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
constexpr int FontStyleSetCount = 16;

// Case in which an editor stores or measures its text.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Measures single characters of one font in each style.
class TCharMetrics {
public:
  virtual ~TCharMetrics() = default;
  // Width and height of one character cell in the font with Styles.
  virtual QSize CharExtent(QChar C, TFontStyles Styles) const = 0;
  // The cells of all characters of Text in Styles into Cells (Text.size()
  // entries): a pane appending a line measures it in one call, not one call
  // per character.
  virtual void CharExtents(QStringView Text, TFontStyles Styles, QSize* Cells) const;
  // Distance from a cell's top to the text base line.
  virtual int Ascent() const = 0;
  // The font with Styles, used to draw the glyphs.
  virtual QFont StyledFont(TFontStyles Styles) const = 0;
};

// The program's metrics: QFontMetrics of a font, cached for the Latin-1 range
// so that measuring a busy stream of text costs an array look-up per character.
class TFontCharMetrics : public TCharMetrics {
public:
  explicit TFontCharMetrics(const QFont& Font);

  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& Font);

  QSize CharExtent(QChar C, TFontStyles Styles) const override;
  void CharExtents(QStringView Text, TFontStyles Styles, QSize* Cells) const override;
  int Ascent() const override;
  QFont StyledFont(TFontStyles Styles) const override;

private:
  struct TStyleCache {
    std::optional<QFontMetrics> Metrics;
    int Height = 0;                        // asking the font each time costs more than measuring
    std::array<std::int16_t, 256> Widths;  // -1 = not measured yet
    QHash<char16_t, int> Other;
  };
  TStyleCache& Cache(TFontStyles Styles) const;
  static int Width(TStyleCache& Cache, QChar C);
  static int MeasureWidth(TStyleCache& Cache, QChar C);

  QFont FFont;
  mutable std::array<TStyleCache, FontStyleSetCount> FCache;
};

// QFont with the styles of a style set applied.
QFont ApplyFontStyles(QFont Font, TFontStyles Styles);
