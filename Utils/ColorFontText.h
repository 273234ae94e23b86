#pragma once
// Colours and fonts as the settings files write them: `TColor` (0x00BBGGRR,
// system colours 0xFF000000 + index) with its identifier table ("clBtnFace",
// "clAliceblue"), and the font text "Name,Size,Styles,Pitch,Color,Charset" of
// `TFontQZ`. Used by the settings store, property persistence and drawing
// code. Stateless free functions, safe on any thread; ColorToQColor reads the
// application palette, so call it where the palette is not being changed.

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QMetaType>
#include <QObject>
#include <QString>

using TColor = qint32;

// The standard colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: the system colour index in the low byte.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// The identifier of a colour of the table ("clRed"); false when it has none.
bool ColorToIdent(TColor Color, QString& Ident);
// The colour of an identifier, compared without regard to letter case.
bool IdentToColor(const QString& Ident, TColor& Color);
// The number of identifiers in the table.
int ColorIdentCount();

// The identifier when the colour has one, else "$" and eight upper-case hex
// digits of the 32-bit value ("$00123456").
QString ColorToText(TColor Color);
// An identifier, else an integer text (decimal, or hex after "$" or "0x"),
// else "#RRGGBB" or "#RGB" (each digit doubled). False when none fits.
bool TextToColor(const QString& Text, TColor& Color);

// The colour to paint with: system colours come from the application palette;
// clNone and clDefault give an invalid QColor ("use the default").
QColor ColorToQColor(TColor Color);
// An RGB colour as TColor; an invalid QColor gives clNone.
TColor QColorToColor(const QColor& Color);

// A font as the settings files know it. Pitch: 0 default, 1 variable, 2
// fixed. Charset: the character-set byte (1 is the default set).
struct TFontQZ {
  Q_GADGET
public:
  enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
  Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
  Q_FLAG(TFontStyles)

  QString Name;
  int Size = 8;
  TFontStyles Style;
  int Pitch = 0;
  TColor Color = clWindowText;
  int Charset = 1;

  bool operator==(const TFontQZ& Other) const = default;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontQZ::TFontStyles)
Q_DECLARE_METATYPE(TFontQZ)

// The platform's default font (the application font), colour clWindowText,
// the default character set.
TFontQZ DefaultFontQZ();
// A QFont with the record's name, size, styles and pitch (colour and
// character set have no place in a QFont).
QFont FontToQFont(const TFontQZ& Font);
TFontQZ FontFromQFont(const QFont& Font, TColor Color = clWindowText, int Charset = 1);

// "B", "I", "U", "S" for bold, italic, underline and strike-out, in that order.
QString FontStyleToText(TFontQZ::TFontStyles Style);
// The styles whose letters occur anywhere in Text, in any letter case.
TFontQZ::TFontStyles TextToFontStyle(const QString& Text);

// "Name,Size,Styles,Pitch,Color,Charset", such as "Tahoma,8,B,0,clWindowText,1".
QString FontToText(const TFontQZ& Font);
// Applies the parts of a font text (split at "," or ";", trimmed) to Font by
// position; a bad size, pitch or charset keeps the current value and missing
// trailing parts change nothing. A bad colour stops there (the parts before it
// stay applied) and gives false.
bool FontFromText(const QString& Text, TFontQZ& Font);
