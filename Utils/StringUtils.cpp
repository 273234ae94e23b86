#include "Utils/StringUtils.h"

#include "platform/CodePage.h"

#include <QFontMetrics>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

// ---- Numbers ---------------------------------------------------------------

namespace {

// The locale decimal separator when it is one character, else "."; texts are
// only ever read with single-character separators.
QChar LocaleDecimalChar()
{
  const QString Point = QLocale().decimalPoint();
  return Point.size() == 1 ? Point.at(0) : QChar('.');
}

bool IsAsciiDigit(QChar C)
{
  return C >= QChar('0') && C <= QChar('9');
}

// Converts the reduced text of the loose readers: an optional leading "-",
// digits and at most one "." with at least one digit. Read with the C locale,
// so the result does not depend on the user's locale.
bool ConvertPlainDecimal(const QString& Plain, double& Value)
{
  int Start = Plain.startsWith(QChar('-')) ? 1 : 0;
  int Digits = 0;
  int Points = 0;
  for (int I = Start; I < Plain.size(); ++I) {
    if (IsAsciiDigit(Plain.at(I))) {
      ++Digits;
    } else if (Plain.at(I) == QChar('.')) {
      ++Points;
    } else {
      return false;
    }
  }
  if (Digits == 0 || Points > 1) {
    return false;
  }
  // "5." and ".5" are numbers to the old platform; the C locale reader wants
  // a digit on both sides.
  QString Text = Plain;
  if (Text.endsWith(QChar('.'))) {
    Text += QChar('0');
  }
  if (Text.at(Start) == QChar('.')) {
    Text.insert(Start, QChar('0'));
  }
  bool Ok = false;
  Value = QLocale::c().toDouble(Text, &Ok);
  return Ok;
}

// The parts of a strict integer text: sign, base and magnitude. False on a
// syntax error or when the magnitude does not fit 64 bits.
struct TIntText {
  bool Negative = false;
  bool Hex = false;
  quint64 Magnitude = 0;
};

int HexDigitValue(QChar C)
{
  if (IsAsciiDigit(C)) {
    return C.unicode() - '0';
  }
  if (C >= QChar('a') && C <= QChar('f')) {
    return C.unicode() - 'a' + 10;
  }
  if (C >= QChar('A') && C <= QChar('F')) {
    return C.unicode() - 'A' + 10;
  }
  return -1;
}

bool ParseIntText(const QString& Text, TIntText& Parts)
{
  int I = 0;
  while (I < Text.size() && Text.at(I) == QChar(' ')) {
    ++I;
  }
  if (I < Text.size() && (Text.at(I) == QChar('-') || Text.at(I) == QChar('+'))) {
    Parts.Negative = Text.at(I) == QChar('-');
    ++I;
  }
  if (I < Text.size() && Text.at(I) == QChar('$')) {
    Parts.Hex = true;
    I += 1;
  } else if (Text.mid(I, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
    Parts.Hex = true;
    I += 2;
  }
  if (I >= Text.size()) {
    return false;
  }
  const quint64 Base = Parts.Hex ? 16 : 10;
  const quint64 Max = std::numeric_limits<quint64>::max();
  for (; I < Text.size(); ++I) {
    const int Digit =
        Parts.Hex ? HexDigitValue(Text.at(I)) : (IsAsciiDigit(Text.at(I)) ? Text.at(I).unicode() - '0' : -1);
    if (Digit < 0) {
      return false;
    }
    if (Parts.Magnitude > (Max - static_cast<quint64>(Digit)) / Base) {
      return false;
    }
    Parts.Magnitude = Parts.Magnitude * Base + static_cast<quint64>(Digit);
  }
  return true;
}

// A signed value of Bits bits from a parsed text. Hex texts may use every
// bit (the platform read "$FFFFFFFF" as -1); decimal texts must fit the range.
bool SignedFromParts(const TIntText& Parts, int Bits, qint64& Value)
{
  const quint64 SignBit = quint64(1) << (Bits - 1);
  quint64 Bitwise = 0;
  if (Parts.Hex) {
    const quint64 Mask = Bits == 64 ? std::numeric_limits<quint64>::max() : (quint64(1) << Bits) - 1;
    if (Parts.Magnitude > Mask) {
      return false;
    }
    Bitwise = Parts.Magnitude;
  } else {
    if (Parts.Magnitude > (Parts.Negative ? SignBit : SignBit - 1)) {
      return false;
    }
    Bitwise = Parts.Magnitude;
  }
  if (Parts.Negative) {
    Bitwise = ~Bitwise + 1;
  }
  // Sign-extend the low Bits bits.
  if (Bits < 64) {
    Bitwise &= (quint64(1) << Bits) - 1;
    if (Bitwise & SignBit) {
      Bitwise |= ~((quint64(1) << Bits) - 1);
    }
  }
  Value = static_cast<qint64>(Bitwise);
  return true;
}

}  // namespace

double StrToFloatLoose(const QString& Text, double Default)
{
  const QChar LocaleChar = LocaleDecimalChar();
  QString Plain;
  for (const QChar C : Text) {
    if (IsAsciiDigit(C) || C == QChar('-')) {
      Plain += C;
    } else if (C == QChar(',') || C == QChar('.') || C == LocaleChar) {
      Plain += QChar('.');
    }
  }
  double Value = 0.0;
  if (Plain.isEmpty() || !ConvertPlainDecimal(Plain, Value)) {
    return Default;
  }
  return Value;
}

bool TryStrToFloatLoose(const QString& Text, double& Value)
{
  Value = 0.0;
  for (const QChar C : Text) {
    if (!IsAsciiDigit(C) && C != QChar(',') && C != QChar('.')) {
      return false;
    }
  }
  QString Plain = Text;
  Plain.replace(QChar(','), QChar('.'));
  double Converted = 0.0;
  if (Plain.isEmpty() || !ConvertPlainDecimal(Plain, Converted)) {
    return false;
  }
  Value = Converted;
  return true;
}

QString FloatToStrGeneral(double Value, int Digits)
{
  if (std::isnan(Value)) {
    return QStringLiteral("NAN");
  }
  if (std::isinf(Value)) {
    return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  }
  if (Value == 0.0) {
    return QStringLiteral("0");
  }
  Digits = qBound(1, Digits, 17);
  // "d.ddddde+XX": the significant digits, rounded, and the decimal exponent.
  const QString Sci = QString::number(std::fabs(Value), 'e', Digits - 1);
  const int EPos = Sci.indexOf(QChar('e'));
  QString Mantissa = Sci.left(EPos);
  Mantissa.remove(QChar('.'));
  while (Mantissa.size() > 1 && Mantissa.endsWith(QChar('0'))) {
    Mantissa.chop(1);
  }
  const int Exponent = Sci.mid(EPos + 1).toInt();
  const QChar Sep = LocaleDecimalChar();
  QString Result;
  if (Exponent < -4 || Exponent >= Digits) {
    Result = Mantissa.left(1);
    if (Mantissa.size() > 1) {
      Result += Sep + Mantissa.mid(1);
    }
    Result += QStringLiteral("E") + QString::number(Exponent);
  } else if (Exponent < 0) {
    Result = QStringLiteral("0") + Sep + QString(-Exponent - 1, QChar('0')) + Mantissa;
  } else {
    const QString Padded = Mantissa.leftJustified(Exponent + 1, QChar('0'));
    Result = Padded.left(Exponent + 1);
    if (Padded.size() > Exponent + 1) {
      Result += Sep + Padded.mid(Exponent + 1);
    }
  }
  return Value < 0 ? QStringLiteral("-") + Result : Result;
}

QString FloatToStrSep(QChar DecimalChar, double Value)
{
  QString Text = FloatToStrGeneral(Value);
  Text.replace(LocaleDecimalChar(), DecimalChar);
  return Text;
}

bool TryStrToIntStrict(const QString& Text, qint32& Value)
{
  TIntText Parts;
  qint64 Wide = 0;
  if (!ParseIntText(Text, Parts) || !SignedFromParts(Parts, 32, Wide)) {
    return false;
  }
  Value = static_cast<qint32>(Wide);
  return true;
}

bool TryStrToInt64Strict(const QString& Text, qint64& Value)
{
  TIntText Parts;
  return ParseIntText(Text, Parts) && SignedFromParts(Parts, 64, Value);
}

bool TryStrToUInt64Strict(const QString& Text, quint64& Value)
{
  TIntText Parts;
  if (!ParseIntText(Text, Parts) || (Parts.Negative && Parts.Magnitude != 0)) {
    return false;
  }
  Value = Parts.Magnitude;
  return true;
}

int StrToIntLoose(const QString& Text)
{
  QString Digits;
  bool Negative = false;
  for (const QChar C : Text) {
    if (IsAsciiDigit(C)) {
      Digits += C;
    } else if (C == QChar('-') && Digits.isEmpty()) {
      Negative = true;
    }
  }
  qint32 Value = 0;
  if (Digits.isEmpty() || !TryStrToIntStrict(Negative ? QStringLiteral("-") + Digits : Digits, Value)) {
    return 0;
  }
  return Value;
}

int StrToIntOrDefault(const QString& Text, int Default)
{
  qint32 Value = 0;
  return TryStrToIntStrict(Text, Value) ? Value : Default;
}

bool IsIntegerStr(const QString& Text)
{
  qint32 Value = 0;
  return TryStrToIntStrict(Text, Value);
}

QString IntToStrZeroPad(qint64 Value, int Width)
{
  return QString::number(Value).rightJustified(Width, QChar('0'));
}

QString IntToStrFixedWidth(qint64 Value, int Width)
{
  return QString::number(Value).rightJustified(Width, QChar('0'), true);
}

// ---- Padding and case ------------------------------------------------------

QString PadLeftStr(const QString& Text, int Width)
{
  return Text.rightJustified(Width, QChar(' '));
}

QString PadRightStr(const QString& Text, int Width)
{
  return Text.leftJustified(Width, QChar(' '));
}

QString PadCenterStr(const QString& Text, int Width)
{
  const int Missing = qMax(0, Width - static_cast<int>(Text.size()));
  // Left first: the left side gets the odd blank.
  const int Left = (Missing + 1) / 2;
  return QString(Left, QChar(' ')) + Text + QString(Missing - Left, QChar(' '));
}

void PutStrAt(QString& Text, const QString& SubText, int Pos)
{
  const int Index = qMax(1, Pos) - 1;
  const int End = Index + static_cast<int>(SubText.size());
  if (Text.size() < End) {
    Text = Text.leftJustified(End, QChar(' '));
  }
  Text.replace(Index, SubText.size(), SubText);
}

QString UpperFirstChar(const QString& Text)
{
  QString Result = Text;
  if (!Result.isEmpty()) {
    Result[0] = Result.at(0).toUpper();
  }
  return Result;
}

QString CapitalizeWords(const QString& Text)
{
  QString Result = Text;
  for (int I = 0; I < Result.size(); ++I) {
    const bool WordStart =
        I == 0 || Result.at(I - 1) == QChar(' ') || Result.at(I - 1) == QChar(',') || Result.at(I - 1) == QChar('.');
    if (WordStart) {
      Result[I] = Result.at(I).toUpper();
    }
  }
  return Result;
}

QString FilterIdentChars(const QString& Text)
{
  QString Result;
  for (const QChar C : Text) {
    const ushort Code = C.unicode();
    const bool Keep = IsAsciiDigit(C) || (Code >= 'A' && Code <= 'Z') || (Code >= 'a' && Code <= 'z') || Code == '_' ||
                      (Code >= 192 && Code <= 255);
    if (Keep) {
      Result += C;
    }
  }
  return Result;
}

QString StripQuotes(const QString& Text)
{
  auto IsQuote = [](QChar C) { return C == QChar('"') || C == QChar('\''); };
  int Start = 0;
  int End = static_cast<int>(Text.size());
  while (Start < End && IsQuote(Text.at(Start))) {
    ++Start;
  }
  while (End > Start && IsQuote(Text.at(End - 1))) {
    --End;
  }
  return Text.mid(Start, End - Start);
}

QString QuoteIfHasSpace(const QString& Text)
{
  return Text.contains(QChar(' ')) ? QChar('"') + Text + QChar('"') : Text;
}

// ---- Comparison and search -------------------------------------------------

bool StrStartsWith(const QString& Prefix, const QString& Text)
{
  return Text.startsWith(Prefix, Qt::CaseSensitive);
}

bool AnsiStrStartsWith(const QByteArray& Prefix, const QByteArray& Text)
{
  return Text.startsWith(Prefix);
}

bool MatchStrByType(const QString& Text, const QString& Pattern, int MatchType)
{
  switch (MatchType) {
    case 0:
      return Text == Pattern;
    case 1:
      return Text.startsWith(Pattern, Qt::CaseSensitive);
    case 2:
      return Text.contains(Pattern, Qt::CaseSensitive);
    default:
      return false;
  }
}

namespace {

// The fixed 8-bit upper-case table: a-z to A-Z and the small letters of the
// Cyrillic code page 1251 to their capitals; every other code to itself.
struct TAnsiUpperTable {
  unsigned char Map[256];
  TAnsiUpperTable()
  {
    for (int I = 0; I < 256; ++I) {
      Map[I] = static_cast<unsigned char>(I);
    }
    for (int I = 'a'; I <= 'z'; ++I) {
      Map[I] = static_cast<unsigned char>(I - 'a' + 'A');
    }
    for (int I = 224; I <= 255; ++I) {
      Map[I] = static_cast<unsigned char>(I - 32);
    }
    // ѓ ђ љ њ ќ ћ џ ў ј ґ ё є ї і ѕ and their capitals in code page 1251.
    static const unsigned char Pairs[][2] = {{0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
                                             {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5},
                                             {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD}};
    for (const auto& Pair : Pairs) {
      Map[Pair[0]] = Pair[1];
    }
  }
};

const TAnsiUpperTable AnsiUpper;

bool SameBytesExact(const unsigned char* A, const unsigned char* B, int Len)
{
  return std::memcmp(A, B, static_cast<size_t>(Len)) == 0;
}

bool SameBytesNoCase(const unsigned char* A, const unsigned char* B, int Len)
{
  for (int I = 0; I < Len; ++I) {
    if (AnsiUpper.Map[A[I]] != AnsiUpper.Map[B[I]]) {
      return false;
    }
  }
  return true;
}

// The shared search of FastPosAnsi and FastPosAnsiNoCase: find the first
// byte, then compare the rest; NoCase compares through the upper-case table.
int FindBytes(const QByteArray& Find, const char* Source, int StartPos, int SourceLen, bool NoCase)
{
  const int FindLen = static_cast<int>(Find.size());
  if (Source == nullptr || FindLen == 0) {
    return 0;
  }
  const auto* Src = reinterpret_cast<const unsigned char*>(Source);
  const auto* Pat = reinterpret_cast<const unsigned char*>(Find.constData());
  const unsigned char First = NoCase ? AnsiUpper.Map[Pat[0]] : Pat[0];
  const int Last = SourceLen - FindLen;
  for (int I = qMax(1, StartPos) - 1; I <= Last; ++I) {
    const unsigned char C = NoCase ? AnsiUpper.Map[Src[I]] : Src[I];
    if (C != First) {
      continue;
    }
    const bool Same =
        NoCase ? SameBytesNoCase(Src + I + 1, Pat + 1, FindLen - 1) : SameBytesExact(Src + I + 1, Pat + 1, FindLen - 1);
    if (Same) {
      return I + 1;
    }
  }
  return 0;
}

}  // namespace

unsigned char AnsiUpperChar(unsigned char C)
{
  return AnsiUpper.Map[C];
}

bool SameMemNoCase(const char* P1, const char* P2, int Len)
{
  if (P1 == nullptr || P2 == nullptr) {
    return false;
  }
  if (P1 == P2) {
    return true;
  }
  if (Len <= 0) {
    return false;
  }
  return SameBytesNoCase(reinterpret_cast<const unsigned char*>(P1), reinterpret_cast<const unsigned char*>(P2), Len);
}

int FastPosAnsi(const QByteArray& Find, const char* Source, int StartPos, int SourceLen)
{
  return FindBytes(Find, Source, StartPos, SourceLen, false);
}

int FastPosAnsiNoCase(const QByteArray& Find, const char* Source, int StartPos, int SourceLen)
{
  return FindBytes(Find, Source, StartPos, SourceLen, true);
}

// ---- Words and lines -------------------------------------------------------

namespace {

// The 0-based start and the length of the N-th word; false when fewer.
bool FindWord(int N, const QString& Text, const QString& Delimiters, int& Start, int& Length)
{
  int Count = 0;
  int I = 0;
  const int Size = static_cast<int>(Text.size());
  while (I < Size) {
    while (I < Size && Delimiters.contains(Text.at(I))) {
      ++I;
    }
    if (I >= Size) {
      break;
    }
    const int WordStart = I;
    while (I < Size && !Delimiters.contains(Text.at(I))) {
      ++I;
    }
    ++Count;
    if (Count == N) {
      Start = WordStart;
      Length = I - WordStart;
      return true;
    }
  }
  Start = Size;
  Length = Count;  // the number of words when N was not reached
  return false;
}

}  // namespace

int WordCount(const QString& Text, const QString& Delimiters)
{
  int Start = 0;
  int Count = 0;
  FindWord(std::numeric_limits<int>::max(), Text, Delimiters, Start, Count);
  return Count;
}

int WordPosition(int N, const QString& Text, const QString& Delimiters)
{
  int Start = 0;
  int Length = 0;
  return N >= 1 && FindWord(N, Text, Delimiters, Start, Length) ? Start + 1 : 0;
}

QString ExtractWord(int N, const QString& Text, const QString& Delimiters)
{
  int Start = 0;
  int Length = 0;
  return N >= 1 && FindWord(N, Text, Delimiters, Start, Length) ? Text.mid(Start, Length) : QString();
}

QString NextDelimitedPart(const QString& Text, int& Index, const QString& Delimiters)
{
  const int Start = qMax(1, Index) - 1;
  int I = Start;
  while (I < Text.size() && !Delimiters.contains(Text.at(I))) {
    ++I;
  }
  // Past the delimiter (1-based), or just past the end when there is none.
  Index = I < Text.size() ? I + 2 : static_cast<int>(Text.size()) + 1;
  return Text.mid(Start, I - Start);
}

void SplitText(const QString& Text, QChar Delimiter, bool SkipEmpty, QStringList& List)
{
  List.clear();
  if (Text.isEmpty()) {
    return;
  }
  List = Text.split(Delimiter, SkipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
}

QString ExtractLineFromBuffer(const QChar*& P, bool& EndedByLF)
{
  const QChar* Start = P;
  while (*P != QChar('\r') && *P != QChar('\n') && *P != QChar(0)) {
    ++P;
  }
  QString Line(Start, P - Start);
  if (*P == QChar('\r')) {
    ++P;
  }
  EndedByLF = *P == QChar('\n');
  if (EndedByLF) {
    ++P;
  }
  return Line;
}

void TextToLines(const QString& Text, bool& EndedByLF, int& Count, QStringList& Lines)
{
  Lines.clear();
  EndedByLF = false;
  const QChar* P = Text.constData();
  while (*P != QChar(0)) {
    Lines.append(ExtractLineFromBuffer(P, EndedByLF));
  }
  Count = static_cast<int>(Lines.size());
}

QString FormatInGroups(const QString& Text, int GroupLen, int GroupsPerLine)
{
  QString Plain = Text;
  Plain.remove(QChar(' ')).remove(QChar('\r')).remove(QChar('\n'));
  if (GroupLen <= 0) {
    return Plain;
  }
  const int LineLen = GroupsPerLine > 0 ? GroupLen * GroupsPerLine : 0;
  QString Result;
  for (int I = 0; I < Plain.size(); ++I) {
    Result += Plain.at(I);
    const int Done = I + 1;
    if (Done == Plain.size()) {
      break;
    }
    if (LineLen > 0 && Done % LineLen == 0) {
      Result += QStringLiteral("\r\n");
    } else if (Done % GroupLen == 0) {
      Result += QChar(' ');
    }
  }
  return Result;
}

QString QuotedSQL(const QString& Text)
{
  QString Inner = Text;
  Inner.replace(QChar('\''), QStringLiteral("''"));
  return QChar('\'') + Inner + QChar('\'');
}

QString StringsToQuotedCommaText(const QStringList& Strings)
{
  QStringList Quoted;
  for (const QString& Item : Strings) {
    Quoted.append(QuotedSQL(Item));
  }
  return Quoted.join(QChar(','));
}

QString GetCheckedItemsText(const QStringList& CheckedItems, const QString& Separator, bool Quote)
{
  QStringList Items;
  for (const QString& Item : CheckedItems) {
    Items.append(Quote ? QuotedSQL(Item) : Item);
  }
  return Items.join(Separator);
}

// ---- Dates and times by pattern ----------------------------------------------

namespace {

// The sixth month is written "Juny" in every date text the system has made.
const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "Juny",
                                    "July",    "August",   "September", "October", "November", "December"};
const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int Value)
{
  return QString::number(Value).rightJustified(2, QChar('0'));
}

[[noreturn]] void RaiseConvertError(const QString& Message)
{
  throw EConvertError(Message.toStdString());
}

int StrToIntOrRaise(const QString& Text)
{
  qint32 Value = 0;
  if (!TryStrToIntStrict(Text, Value)) {
    RaiseConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  }
  return Value;
}

// The year at "YYYY" or "YY" of Pattern; 0 when the pattern has neither.
int ParsePatternYear(const QString& Text, const QString& Pattern)
{
  int Pos = static_cast<int>(Pattern.indexOf(QLatin1String("YYYY")));
  if (Pos >= 0) {
    return StrToIntOrRaise(Text.mid(Pos, 4));
  }
  Pos = static_cast<int>(Pattern.indexOf(QLatin1String("YY")));
  if (Pos < 0) {
    return 0;
  }
  // Two digits: this century, or the one before when that year lies ahead.
  const int Current = QDate::currentDate().year();
  int Year = Current / 100 * 100 + StrToIntOrRaise(Text.mid(Pos, 2));
  if (Year > Current) {
    Year -= 100;
  }
  return Year;
}

// The 1-based month whose name in Names begins the text at Pos; 0 when none.
int FindMonthName(const QString& Text, int Pos, const char* const* Names)
{
  for (int Month = 0; Month < 12; ++Month) {
    if (QStringView(Text).mid(Pos).startsWith(QLatin1String(Names[Month]), Qt::CaseInsensitive)) {
      return Month + 1;
    }
  }
  return 0;
}

// The month at "MMMM", "MMM" or "MM" of Pattern; 0 when the pattern has none.
int ParsePatternMonth(const QString& Text, const QString& Pattern)
{
  int Pos = static_cast<int>(Pattern.indexOf(QLatin1String("MMMM")));
  if (Pos >= 0) {
    // Full names are read by prefix, so names of any length match; "June"
    // is read as well as the system's own "Juny".
    int Month = FindMonthName(Text, Pos, MonthNames);
    if (Month == 0 && QStringView(Text).mid(Pos, 4).compare(QLatin1String("June"), Qt::CaseInsensitive) == 0) {
      Month = 6;
    }
    if (Month == 0) {
      RaiseConvertError(QStringLiteral("'%1' is not a valid month name").arg(Text.mid(Pos, 4)));
    }
    return Month;
  }
  Pos = static_cast<int>(Pattern.indexOf(QLatin1String("MMM")));
  if (Pos >= 0) {
    const int Month = FindMonthName(Text, Pos, ShortMonthNames);
    if (Month == 0) {
      RaiseConvertError(QStringLiteral("'%1' is not a valid month name").arg(Text.mid(Pos, 3)));
    }
    return Month;
  }
  Pos = static_cast<int>(Pattern.indexOf(QLatin1String("MM")));
  return Pos >= 0 ? StrToIntOrRaise(Text.mid(Pos, 2).trimmed()) : 0;
}

}  // namespace

QString FormatDateByPattern(const QString& Pattern, bool KeepCase, const QDate& Date)
{
  if (!Date.isValid() || Date <= QDate(1899, 12, 31)) {
    return QString();
  }
  const QString YearText = QString::number(Date.year());
  QString Result = KeepCase ? Pattern : Pattern.toUpper();
  Result.replace(QLatin1String("YYYY"), YearText);
  Result.replace(QLatin1String("YY"), YearText.mid(2, 2));
  Result.replace(QLatin1String("MMMM"), QLatin1String(MonthNames[Date.month() - 1]));
  Result.replace(QLatin1String("MMM"), QLatin1String(ShortMonthNames[Date.month() - 1]));
  Result.replace(QLatin1String("MM"), TwoDigits(Date.month()));
  Result.replace(QLatin1String("DD"), TwoDigits(Date.day()));
  return Result;
}

QString FormatTimeByPattern(const QString& Pattern, bool KeepCase, const QTime& Time)
{
  const QTime Shown = Time.isValid() ? Time : QTime(0, 0);
  QString Result = KeepCase ? Pattern : Pattern.toLower();
  Result.replace(QLatin1String("hh"), TwoDigits(Shown.hour()));
  Result.replace(QLatin1String("mm"), TwoDigits(Shown.minute()));
  Result.replace(QLatin1String("ss"), TwoDigits(Shown.second()));
  return Result;
}

QDate ParseDateByPattern(const QString& Text, const QString& Pattern, bool StartOfPeriod)
{
  const QString Upper = Pattern.toUpper();
  const int Year = ParsePatternYear(Text, Upper);
  if (Year == 0 && !Upper.contains(QLatin1String("YY"))) {
    return QDate();
  }
  int Month = ParsePatternMonth(Text, Upper);
  if (Month == 0 && !Upper.contains(QLatin1String("MM"))) {
    Month = StartOfPeriod ? 1 : 12;
  }
  int Day = StartOfPeriod ? 1 : 31;
  const int DayPos = static_cast<int>(Upper.indexOf(QLatin1String("DD")));
  if (DayPos >= 0) {
    Day = StrToIntOrRaise(Text.mid(DayPos, 2).trimmed());
  }
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) {
    RaiseConvertError(QStringLiteral("Invalid argument to date encode"));
  }
  const int LastDay = QDate(Year, Month, 1).daysInMonth();
  return QDate(Year, Month, qMin(Day, LastDay));
}

