#include "Utils/ColorFontText.h"

#include "Utils/StringUtils.h"

#include <QGuiApplication>
#include <QPalette>

#include <iterator>

namespace {

struct TColorIdent {
  TColor Value;
  const char* Name;
};

constexpr TColor Rgb(unsigned Rgb)
{
  // Web colours are written RRGGBB; TColor holds BBGGRR.
  return static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

// The standard and system identifiers first, so that a value with several
// names (clAqua and clCyan) gets its standard one.
constexpr TColorIdent ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Web colours whose names the standard table does not already hold.
    {Rgb(0xF0F8FF), "clAliceblue"},
    {Rgb(0xFAEBD7), "clAntiquewhite"},
    {Rgb(0x7FFFD4), "clAquamarine"},
    {Rgb(0xF0FFFF), "clAzure"},
    {Rgb(0xF5F5DC), "clBeige"},
    {Rgb(0xFFE4C4), "clBisque"},
    {Rgb(0xFFEBCD), "clBlanchedalmond"},
    {Rgb(0x8A2BE2), "clBlueviolet"},
    {Rgb(0xA52A2A), "clBrown"},
    {Rgb(0xDEB887), "clBurlywood"},
    {Rgb(0x5F9EA0), "clCadetblue"},
    {Rgb(0x7FFF00), "clChartreuse"},
    {Rgb(0xD2691E), "clChocolate"},
    {Rgb(0xFF7F50), "clCoral"},
    {Rgb(0x6495ED), "clCornflowerblue"},
    {Rgb(0xFFF8DC), "clCornsilk"},
    {Rgb(0xDC143C), "clCrimson"},
    {Rgb(0x00FFFF), "clCyan"},
    {Rgb(0x00008B), "clDarkblue"},
    {Rgb(0x008B8B), "clDarkcyan"},
    {Rgb(0xB8860B), "clDarkgoldenrod"},
    {Rgb(0xA9A9A9), "clDarkgray"},
    {Rgb(0x006400), "clDarkgreen"},
    {Rgb(0xA9A9A9), "clDarkgrey"},
    {Rgb(0xBDB76B), "clDarkkhaki"},
    {Rgb(0x8B008B), "clDarkmagenta"},
    {Rgb(0x556B2F), "clDarkolivegreen"},
    {Rgb(0xFF8C00), "clDarkorange"},
    {Rgb(0x9932CC), "clDarkorchid"},
    {Rgb(0x8B0000), "clDarkred"},
    {Rgb(0xE9967A), "clDarksalmon"},
    {Rgb(0x8FBC8F), "clDarkseagreen"},
    {Rgb(0x483D8B), "clDarkslateblue"},
    {Rgb(0x2F4F4F), "clDarkslategray"},
    {Rgb(0x2F4F4F), "clDarkslategrey"},
    {Rgb(0x00CED1), "clDarkturquoise"},
    {Rgb(0x9400D3), "clDarkviolet"},
    {Rgb(0xFF1493), "clDeeppink"},
    {Rgb(0x00BFFF), "clDeepskyblue"},
    {Rgb(0x696969), "clDimgray"},
    {Rgb(0x696969), "clDimgrey"},
    {Rgb(0x1E90FF), "clDodgerblue"},
    {Rgb(0xB22222), "clFirebrick"},
    {Rgb(0xFFFAF0), "clFloralwhite"},
    {Rgb(0x228B22), "clForestgreen"},
    {Rgb(0xDCDCDC), "clGainsboro"},
    {Rgb(0xF8F8FF), "clGhostwhite"},
    {Rgb(0xFFD700), "clGold"},
    {Rgb(0xDAA520), "clGoldenrod"},
    {Rgb(0xADFF2F), "clGreenyellow"},
    {Rgb(0x808080), "clGrey"},
    {Rgb(0xF0FFF0), "clHoneydew"},
    {Rgb(0xFF69B4), "clHotpink"},
    {Rgb(0xCD5C5C), "clIndianred"},
    {Rgb(0x4B0082), "clIndigo"},
    {Rgb(0xFFFFF0), "clIvory"},
    {Rgb(0xF0E68C), "clKhaki"},
    {Rgb(0xE6E6FA), "clLavender"},
    {Rgb(0xFFF0F5), "clLavenderblush"},
    {Rgb(0x7CFC00), "clLawngreen"},
    {Rgb(0xFFFACD), "clLemonchiffon"},
    {Rgb(0xADD8E6), "clLightblue"},
    {Rgb(0xF08080), "clLightcoral"},
    {Rgb(0xE0FFFF), "clLightcyan"},
    {Rgb(0xFAFAD2), "clLightgoldenrodyellow"},
    {Rgb(0xD3D3D3), "clLightgray"},
    {Rgb(0x90EE90), "clLightgreen"},
    {Rgb(0xD3D3D3), "clLightgrey"},
    {Rgb(0xFFB6C1), "clLightpink"},
    {Rgb(0xFFA07A), "clLightsalmon"},
    {Rgb(0x20B2AA), "clLightseagreen"},
    {Rgb(0x87CEFA), "clLightskyblue"},
    {Rgb(0x778899), "clLightslategray"},
    {Rgb(0x778899), "clLightslategrey"},
    {Rgb(0xB0C4DE), "clLightsteelblue"},
    {Rgb(0xFFFFE0), "clLightyellow"},
    {Rgb(0x32CD32), "clLimegreen"},
    {Rgb(0xFAF0E6), "clLinen"},
    {Rgb(0xFF00FF), "clMagenta"},
    {Rgb(0x66CDAA), "clMediumaquamarine"},
    {Rgb(0x0000CD), "clMediumblue"},
    {Rgb(0xBA55D3), "clMediumorchid"},
    {Rgb(0x9370DB), "clMediumpurple"},
    {Rgb(0x3CB371), "clMediumseagreen"},
    {Rgb(0x7B68EE), "clMediumslateblue"},
    {Rgb(0x00FA9A), "clMediumspringgreen"},
    {Rgb(0x48D1CC), "clMediumturquoise"},
    {Rgb(0xC71585), "clMediumvioletred"},
    {Rgb(0x191970), "clMidnightblue"},
    {Rgb(0xF5FFFA), "clMintcream"},
    {Rgb(0xFFE4E1), "clMistyrose"},
    {Rgb(0xFFE4B5), "clMoccasin"},
    {Rgb(0xFFDEAD), "clNavajowhite"},
    {Rgb(0xFDF5E6), "clOldlace"},
    {Rgb(0x6B8E23), "clOlivedrab"},
    {Rgb(0xFFA500), "clOrange"},
    {Rgb(0xFF4500), "clOrangered"},
    {Rgb(0xDA70D6), "clOrchid"},
    {Rgb(0xEEE8AA), "clPalegoldenrod"},
    {Rgb(0x98FB98), "clPalegreen"},
    {Rgb(0xAFEEEE), "clPaleturquoise"},
    {Rgb(0xDB7093), "clPalevioletred"},
    {Rgb(0xFFEFD5), "clPapayawhip"},
    {Rgb(0xFFDAB9), "clPeachpuff"},
    {Rgb(0xCD853F), "clPeru"},
    {Rgb(0xFFC0CB), "clPink"},
    {Rgb(0xDDA0DD), "clPlum"},
    {Rgb(0xB0E0E6), "clPowderblue"},
    {Rgb(0x663399), "clRebeccapurple"},
    {Rgb(0xBC8F8F), "clRosybrown"},
    {Rgb(0x4169E1), "clRoyalblue"},
    {Rgb(0x8B4513), "clSaddlebrown"},
    {Rgb(0xFA8072), "clSalmon"},
    {Rgb(0xF4A460), "clSandybrown"},
    {Rgb(0x2E8B57), "clSeagreen"},
    {Rgb(0xFFF5EE), "clSeashell"},
    {Rgb(0xA0522D), "clSienna"},
    {Rgb(0x6A5ACD), "clSlateblue"},
    {Rgb(0x708090), "clSlategray"},
    {Rgb(0x708090), "clSlategrey"},
    {Rgb(0xFFFAFA), "clSnow"},
    {Rgb(0x00FF7F), "clSpringgreen"},
    {Rgb(0x4682B4), "clSteelblue"},
    {Rgb(0xD2B48C), "clTan"},
    {Rgb(0xD8BFD8), "clThistle"},
    {Rgb(0xFF6347), "clTomato"},
    {Rgb(0x40E0D0), "clTurquoise"},
    {Rgb(0xEE82EE), "clViolet"},
    {Rgb(0xF5DEB3), "clWheat"},
    {Rgb(0xF5F5F5), "clWhitesmoke"},
    {Rgb(0x9ACD32), "clYellowgreen"},
};

// The palette colour that stands for each system colour index (-1: none).
constexpr int SystemColorCount = 31;
constexpr QPalette::ColorRole SystemColorRoles[SystemColorCount] = {
    QPalette::Button,           // 0 scroll bar
    QPalette::Window,           // 1 desktop
    QPalette::Highlight,        // 2 active caption
    QPalette::Mid,              // 3 inactive caption
    QPalette::Window,           // 4 menu
    QPalette::Base,             // 5 window (edit) background
    QPalette::Shadow,           // 6 window frame
    QPalette::WindowText,       // 7 menu text
    QPalette::WindowText,       // 8 window text
    QPalette::HighlightedText,  // 9 caption text
    QPalette::Window,           // 10 active border
    QPalette::Window,           // 11 inactive border
    QPalette::Dark,             // 12 application work space
    QPalette::Highlight,        // 13 highlight
    QPalette::HighlightedText,  // 14 highlight text
    QPalette::Button,           // 15 button face
    QPalette::Dark,             // 16 button shadow
    QPalette::PlaceholderText,  // 17 grey text
    QPalette::ButtonText,       // 18 button text
    QPalette::Text,             // 19 inactive caption text
    QPalette::Light,            // 20 button highlight
    QPalette::Shadow,           // 21 3D dark shadow
    QPalette::Midlight,         // 22 3D light
    QPalette::ToolTipText,      // 23 info text
    QPalette::ToolTipBase,      // 24 info background
    QPalette::Window,           // 25 unused index
    QPalette::Link,             // 26 hot light
    QPalette::Highlight,        // 27 gradient active caption
    QPalette::Mid,              // 28 gradient inactive caption
    QPalette::Highlight,        // 29 menu highlight
    QPalette::Window,           // 30 menu bar
};

int HexDigitValue(QChar Char)
{
  const char16_t code = Char.unicode();
  if (code >= u'0' && code <= u'9') {
    return code - u'0';
  }
  if (code >= u'a' && code <= u'f') {
    return code - u'a' + 10;
  }
  if (code >= u'A' && code <= u'F') {
    return code - u'A' + 10;
  }
  return -1;
}

// "#RRGGBB" or "#RGB" (each digit doubled) to TColor.
bool HtmlTextToColor(const QString& Text, TColor& Color)
{
  if (!Text.startsWith(u'#')) {
    return false;
  }
  QString digits = Text.mid(1);
  if (digits.size() == 3) {
    const QChar doubled[6] = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    digits = QString(doubled, 6);
  }
  if (digits.size() != 6) {
    return false;
  }
  unsigned rgb = 0;
  for (QChar digit : digits) {
    const int value = HexDigitValue(digit);
    if (value < 0) {
      return false;
    }
    rgb = (rgb << 4) | static_cast<unsigned>(value);
  }
  Color = Rgb(rgb);
  return true;
}

// An integer text that fits 32 bits, signed or unsigned: "$FF000000" is the
// system colour base, "-16777201" the same colour written as a signed number.
bool IntegerTextToColor(const QString& Text, TColor& Color)
{
  qint64 value = 0;
  if (!TryStrToInt64Strict(Text, value) || value < INT32_MIN || value > UINT32_MAX) {
    return false;
  }
  Color = static_cast<TColor>(static_cast<quint32>(value));
  return true;
}

}  // namespace

