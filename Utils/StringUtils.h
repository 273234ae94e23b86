#pragma once
// The string unit of the runtime: tolerant number conversions that read "," and
// "." alike, date and time texts by letter patterns, padding, tag values of XML
// and HTML answers, hot-key texts, word splitting and a few 8-bit byte routines.
// Every function is free and keeps no state, so any thread may call it; none
// shows a message. Text positions in this unit are 1-based, as in stored texts.

#include <QByteArray>
#include <QDate>
#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>

#include <stdexcept>

// A text that does not convert to the value asked for (ParseDateByPattern).
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// ---- Numbers ---------------------------------------------------------------

// Reads a number written with "," or "." as decimal separator: keeps "-" and
// the digits, takes every ",", "." and locale separator as the separator and
// drops every other character ("1e5" reads as 15). Default when nothing
// convertible is left ("", "1,2,3").
double StrToFloatLoose(const QString& Text, double Default);
// Accepts only digits and one "," or "."; anything else (a sign too) gives
// false with Value 0.
bool TryStrToFloatLoose(const QString& Text, double& Value);
// The general float text (FloatToStrGeneral) with DecimalChar as separator.
QString FloatToStrSep(QChar DecimalChar, double Value);
// General float text with up to Digits significant digits and the user's
// locale decimal separator (QLocale()); exponent form ("1.5E-6", "1E20") for
// very small or large values.
QString FloatToStrGeneral(double Value, int Digits = 15);

// The platform's strict integer conversion, used by the settings store:
// optional leading blanks, optional sign, then decimal digits, or hex digits
// after "$" or "0x"/"0X". Anything else fails. Hex texts may use every bit
// ("$FFFFFFFF" is -1 as a 32-bit value); decimal texts must not overflow.
bool TryStrToIntStrict(const QString& Text, qint32& Value);
bool TryStrToInt64Strict(const QString& Text, qint64& Value);
bool TryStrToUInt64Strict(const QString& Text, quint64& Value);
// A "-" before the first digit and all digits of the text, in order
// ("12-3" is 123, "-1a2" is -12); 0 when there is no digit or on overflow.
int StrToIntLoose(const QString& Text);
// Strict conversion; Default on failure.
int StrToIntOrDefault(const QString& Text, int Default);
// True when Text converts strictly to a 32-bit integer.
bool IsIntegerStr(const QString& Text);
// Decimal text padded on the left with "0" to at least Width characters.
QString IntToStrZeroPad(qint64 Value, int Width);
// Decimal text padded with "0" to Width, or cut to its first Width characters.
QString IntToStrFixedWidth(qint64 Value, int Width);

// ---- Padding and case ------------------------------------------------------

QString PadLeftStr(const QString& Text, int Width);
QString PadRightStr(const QString& Text, int Width);
// Blanks added alternately left and right, left first, up to Width.
QString PadCenterStr(const QString& Text, int Width);
// Writes SubText over Text from Pos (below 1 counts as 1), lengthening Text
// with blanks first where it is too short.
void PutStrAt(QString& Text, const QString& SubText, int Pos);
QString UpperFirstChar(const QString& Text);
// Upper-cases the first character and every one after a blank, "," or ".".
QString CapitalizeWords(const QString& Text);
// Keeps 0-9, A-Z, a-z, "_" and the characters of codes 192 to 255.
QString FilterIdentChars(const QString& Text);
// Removes every double and single quote at the start and at the end.
QString StripQuotes(const QString& Text);
// Text in double quotes when it holds a blank (command-line arguments).
QString QuoteIfHasSpace(const QString& Text);

// ---- Comparison and search -------------------------------------------------

// Case-sensitive; an empty Prefix gives true.
bool StrStartsWith(const QString& Prefix, const QString& Text);
bool AnsiStrStartsWith(const QByteArray& Prefix, const QByteArray& Text);
// MatchType 0: equal; 1: Text begins with Pattern; 2: Text contains Pattern.
bool MatchStrByType(const QString& Text, const QString& Pattern, int MatchType);
// The byte through the fixed 8-bit upper-case table: a-z and the small
// letters of the Cyrillic code page 1251 to their capitals.
unsigned char AnsiUpperChar(unsigned char C);
// Len bytes equal through AnsiUpperChar. The same pointer gives true; a null
// pointer or Len 0 gives false.
bool SameMemNoCase(const char* P1, const char* P2, int Len);
// The 1-based position of Find in the SourceLen bytes of Source at or after
// StartPos; 0 when absent. The NoCase form compares through AnsiUpperChar.
int FastPosAnsi(const QByteArray& Find, const char* Source, int StartPos, int SourceLen);
int FastPosAnsiNoCase(const QByteArray& Find, const char* Source, int StartPos, int SourceLen);

// ---- Words and lines -------------------------------------------------------
// Delimiters is a set of characters.