QTime ParseTimeByPattern(const QString& Text, const QString& Pattern)
{
  const QString Upper = Pattern.toUpper();
  int Parts[3] = {0, 0, 0};
  const char* const Marks[3] = {"HH", "MM", "SS"};
  for (int I = 0; I < 3; ++I) {
    const int Pos = static_cast<int>(Upper.indexOf(QLatin1String(Marks[I])));
    if (Pos >= 0 && !TryStrToIntStrict(Text.mid(Pos, 2), Parts[I])) {
      return QTime(0, 0);
    }
  }
  if (!QTime::isValid(Parts[0], Parts[1], Parts[2])) {
    return QTime(0, 0);
  }
  return QTime(Parts[0], Parts[1], Parts[2]);
}

QString TimeToStr24(const QTime& Time)
{
  QString Format = QLocale().timeFormat(QLocale::LongFormat);
  // Dropping the AM/PM marker makes "h" count 0-23.
  Format.remove(QLatin1String("AP")).remove(QLatin1String("ap")).remove(QChar('A')).remove(QChar('a'));
  // Time-zone names belong to a date-time, not to a time of day.
  Format.remove(QChar('t'));
  return QLocale().toString(Time.isValid() ? Time : QTime(0, 0), Format.trimmed());
}

// ---- Tags in web answers ---------------------------------------------------