bool ColorToIdent(TColor Color, QString& Ident)
{
  for (const TColorIdent& entry : ColorIdents) {
    if (entry.Value == Color) {
      Ident = QString::fromLatin1(entry.Name);
      return true;
    }
  }
  return false;
}

bool IdentToColor(const QString& Ident, TColor& Color)
{
  for (const TColorIdent& entry : ColorIdents) {
    if (Ident.compare(QLatin1StringView(entry.Name), Qt::CaseInsensitive) == 0) {
      Color = entry.Value;
      return true;
    }
  }
  return false;
}

int ColorIdentCount()
{
  return static_cast<int>(std::size(ColorIdents));
}

QString ColorToText(TColor Color)
{
  QString ident;
  if (ColorToIdent(Color, ident)) {
    return ident;
  }
  return QStringLiteral("$%1").arg(static_cast<quint32>(Color), 8, 16, QChar(u'0')).toUpper();
}

bool TextToColor(const QString& Text, TColor& Color)
{
  return IdentToColor(Text, Color) || IntegerTextToColor(Text, Color) || HtmlTextToColor(Text, Color);
}

QColor ColorToQColor(TColor Color)
{
  if (Color == clNone || Color == clDefault) {
    return {};
  }
  const quint32 value = static_cast<quint32>(Color);
  if ((value & 0xFF000000u) == 0xFF000000u) {
    const int index = static_cast<int>(value & 0xFF);
    if (index >= SystemColorCount) {
      return {};
    }
    return QGuiApplication::palette().color(SystemColorRoles[index]);
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& Color)
{
  if (!Color.isValid()) {
    return clNone;
  }
  return static_cast<TColor>((Color.blue() << 16) | (Color.green() << 8) | Color.red());
}

TFontQZ DefaultFontQZ()
{
  return FontFromQFont(QGuiApplication::font());
}

QFont FontToQFont(const TFontQZ& Font)
{
  QFont font;
  if (!Font.Name.isEmpty()) {
    font.setFamily(Font.Name);
  }
  if (Font.Size > 0) {
    font.setPointSize(Font.Size);
  }
  font.setBold(Font.Style.testFlag(TFontQZ::fsBold));
  font.setItalic(Font.Style.testFlag(TFontQZ::fsItalic));
  font.setUnderline(Font.Style.testFlag(TFontQZ::fsUnderline));
  font.setStrikeOut(Font.Style.testFlag(TFontQZ::fsStrikeOut));
  if (Font.Pitch == 1 || Font.Pitch == 2) {
    font.setFixedPitch(Font.Pitch == 2);
    font.setStyleHint(Font.Pitch == 2 ? QFont::Monospace : QFont::AnyStyle);
  }
  return font;
}

TFontQZ FontFromQFont(const QFont& Font, TColor Color, int Charset)
{
  TFontQZ result;
  result.Name = Font.family();
  // A font sized in pixels is taken at 96 pixels per inch.
  result.Size = Font.pointSize() > 0 ? Font.pointSize() : qRound(Font.pixelSize() * 72.0 / 96.0);
  result.Style.setFlag(TFontQZ::fsBold, Font.bold());
  result.Style.setFlag(TFontQZ::fsItalic, Font.italic());
  result.Style.setFlag(TFontQZ::fsUnderline, Font.underline());
  result.Style.setFlag(TFontQZ::fsStrikeOut, Font.strikeOut());
  if (Font.resolveMask() & QFont::FixedPitchResolved) {
    result.Pitch = Font.fixedPitch() ? 2 : 1;
  }
  result.Color = Color;
  result.Charset = Charset;
  return result;
}

QString FontStyleToText(TFontQZ::TFontStyles Style)
{
  QString text;
  const std::pair<TFontQZ::TFontStyle, char16_t> letters[] = {
      {TFontQZ::fsBold, u'B'}, {TFontQZ::fsItalic, u'I'}, {TFontQZ::fsUnderline, u'U'}, {TFontQZ::fsStrikeOut, u'S'}};
  for (const auto& [style, letter] : letters) {
    if (Style.testFlag(style)) {
      text += QChar(letter);
    }
  }
  return text;
}

TFontQZ::TFontStyles TextToFontStyle(const QString& Text)
{
  TFontQZ::TFontStyles style;
  style.setFlag(TFontQZ::fsBold, Text.contains(u'B', Qt::CaseInsensitive));
  style.setFlag(TFontQZ::fsItalic, Text.contains(u'I', Qt::CaseInsensitive));
  style.setFlag(TFontQZ::fsUnderline, Text.contains(u'U', Qt::CaseInsensitive));
  style.setFlag(TFontQZ::fsStrikeOut, Text.contains(u'S', Qt::CaseInsensitive));
  return style;
}

QString FontToText(const TFontQZ& Font)
{
  return QStringLiteral("%1,%2,%3,%4,%5,%6")
      .arg(Font.Name)
      .arg(Font.Size)
      .arg(FontStyleToText(Font.Style))
      .arg(Font.Pitch)
      .arg(ColorToText(Font.Color))
      .arg(Font.Charset);
}

namespace {

// Sets Value from a strict integer text; a bad text keeps it.
void ApplyIntegerPart(const QString& Part, int& Value)
{
  qint32 parsed = 0;
  if (TryStrToIntStrict(Part, parsed)) {
    Value = parsed;
  }
}

}  // namespace

bool FontFromText(const QString& Text, TFontQZ& Font)
{
  const QString delimiters = QStringLiteral(",;");
  int index = 1;
  for (int part = 1; part <= 6 && index <= Text.size(); ++part) {
    const QString value = NextDelimitedPart(Text, index, delimiters).trimmed();
    switch (part) {
      case 1:
        Font.Name = value;
        break;
      case 2:
        ApplyIntegerPart(value, Font.Size);
        break;
      case 3:
        Font.Style = TextToFontStyle(value);
        break;
      case 4:
        ApplyIntegerPart(value, Font.Pitch);
        break;
      case 5:
        if (!TextToColor(value, Font.Color)) {
          return false;
        }
        break;
      default:
        ApplyIntegerPart(value, Font.Charset);
        break;
    }
  }
  return true;
}
