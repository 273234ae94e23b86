#include "Utils/RegularQZ.h"

#include "Utils/MessageBox.h"

#include <QByteArray>

#include <charconv>
#include <limits>

// --- TScanValue -----------------------------------------------------------------

// A capture of the wrong type for its target is a programming error of the
// caller; it is caught in debug builds and dropped otherwise.
void TScanValue::StoreInteger(qint64 Value) const
{
  switch (FKind) {
    case svInt32:
      Q_ASSERT(Value >= std::numeric_limits<qint32>::min() && Value <= std::numeric_limits<qint32>::max());
      *static_cast<qint32*>(FPointer) = qint32(Value);
      break;
    case svInt64:
      *static_cast<qint64*>(FPointer) = Value;
      break;
    case svDouble:
      *static_cast<double*>(FPointer) = double(Value);
      break;
    default:
      Q_ASSERT_X(false, "ScanStringQZ", "integer capture into a non-numeric value");
  }
}

void TScanValue::StoreFloat(double Value) const
{
  Q_ASSERT_X(FKind == svDouble, "ScanStringQZ", "%f capture into a non-double value");
  if (FKind == svDouble) {
    *static_cast<double*>(FPointer) = Value;
  }
}

void TScanValue::StoreChar(QChar Value) const
{
  Q_ASSERT_X(FKind == svChar, "ScanStringQZ", "%c capture into a non-character value");
  if (FKind == svChar) {
    *static_cast<QChar*>(FPointer) = Value;
  }
}

void TScanValue::StoreString(QStringView Value) const
{
  Q_ASSERT_X(FKind == svString, "ScanStringQZ", "string capture into a non-string value");
  if (FKind == svString) {
    *static_cast<QString*>(FPointer) = Value.toString();
  }
}

// --- Compiling --------------------------------------------------------------------