// A word is a maximal run of characters outside Delimiters.
int WordCount(const QString& Text, const QString& Delimiters);
// The 1-based start of the N-th word; 0 when there are fewer.
int WordPosition(int N, const QString& Text, const QString& Delimiters);
// The N-th word; empty when there are fewer.
QString ExtractWord(int N, const QString& Text, const QString& Delimiters);
// The text from the 1-based Index up to the next delimiter; Index moves past
// that delimiter (past the end when there is none).
QString NextDelimitedPart(const QString& Text, int& Index, const QString& Delimiters);
// Clears List and adds the parts between Delimiter characters; SkipEmpty
// leaves out empty parts. An empty Text gives an empty list.
void SplitText(const QString& Text, QChar Delimiter, bool SkipEmpty, QStringList& List);
// The text from P up to the next CR, LF or character 0. P moves past one CR
// and then one LF; EndedByLF tells whether an LF was passed. P must point into
// a zero-terminated buffer (QString::constData() is one).
QString ExtractLineFromBuffer(const QChar*& P, bool& EndedByLF);
// Splits Text into lines, each ended by CR, LF, CR LF or the end of the text;
// a break at the very end adds no empty line. EndedByLF belongs to the last line.
void TextToLines(const QString& Text, bool& EndedByLF, int& Count, QStringList& Lines);
// Removes blanks, CR and LF, then puts a blank after every GroupLen
// characters and a CR LF instead after every GroupLen * GroupsPerLine.
QString FormatInGroups(const QString& Text, int GroupLen, int GroupsPerLine);
// Text as an SQL string literal: in single quotes, inner single quotes doubled.
QString QuotedSQL(const QString& Text);
// Each item in single quotes, inner quotes doubled, joined by "," (SQL lists).
QString StringsToQuotedCommaText(const QStringList& Strings);
// The texts of the checked items joined by Separator, each quoted as above
// when Quote.
QString GetCheckedItemsText(const QStringList& CheckedItems, const QString& Separator, bool Quote);

// ---- Dates and times by pattern ----------------------------------------------

// Empty for no date (invalid, or on or before 1899-12-31). Otherwise Pattern,
// upper-cased unless KeepCase, with "YYYY", "YY", "MMMM", "MMM", "MM", "DD"
// replaced in that order.
QString FormatDateByPattern(const QString& Pattern, bool KeepCase, const QDate& Date);
// Pattern, lower-cased unless KeepCase, with "hh", "mm", "ss" replaced.
QString FormatTimeByPattern(const QString& Pattern, bool KeepCase, const QTime& Time);
// Reads the date parts of Text at the positions of "YYYY"/"YY", "MMMM"/"MMM"/
// "MM" and "DD" in Pattern (letter case of Pattern ignored). Missing parts
// are 1 January when StartOfPeriod, else 31 December; a day beyond the
// month's end becomes its last day. No year part: an invalid date. A part
// that does not convert throws EConvertError.
QDate ParseDateByPattern(const QString& Text, const QString& Pattern, bool StartOfPeriod);
// Hours, minutes and seconds from the 2 characters at "HH", "MM", "SS" of
// Pattern (0 when absent); midnight when any part is bad or out of range.
QTime ParseTimeByPattern(const QString& Text, const QString& Pattern);
// The locale's long time format forced to 24 hours.
QString TimeToStr24(const QTime& Time);

// ---- Tags in web answers ---------------------------------------------------

// Replaces named and numeric HTML character references ("&amp;", "&#233;");
// an unknown or malformed reference stays as written.
QString DecodeHtmlEntities(const QString& Text);

// The value between "<Tag>" (or "<Tag attributes>") and "</Tag>", tag names
// compared without case; a longer tag name that begins with Tag is passed
// over. HtmlDecode decodes character references in the value. NextPos, when
// given, gets the 1-based position right after the closing tag. False with an
// empty Value when the tag or its end is missing.
bool FindXmlTagValue(const QString& Text, const QString& Tag, QString& Value, bool HtmlDecode, int* NextPos = nullptr);
bool GetXmlTagValue(const QString& Text, const QString& Tag, bool HtmlDecode, QString& Value);
// Clears List and adds the value of every occurrence of Tag, in order.
void GetXmlTagValues(const QString& Text, const QString& Tag, QStringList& List, bool HtmlDecode);
// Removes every run from "<" to the next ">", then decodes character references.
QString StripHtmlTags(const QString& Text);

// ---- Keys, GUIDs and bytes -------------------------------------------------

enum TShiftStateFlag { ssAlt = 0x1, ssCtrl = 0x2 };
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// Hot-key text ("CTRL+ALT+F", "NUMPAD5") to a virtual-key code and shift
// state; the codes are those stored in settings files. Key 0 when unknown.
void TextToKeyCode(const QString& Text, int& Key, TShiftState& Shift);
// The name of a named key ("SPACE", "NUMPAD*"); empty for any other key.
QString KeyCodeToText(int Key);

// The width of Text in pixels in Font.
int GetTextWidth(const QFont& Font, const QString& Text);

// A new GUID as 32 upper-case hex digits without braces or dashes.
QString NewGuidHex();
QString GuidToHex(const QUuid& Guid);

// Hex dump of Count bytes, 9 a line: "XX " per byte, blanks up to column 28,
// then the bytes as characters (codes below 25 as "."); lines joined by CR LF.
QString BytesToHexDump(const char* Data, int Count);
// Text to bytes; "#" with up to 3 decimal digits and "#$" with up to 2 hex
// digits (0-9, A-F) give the byte of that value ("AT#13#$0A").
QByteArray CharCodesToBytes(const QString& Text);