namespace {

QString NamedEntity(const QString& Name)
{
  static const struct {
    const char* Name;
    char16_t Code;
  } Entities[] = {{"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},  {"apos", u'\''},
                  {"nbsp", 0x00A0},  {"copy", 0x00A9},  {"reg", 0x00AE},   {"deg", 0x00B0}, {"ndash", 0x2013},
                  {"mdash", 0x2014}, {"laquo", 0x00AB}, {"raquo", 0x00BB}, {"euro", 0x20AC}};
  for (const auto& Entity : Entities) {
    if (Name == QLatin1String(Entity.Name)) {
      return QString(QChar(Entity.Code));
    }
  }
  return QString();
}

QString NumericEntity(const QString& Body)
{
  bool Ok = false;
  const bool Hex = Body.startsWith(QChar('x')) || Body.startsWith(QChar('X'));
  const uint Code = Hex ? Body.mid(1).toUInt(&Ok, 16) : Body.toUInt(&Ok, 10);
  if (!Ok || Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
    return QString();
  }
  const char32_t Point = Code;
  return QString::fromUcs4(&Point, 1);
}

}  // namespace

QString DecodeHtmlEntities(const QString& Text)
{
  QString Result;
  int I = 0;
  while (I < Text.size()) {
    const int Amp = static_cast<int>(Text.indexOf(QChar('&'), I));
    if (Amp < 0) {
      break;
    }
    Result += QStringView(Text).mid(I, Amp - I);
    const int Semi = static_cast<int>(Text.indexOf(QChar(';'), Amp + 1));
    const QString Body = Semi > Amp && Semi - Amp <= 12 ? Text.mid(Amp + 1, Semi - Amp - 1) : QString();
    const QString Decoded = Body.startsWith(QChar('#')) ? NumericEntity(Body.mid(1)) : NamedEntity(Body);
    if (Decoded.isEmpty()) {
      Result += QChar('&');
      I = Amp + 1;
    } else {
      Result += Decoded;
      I = Semi + 1;
    }
  }
  Result += QStringView(Text).mid(I);
  return Result;
}

namespace {

// The search of FindXmlTagValue from the 0-based From; End gets the 0-based
// index right after the closing tag.
bool FindXmlTagValueFrom(const QString& Text, const QString& Tag, int From, QString& Value, bool HtmlDecode, int& End)
{
  Value.clear();
  // Case-insensitive searches on Text itself keep the positions of the value
  // (an upper-cased copy may differ in length).
  const QString Open = QChar('<') + Tag;
  const QString Close = QStringLiteral("</") + Tag + QChar('>');
  int ValueStart = -1;
  while (ValueStart < 0) {
    const int OpenPos = static_cast<int>(Text.indexOf(Open, From, Qt::CaseInsensitive));
    if (OpenPos < 0) {
      return false;
    }
    const int After = OpenPos + static_cast<int>(Open.size());
    if (After >= Text.size()) {
      return false;
    }
    if (Text.at(After) == QChar('>')) {
      ValueStart = After + 1;
    } else if (Text.at(After) == QChar(' ')) {
      // Attributes: the value starts after the tag's ">".
      const int TagEnd = static_cast<int>(Text.indexOf(QChar('>'), After));
      if (TagEnd < 0) {
        return false;
      }
      ValueStart = TagEnd + 1;
    } else {
      From = After;  // a longer tag name that begins with Tag
    }
  }
  const int ClosePos = static_cast<int>(Text.indexOf(Close, ValueStart, Qt::CaseInsensitive));
  if (ClosePos < 0) {
    return false;
  }
  Value = Text.mid(ValueStart, ClosePos - ValueStart);
  if (HtmlDecode) {
    Value = DecodeHtmlEntities(Value);
  }
  End = ClosePos + static_cast<int>(Close.size());
  return true;
}

}  // namespace

bool FindXmlTagValue(const QString& Text, const QString& Tag, QString& Value, bool HtmlDecode, int* NextPos)
{
  int End = 0;
  if (!FindXmlTagValueFrom(Text, Tag, 0, Value, HtmlDecode, End)) {
    return false;
  }
  if (NextPos != nullptr) {
    *NextPos = End + 1;
  }
  return true;
}

bool GetXmlTagValue(const QString& Text, const QString& Tag, bool HtmlDecode, QString& Value)
{
  return FindXmlTagValue(Text, Tag, Value, HtmlDecode);
}

void GetXmlTagValues(const QString& Text, const QString& Tag, QStringList& List, bool HtmlDecode)
{
  List.clear();
  QString Value;
  int From = 0;
  while (FindXmlTagValueFrom(Text, Tag, From, Value, HtmlDecode, From)) {
    List.append(Value);
  }
}

QString StripHtmlTags(const QString& Text)
{
  QString Result;
  int I = 0;
  while (I < Text.size()) {
    const int Open = static_cast<int>(Text.indexOf(QChar('<'), I));
    const int Close = Open < 0 ? -1 : static_cast<int>(Text.indexOf(QChar('>'), Open));
    if (Close < 0) {
      break;
    }
    Result += QStringView(Text).mid(I, Open - I);
    I = Close + 1;
  }
  Result += QStringView(Text).mid(I);
  return DecodeHtmlEntities(Result);
}

// ---- Keys, GUIDs and bytes -------------------------------------------------

namespace {

struct TNamedKey {
  const char* Name;
  int Key;
};

// Virtual-key codes as stored in settings files.
const TNamedKey NamedKeys[] = {{"SPACE", 32},    {"PAGEUP", 33},   {"PAGEDOWN", 34}, {"END", 35},      {"HOME", 36},
                               {"LEFT", 37},     {"UP", 38},       {"RIGHT", 39},    {"DOWN", 40},     {"INSERT", 45},
                               {"DELETE", 46},   {"NUMPAD0", 96},  {"NUMPAD1", 97},  {"NUMPAD2", 98},  {"NUMPAD3", 99},
                               {"NUMPAD4", 100}, {"NUMPAD5", 101}, {"NUMPAD6", 102}, {"NUMPAD7", 103}, {"NUMPAD8", 104},
                               {"NUMPAD9", 105}, {"NUMPAD*", 106}, {"NUMPAD+", 107}, {"NUMPAD-", 109}, {"NUMPAD.", 110},
                               {"NUMPAD/", 111}};

}  // namespace

void TextToKeyCode(const QString& Text, int& Key, TShiftState& Shift)
{
  Shift = TShiftState();
  QString Rest = Text;
  if (Rest.contains(QLatin1String("ALT+"))) {
    Shift |= ssAlt;
    Rest.remove(QLatin1String("ALT+"));
  }
  if (Rest.contains(QLatin1String("CTRL+"))) {
    Shift |= ssCtrl;
    Rest.remove(QLatin1String("CTRL+"));
  }
  if (Rest.size() == 1) {
    Key = Rest.at(0).unicode();
    return;
  }
  const QString Name = Rest.toUpper();
  Key = 0;
  for (const TNamedKey& Named : NamedKeys) {
    if (Name == QLatin1String(Named.Name)) {
      Key = Named.Key;
      return;
    }
  }
}

QString KeyCodeToText(int Key)
{
  for (const TNamedKey& Named : NamedKeys) {
    if (Named.Key == Key) {
      return QString::fromLatin1(Named.Name);
    }
  }
  return QString();
}

int GetTextWidth(const QFont& Font, const QString& Text)
{
  return QFontMetrics(Font).horizontalAdvance(Text);
}

QString GuidToHex(const QUuid& Guid)
{
  if (Guid.isNull()) {
    return QString();
  }
  return QString::fromLatin1(Guid.toByteArray(QUuid::Id128)).toUpper();
}

QString NewGuidHex()
{
  return GuidToHex(QUuid::createUuid());
}

namespace {

constexpr int HexDumpBytesPerLine = 9;
constexpr int HexDumpCharColumn = 28;

QString HexDumpLine(const unsigned char* Bytes, int Count)
{
  QString Hex;
  QString Chars;
  for (int I = 0; I < Count; ++I) {
    Hex += QStringLiteral("%1 ").arg(Bytes[I], 2, 16, QChar('0')).toUpper();
    Chars += Bytes[I] < 25 ? QStringLiteral(".") : DecodeText8(QByteArray(1, static_cast<char>(Bytes[I])));
  }
  return Hex + QString(HexDumpCharColumn - 3 * Count, QChar(' ')) + Chars;
}

}  // namespace

QString BytesToHexDump(const char* Data, int Count)
{
  if (Data == nullptr || Count <= 0) {
    return QString();
  }
  const auto* Bytes = reinterpret_cast<const unsigned char*>(Data);
  QStringList Lines;
  for (int Start = 0; Start < Count; Start += HexDumpBytesPerLine) {
    Lines.append(HexDumpLine(Bytes + Start, qMin(HexDumpBytesPerLine, Count - Start)));
  }
  return Lines.join(QStringLiteral("\r\n"));
}

namespace {

// Reads up to MaxDigits digits of Base from Text at I; -1 when there is none.
int ReadCharCode(const QString& Text, int& I, int Base, int MaxDigits)
{
  int Value = -1;
  for (int N = 0; N < MaxDigits && I < Text.size(); ++N, ++I) {
    const QChar C = Text.at(I);
    const bool IsUpperHex = C >= QChar('A') && C <= QChar('F');
    const int Digit = IsAsciiDigit(C) ? C.unicode() - '0' : (Base == 16 && IsUpperHex ? C.unicode() - 'A' + 10 : -1);
    if (Digit < 0) {
      break;
    }
    Value = (Value < 0 ? 0 : Value * Base) + Digit;
  }
  return Value;
}

}  // namespace

QByteArray CharCodesToBytes(const QString& Text)
{
  QByteArray Bytes;
  int I = 0;
  while (I < Text.size()) {
    if (Text.at(I) == QChar('#')) {
      const bool Hex = I + 1 < Text.size() && Text.at(I + 1) == QChar('$');
      int After = I + (Hex ? 2 : 1);
      const int Code = ReadCharCode(Text, After, Hex ? 16 : 10, Hex ? 2 : 3);
      // A decimal code above 255 is no byte: the text stays as written.
      if (Code >= 0 && Code <= 255) {
        Bytes.append(static_cast<char>(Code));
        I = After;
        continue;
      }
    }
    // The plain run up to the next "#" (the "#" itself when it starts no
    // code), encoded whole so that no character is split.
    int End = static_cast<int>(Text.indexOf(QChar('#'), I + 1));
    if (End < 0) {
      End = static_cast<int>(Text.size());
    }
    Bytes.append(EncodeText8(Text.mid(I, End - I)));
    I = End;
  }
  return Bytes;
}