namespace {

bool IsDigit(QChar C)
{
  return C >= u'0' && C <= u'9';
}

bool InSet(const std::bitset<256>& Set, QChar C)
{
  return C.unicode() < 256 && Set[C.unicode()];
}

void AddRange(std::bitset<256>& Set, QChar From, QChar To)
{
  const unsigned last = std::min<unsigned>(To.unicode(), 255);
  for (unsigned c = From.unicode(); c <= last; ++c) {
    Set.set(c);
  }
}

// Reads the items of a set from just after its "[" up to its "]": "x" or
// "x-y", separated by ",", each preceded by "^" (excluded) where allowed.
// Pos ends after the "]". False when the set is malformed.
bool CompileSetItems(QStringView Mask, int& Pos, TMaskValue& Element, bool AllowExclude)
{
  const int close = Mask.indexOf(u']', Pos);
  if (close <= Pos) {
    return false;
  }
  for (QStringView item : Mask.sliced(Pos, close - Pos).tokenize(u',', Qt::KeepEmptyParts)) {
    std::bitset<256>* set = &Element.CharSetInclude;
    if (AllowExclude && item.startsWith(u'^')) {
      set = &Element.CharSetExclude;
      item = item.sliced(1);
    }
    if (item.size() == 1) {
      AddRange(*set, item[0], item[0]);
    } else if (item.size() == 3 && item[1] == u'-') {
      AddRange(*set, item[0], item[2]);
    } else {
      return false;
    }
  }
  Pos = close + 1;
  return true;
}

// The stop character of a "%s" whose letter stands at Pos - 1: the character
// the next element matches literally. Before "%p" it is the blank that "%p"
// skips; before any other directive or class the mask character itself.
QChar StopCharAfter(QStringView Mask, int Pos)
{
  if (Pos >= Mask.size()) {
    return QChar();
  }
  if (Mask[Pos] == u'\\' && Pos + 1 < Mask.size()) {
    return Mask[Pos + 1];
  }
  if (Mask[Pos] == u'%' && Pos + 1 < Mask.size() && Mask[Pos + 1] == u'p') {
    return u' ';
  }
  return Mask[Pos];
}

enum TDirectiveResult { drElement, drReread, drMalformed };

// Compiles the directive whose "%" stands at Pos. On drElement Pos ends
// after the directive; on drReread the "%" is dropped and the mask goes on
// at Pos + 1.
TDirectiveResult CompileDirective(QStringView Mask, int& Pos, TMaskValue& Element)
{
  int i = Pos + 1;
  qint64 width = 0;
  while (i < Mask.size() && IsDigit(Mask[i])) {
    width = std::min<qint64>(width * 10 + (Mask[i].unicode() - u'0'), std::numeric_limits<int>::max());
    ++i;
  }
  if (i >= Mask.size()) {
    return drReread;
  }
  Element.Kind = mkDirective;
  Element.MaskChar = Mask[i];
  Element.Len = int(width);
  ++i;
  switch (Element.MaskChar.unicode()) {
    case u'd':
    case u'D':
    case u'l':
    case u'L':
    case u'f':
    case u'c':
    case u'w':
    case u'p':
    case u'z':
      break;
    case u's':
      Element.CharInclude = StopCharAfter(Mask, i);
      break;
    case u'y':
      if (i < Mask.size() && Mask[i] == u'[') {
        ++i;
        if (!CompileSetItems(Mask, i, Element, false)) {
          return drMalformed;
        }
      }
      break;
    case u'S':
      if (width > 0) {
        Element.TextStart = i;
        Element.TextLength = std::min<int>(Element.Len, Mask.size() - i);
        i += Element.TextLength;
      } else if (i < Mask.size() && Mask[i] == u'[') {
        const int close = Mask.indexOf(u']', i + 1);
        if (close < 0 || close - (i + 1) > 256) {
          return drMalformed;
        }
        Element.TextStart = i + 1;
        Element.TextLength = close - (i + 1);
        i = close + 1;
      } else {
        Element.Kind = mkLiteral;  // "%S" alone is the letter S
      }
      break;
    case u'(': {
      const int close = Mask.indexOf(u')', i);
      if (close < 0) {
        return drMalformed;
      }
      Element.TextStart = i;
      Element.TextLength = close - i;
      i = close + 1;
      break;
    }
    case u'C':
      if (i + 1 >= Mask.size()) {
        return drMalformed;
      }
      Element.CharInclude = Mask[i + 1];
      i += 2;
      break;
    default:
      return drReread;
  }
  Pos = i;
  return drElement;
}

// Compiles the element at Pos and moves Pos behind it. False when malformed.
bool CompileElement(QStringView Mask, int& Pos, TMaskValueArray& Elements)
{
  TMaskValue element;
  const QChar c = Mask[Pos];
  switch (c.unicode()) {
    case u'\\':
      element.MaskChar = Pos + 1 < Mask.size() ? Mask[++Pos] : c;
      ++Pos;
      break;
    case u'?':
    case u'@':
    case u'$':
    case u'*':
      element.Kind = c == u'?' ? mkAnyChar : c == u'@' ? mkUpper : c == u'$' ? mkDigit : mkStar;
      ++Pos;
      break;
    case u'[':
      element.Kind = mkClass;
      ++Pos;
      if (!CompileSetItems(Mask, Pos, element, true)) {
        return false;
      }
      break;
    case u'{': {
      const int close = Mask.indexOf(u'}', Pos + 1);
      if (close < 0) {
        return false;
      }
      element.Kind = mkNotInSet;
      for (int i = Pos + 1; i < close; ++i) {
        AddRange(element.CharSetExclude, Mask[i], Mask[i]);
      }
      Pos = close + 1;
      break;
    }
    case u'%':
      switch (CompileDirective(Mask, Pos, element)) {
        case drMalformed:
          return false;
        case drReread:
          // A "%" at the very end stands for itself.
          if (Pos + 1 >= Mask.size()) {
            element.MaskChar = c;
            ++Pos;
            break;
          }
          ++Pos;
          return true;
        case drElement:
          break;
      }
      break;
    default:
      element.MaskChar = c;
      ++Pos;
  }
  Elements.append(element);
  return true;
}

}  // namespace

void CompileScanMask(QStringView Mask, int& Count, TMaskValueArray& Elements)
{
  Elements.clear();
  int pos = 0;
  while (pos < Mask.size()) {
    if (!CompileElement(Mask, pos, Elements)) {
      Count = -1;
      return;
    }
  }
  Count = int(Elements.size());
}

// --- Matching --------------------------------------------------------------------

