#pragma once
// `ScanStringQZ`, the mask scanner of the system: matches one line against a
// small scanf-and-wildcard mask and stores the captured fields into the
// caller's variables. It parses country-file headers, cluster lines, solar
// reports, user spot formats and sort texts, once per line of large files, so
// it keeps no state, runs on any thread, and allocates nothing per element
// beyond the compiled element array (on the stack for usual masks).

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <bitset>
#include <initializer_list>
#include <span>

// Option bits of ScanStringQZ.
enum : int {
  soMaskMayEndFirst = 1,  // the mask may end before the text; the rest is ignored
  soTextMayEndFirst = 2,  // the text may end before the mask; the rest of the mask is ignored
  soStoreStars = 4,       // every "*" stores the text it covered into the next value
};

// One capture target: a typed pointer to the caller's variable. %d/%D write
// qint32, %l/%L qint64, %f double, %c QChar, %s/%w/%y and stored "*" QString.
// An integer may also go to a qint64 or double target.
class TScanValue {
public:
  enum TKind { svInt32, svInt64, svDouble, svChar, svString };

  TScanValue(qint32* Value) : FKind(svInt32), FPointer(Value) {}
  TScanValue(qint64* Value) : FKind(svInt64), FPointer(Value) {}
  TScanValue(double* Value) : FKind(svDouble), FPointer(Value) {}
  TScanValue(QChar* Value) : FKind(svChar), FPointer(Value) {}
  TScanValue(QString* Value) : FKind(svString), FPointer(Value) {}

  void StoreInteger(qint64 Value) const;
  void StoreFloat(double Value) const;
  void StoreChar(QChar Value) const;
  void StoreString(QStringView Value) const;

private:
  TKind FKind;
  void* FPointer;
};

// What one compiled mask element matches.
enum TMaskKind : quint8 {
  mkLiteral,    // MaskChar itself
  mkAnyChar,    // "?"
  mkUpper,      // "@": A to Z
  mkDigit,      // "$": 0 to 9
  mkStar,       // "*"
  mkClass,      // "[...]": CharSetInclude / CharSetExclude
  mkNotInSet,   // "{...}": none of CharSetExclude
  mkDirective,  // "%" directive; MaskChar is its letter
};

// One compiled mask element.
struct TMaskValue {
  TMaskKind Kind = mkLiteral;
  QChar MaskChar;
  // The width written between "%" and the letter; 0 when none was written.
  int Len = 0;
  // The stop character of %s and %w (null: none), the sought one of %C.
  QChar CharInclude;
  // %S literal and %( alternatives: a slice of the mask text.
  int TextStart = 0;
  int TextLength = 0;
  // Character sets by code (characters above 255 are in no set).
  std::bitset<256> CharSetInclude;
  std::bitset<256> CharSetExclude;
};

using TMaskValueArray = QVarLengthArray<TMaskValue, 32>;

// Compiles Mask into Elements in one pass; Count is -1 when the mask is
// malformed, else the number of elements.
void CompileScanMask(QStringView Mask, int& Count, TMaskValueArray& Elements);

// Matches Text against Mask and stores the captures into Values in mask order
// (captures beyond the values are matched and dropped). The result is the
// number of characters the match covered (the whole text when the mask ends
// with "*"), or 0 when Text is empty, the mask is malformed, the text does
// not match, or a number did not convert (then the error box is shown).
// DecimalSep is the decimal separator %f accepts.
int ScanStringQZ(const QString& Text, const QString& Mask, std::span<const TScanValue> Values, int Options = 0,
                 QChar DecimalSep = u'.');
int ScanStringQZ(const QString& Text, const QString& Mask, std::initializer_list<TScanValue> Values, int Options = 0,
                 QChar DecimalSep = u'.');