namespace {

enum TCaptureKind { ckNone, ckInt32, ckInt64, ckFloat, ckChar, ckString };

// What one element took: the text up to End, and its capture.
struct TElementMatch {
  int End = 0;
  TCaptureKind Capture = ckNone;
  int CaptureStart = 0;
};

class TScanner {
public:
  TScanner(QStringView AText, QStringView AMask, const TMaskValueArray& AElements, std::span<const TScanValue> AValues,
           int AOptions, QChar ADecimalSep)
      : FText(AText), FMask(AMask), FElements(AElements), FValues(AValues), FOptions(AOptions), FDecimalSep(ADecimalSep)
  {
  }

  int Scan();

private:
  bool MatchMaskValue(int Index);
  bool MatchElement(const TMaskValue& Element, bool IsLast, TElementMatch& Match) const;
  bool MatchDirective(const TMaskValue& Element, bool IsLast, TElementMatch& Match) const;
  bool MatchNumber(const TMaskValue& Element, TElementMatch& Match) const;
  bool MatchRun(const TMaskValue& Element, QChar Stop, TElementMatch& Match) const;
  bool MatchAlternative(const TMaskValue& Element, TElementMatch& Match) const;
  bool Store(int Slot, const TElementMatch& Match);
  void StoreStar(int Slot, int Start, int End);
  bool ConversionError(const QString& Message);

  QStringView FText;
  QStringView FMask;
  const TMaskValueArray& FElements;
  std::span<const TScanValue> FValues;
  int FOptions;
  QChar FDecimalSep;
  int FPos = 0;
  int FValueIndex = 0;
  bool FConversionFailed = false;
};

int TScanner::Scan()
{
  const int count = int(FElements.size());
  const int textLength = int(FText.size());
  bool hasBacktrack = false;
  int backtrackText = 0;  // where the last "*" has covered the text to
  int backtrackMask = 0;
  int backtrackValue = 0;
  int starStart = 0;
  int starSlot = -1;
  int m = 0;
  while (m < count) {
    if (FElements[m].Kind == mkStar) {
      while (m < count && FElements[m].Kind == mkStar) {
        ++m;
      }
      if (FOptions & soStoreStars) {
        if (starSlot >= 0) {
          StoreStar(starSlot, starStart, backtrackText);
        }
        starSlot = FValueIndex++;
      }
      if (m == count) {
        if (starSlot >= 0) {
          StoreStar(starSlot, FPos, textLength);
        }
        return textLength;
      }
      hasBacktrack = true;
      starStart = backtrackText = FPos;
      backtrackMask = m;
      backtrackValue = FValueIndex;
      continue;
    }
    // An element is never tried at the end of the text.
    if (FPos >= textLength) {
      break;
    }
    if (MatchMaskValue(m)) {
      ++m;
      continue;
    }
    if (FConversionFailed || !hasBacktrack) {
      break;
    }
    // The last "*" covers one more character; what followed it is tried again.
    FPos = ++backtrackText;
    m = backtrackMask;
    FValueIndex = backtrackValue;
  }
  if (FConversionFailed) {
    return 0;
  }
  const bool maskEnded = m >= count;
  const bool textEnded = FPos >= textLength;
  const bool matched = (maskEnded && textEnded) || ((FOptions & soMaskMayEndFirst) && maskEnded) ||
                       ((FOptions & soTextMayEndFirst) && textEnded);
  if (!matched) {
    return 0;
  }
  if (starSlot >= 0) {
    StoreStar(starSlot, starStart, backtrackText);
  }
  return FPos;
}

// Matches element Index at the text position, stores its capture and moves
// the position on. The last element must end the text unless option 1 is
// set; that is checked before anything is converted, so a failing try never
// raises a conversion error.
bool TScanner::MatchMaskValue(int Index)
{
  const bool isLast = Index == FElements.size() - 1;
  TElementMatch match;
  if (!MatchElement(FElements[Index], isLast, match)) {
    return false;
  }
  if (isLast && !(FOptions & soMaskMayEndFirst) && match.End != FText.size()) {
    return false;
  }
  if (match.Capture != ckNone) {
    if (!Store(FValueIndex++, match)) {
      return false;
    }
  }
  FPos = match.End;
  return true;
}

bool TScanner::MatchElement(const TMaskValue& Element, bool IsLast, TElementMatch& Match) const
{
  const QChar c = FText[FPos];
  Match.End = FPos + 1;
  switch (Element.Kind) {
    case mkLiteral:
      return c == Element.MaskChar;
    case mkAnyChar:
      return true;
    case mkUpper:
      return c >= u'A' && c <= u'Z';
    case mkDigit:
      return IsDigit(c);
    case mkClass:
      if (Element.CharSetExclude.none()) {
        return InSet(Element.CharSetInclude, c);
      }
      return InSet(Element.CharSetInclude, c) || !InSet(Element.CharSetExclude, c);
    case mkNotInSet:
      return !InSet(Element.CharSetExclude, c);
    case mkDirective:
      return MatchDirective(Element, IsLast, Match);
    case mkStar:
      break;
  }
  return false;
}

bool TScanner::MatchDirective(const TMaskValue& Element, bool IsLast, TElementMatch& Match) const
{
  const int textLength = int(FText.size());
  Match.CaptureStart = FPos;
  Match.End = FPos;
  switch (Element.MaskChar.unicode()) {
    case u'd':
    case u'D':
    case u'l':
    case u'L':
    case u'f':
      return MatchNumber(Element, Match);
    case u'c':
      Match.Capture = ckChar;
      Match.End = FPos + 1;
      return true;
    case u's':
      Match.Capture = ckString;
      return MatchRun(Element, Element.CharInclude, Match);
    case u'w':
      Match.Capture = ckString;
      return MatchRun(Element, IsLast ? QChar() : QChar(u' '), Match);
    case u'y':
      Match.Capture = ckString;
      return MatchRun(Element, QChar(), Match);
    case u'p':
      while (Match.End < textLength && FText[Match.End] == u' ') {
        ++Match.End;
      }
      return true;
    case u'z':
      Match.End = FPos + Element.Len;
      return Match.End <= textLength;
    case u'S': {
      const QStringView sought = FMask.sliced(Element.TextStart, Element.TextLength);
      const qsizetype at = FText.indexOf(sought, FPos);
      Match.End = int(at + sought.size());
      return at >= 0;
    }
    case u'(':
      return MatchAlternative(Element, Match);
    case u'C': {
      const qsizetype at = FText.indexOf(Element.CharInclude, FPos);
      Match.End = int(at + 1);
      return at >= 0;
    }
  }
  return false;
}

// An optional "-" (d, l, f) and digits, for f with one decimal separator
// among them; with a width exactly that many characters after the sign.
bool TScanner::MatchNumber(const TMaskValue& Element, TElementMatch& Match) const
{
  const QChar letter = Element.MaskChar;
  const bool isFloat = letter == u'f';
  const int textLength = int(FText.size());
  int q = FPos;
  if ((letter == u'd' || letter == u'l' || isFloat) && FText[q] == u'-') {
    ++q;
  }
  const int digitsStart = q;
  const int limit = Element.Len > 0 ? int(std::min<qint64>(qint64(q) + Element.Len, textLength)) : textLength;
  bool separatorSeen = false;
  while (q < limit) {
    const QChar c = FText[q];
    if (isFloat && c == FDecimalSep && !separatorSeen) {
      separatorSeen = true;
    } else if (!IsDigit(c)) {
      break;
    }
    ++q;
  }
  if (Element.Len > 0 && q - digitsStart != Element.Len) {
    return false;
  }
  Match.End = q;
  Match.Capture = isFloat ? ckFloat : (letter == u'l' || letter == u'L') ? ckInt64 : ckInt32;
  return q > FPos;
}

// A run of characters up to Stop (none: no stop) or, for %y, while they are
// in the set; with a width exactly that many characters, none a stop.
bool TScanner::MatchRun(const TMaskValue& Element, QChar Stop, TElementMatch& Match) const
{
  const bool isSet = Element.MaskChar == u'y';
  const auto takes = [&](QChar c) { return isSet ? InSet(Element.CharSetInclude, c) : Stop.isNull() || c != Stop; };
  const int textLength = int(FText.size());
  int q = FPos;
  if (Element.Len > 0) {
    if (qint64(FPos) + Element.Len > textLength) {
      return false;
    }
    for (; q < FPos + Element.Len; ++q) {
      if (!takes(FText[q])) {
        return false;
      }
    }
    Match.End = q;
    return true;
  }
  while (q < textLength && takes(FText[q])) {
    ++q;
  }
  Match.End = q;
  // A %s that looks for its stop character must meet it (unless option 2).
  return isSet || Stop.isNull() || q < textLength || (FOptions & soTextMayEndFirst);
}

bool TScanner::MatchAlternative(const TMaskValue& Element, TElementMatch& Match) const
{
  const QStringView rest = FText.sliced(FPos);
  for (QStringView alternative :
       FMask.sliced(Element.TextStart, Element.TextLength).tokenize(u'|', Qt::KeepEmptyParts)) {
    if (rest.startsWith(alternative)) {
      Match.End = FPos + int(alternative.size());
      return true;
    }
  }
  return false;
}

// Parses an optional "-" and decimal digits into a value within [Min, Max].
bool ParseInteger(QStringView Text, qint64 Min, qint64 Max, qint64& Value)
{
  const bool negative = Text.startsWith(u'-');
  const QStringView digits = Text.sliced(negative ? 1 : 0);
  if (digits.isEmpty()) {
    return false;
  }
  // Accumulated negatively so that the lowest value still fits.
  qint64 value = 0;
  for (QChar c : digits) {
    const int digit = c.unicode() - u'0';
    if (value < (std::numeric_limits<qint64>::min() + digit) / 10) {
      return false;
    }
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == std::numeric_limits<qint64>::min()) {
      return false;
    }
    value = -value;
  }
  Value = value;
  return Value >= Min && Value <= Max;
}

// Parses a number of digits with one decimal separator; the separator is the
// caller's, so the result never depends on the user's locale.
bool ParseFloat(QStringView Text, QChar DecimalSep, double& Value)
{
  QByteArray bytes(Text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < Text.size(); ++i) {
    bytes[i] = Text[i] == DecimalSep ? '.' : char(Text[i].unicode());
  }
  const char* end = bytes.constData() + bytes.size();
  const auto [ptr, error] = std::from_chars(bytes.constData(), end, Value);
  return error == std::errc() && ptr == end;
}

bool TScanner::Store(int Slot, const TElementMatch& Match)
{
  const QStringView taken = FText.sliced(Match.CaptureStart, Match.End - Match.CaptureStart);
  const TScanValue* value = Slot < int(FValues.size()) ? &FValues[Slot] : nullptr;
  switch (Match.Capture) {
    case ckInt32:
    case ckInt64: {
      const bool wide = Match.Capture == ckInt64;
      qint64 number = 0;
      if (!ParseInteger(taken, wide ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint32>::min(),
                        wide ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint32>::max(), number)) {
        return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(taken));
      }
      if (value) {
        value->StoreInteger(number);
      }
      break;
    }
    case ckFloat: {
      double number = 0;
      if (!ParseFloat(taken, FDecimalSep, number)) {
        return ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(taken));
      }
      if (value) {
        value->StoreFloat(number);
      }
      break;
    }
    case ckChar:
      if (value) {
        value->StoreChar(taken[0]);
      }
      break;
    case ckString:
      if (value) {
        value->StoreString(taken);
      }
      break;
    case ckNone:
      break;
  }
  return true;
}

void TScanner::StoreStar(int Slot, int Start, int End)
{
  if (Slot < int(FValues.size())) {
    FValues[Slot].StoreString(FText.sliced(Start, End - Start));
  }
}

bool TScanner::ConversionError(const QString& Message)
{
  FConversionFailed = true;
  MSG(Message + QStringLiteral("\r\nScanString = ") + FText.toString() + QStringLiteral("\r\nMask = ") +
          FMask.toString(),
      QStringLiteral("ScanStringQZ error!"), mbIconError, true);
  return false;
}

}  // namespace

int ScanStringQZ(const QString& Text, const QString& Mask, std::span<const TScanValue> Values, int Options,
                 QChar DecimalSep)
{
  if (Text.isEmpty()) {
    return 0;
  }
  TMaskValueArray elements;
  int count = 0;
  CompileScanMask(Mask, count, elements);
  if (count < 0) {
    return 0;
  }
  return TScanner(Text, Mask, elements, Values, Options, DecimalSep).Scan();
}

int ScanStringQZ(const QString& Text, const QString& Mask, std::initializer_list<TScanValue> Values, int Options,
                 QChar DecimalSep)
{
  return ScanStringQZ(Text, Mask, std::span<const TScanValue>(Values.begin(), Values.size()), Options, DecimalSep);
}
