/*
 * Checks the text helpers with fixed inputs and the exact results they must give: number
 * conversion, padding, words and lines, dates and times, XML tags, key names and byte dumps. Most
 * tests hold a local table of cases and walk it in one loop, printing the input on failure, so a
 * new case is usually one more row. Output variables are often preset to a value no case expects,
 * which shows whether a helper writes its result or leaves it alone. The default QLocale is state
 * shared by the whole process; a test that changes it has to put it back, or the tests after it
 * run under the wrong separators.
 */
#include "Utils/StringUtils.h"

#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs a test under the C locale and under German ("," as decimal
// separator), and puts the default locale back afterwards.
class TLocaleTest : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    // A default-constructed QLocale copies the current default, so this has to run before
    // setDefault; the other way round TearDown would restore the test's own locale.
    FSaved = QLocale();
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
  }
  void TearDown() override { QLocale::setDefault(FSaved); }

private:
  QLocale FSaved;
};

// Each TEST_P below runs once per name. The name is also what GetParam returns, and the float text
// test picks its expected separator by comparing it with "C", so another locale here needs a look
// at that test too.
INSTANTIATE_TEST_SUITE_P(Locales, TLocaleTest, testing::Values("C", "de_DE"));

}  // namespace

// The 7 passed in is the fallback for text that yields no number. Spaces and letters are dropped
// before reading, so "1e5" is 15 and not 100000, and " - 1 2 . 5 " is -12.5. A second separator
// ("1,2,3") or a minus that is not a single leading one ("1-2", "--1") gives the fallback.
TEST_P(TLocaleTest, StrToFloatLooseReadsBothSeparators)
{
  struct {
    const char* Text;
    double Expected;
  } cases[] = {{"3,5", 3.5}, {"3.5", 3.5},      {"abc", 7},  {" - 1 2 . 5 ", -12.5},
               {"1e5", 15},  {"1,2,3", 7},      {"", 7},     {"-", 7},
               {"--1", 7},   {"5.", 5},         {".5", 0.5}, {"-0,25", -0.25},
               {"1-2", 7},   {"12 345", 12345}, {"x", 7}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(StrToFloatLoose(QString::fromUtf8(c.Text), 7), c.Expected) << c.Text;
  }
}

// Stricter than StrToFloatLoose: no sign, space or letter is accepted, and a lone "." is no
// number. Either separator works in both locales, but two of them fail even when they differ, as
// in "1,2.3".
TEST_P(TLocaleTest, TryStrToFloatLooseAcceptsOnlyDigitsAndOneSeparator)
{
  struct {
    const char* Text;
    bool Ok;
    double Expected;
  } cases[] = {{"2,25", true, 2.25}, {"2.25", true, 2.25}, {"42", true, 42}, {"1.2.3", false, 0}, {"1,2.3", false, 0},
               {"", false, 0},       {"-1", false, 0},     {" 1", false, 0}, {"1a", false, 0},    {".", false, 0}};
  for (const auto& c : cases) {
    // Preset to 99 because a failed call must set the result to 0, unlike the strict integer
    // readers, which leave theirs untouched.
    double Value = 99;
    EXPECT_EQ(TryStrToFloatLoose(QString::fromUtf8(c.Text), Value), c.Ok) << c.Text;
    EXPECT_DOUBLE_EQ(Value, c.Expected) << c.Text;
  }
}

TEST_P(TLocaleTest, FloatTextsUseTheGivenOrLocaleSeparator)
{
  // At most 15 significant digits are written: 123456789012345 stays plain, while the 16-digit
  // 1234567890123456 is rounded to 1.23456789012346E15. Small values turn to an exponent between
  // 0.0001 and 0.000015. The exponent has neither a plus sign nor leading zeros. The separator is
  // passed in, so the texts are the same under both locales.
  struct {
    double Value;
    const char* Expected;
  } cases[] = {{3.5, "3.5"},
               {-2, "-2"},
               {0, "0"},
               {0.1, "0.1"},
               {1.0 / 3, "0.333333333333333"},
               {0.0001, "0.0001"},
               {0.000015, "1.5E-5"},
               {1e20, "1E20"},
               {123456789012345.0, "123456789012345"},
               {1234567890123456.0, "1.23456789012346E15"},
               {14.07, "14.07"},
               {1e-300, "1E-300"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStrSep(QChar('.'), c.Value), QString::fromLatin1(c.Expected)) << c.Expected;
  }
  EXPECT_EQ(FloatToStrGeneral(3.5), QString::fromLatin1(GetParam()) == "C" ? "3.5" : "3,5");
  EXPECT_EQ(FloatToStrGeneral(-1.25e-7), QString::fromLatin1(GetParam()) == "C" ? "-1.25E-7" : "-1,25E-7");
  EXPECT_EQ(FloatToStrSep(QChar('/'), 3.5), QStringLiteral("3/5"));
  // What is written in the locale is read back by the loose reader.
  for (double Value : {3.5, -0.000123, 14070.25, 1.0 / 7}) {
    // Compared with the value of the 15-digit text, not with Value itself. For 1/7 the text
    // 0.142857142857143 is about 1.4e-16 off, more than the four units in the last place that
    // EXPECT_DOUBLE_EQ allows. The values also have to print without an exponent, since the loose
    // reader drops the E.
    EXPECT_DOUBLE_EQ(StrToFloatLoose(FloatToStrGeneral(Value), 0), std::stod(FloatToStrSep('.', Value).toStdString()));
  }
}

// Spaces are allowed in front but not behind, and a tab is not allowed at all. Hex is written with
// $ or 0x and may fill all 32 bits, so $FFFFFFFF is -1, while the decimal 2147483648 is out of
// range and fails. A minus before hex negates it: -$10 is -16.
TEST(StringUtilsNumbers, StrictIntegerConversion)
{
  struct {
    const char* Text;
    bool Ok;
    qint32 Expected;
  } cases[] = {{"$FF", true, 255},
               {"0x1F", true, 31},
               {"0X1f", true, 31},
               {" -12", true, -12},
               {"+7", true, 7},
               {"12 ", false, 0},
               {"1e3", false, 0},
               {"", false, 0},
               {" ", false, 0},
               {"-", false, 0},
               {"$", false, 0},
               {"0x", false, 0},
               {"$G1", false, 0},
               {"2147483647", true, 2147483647},
               {"2147483648", false, 0},
               {"-2147483648", true, std::numeric_limits<qint32>::min()},
               {"-2147483649", false, 0},
               {"$FFFFFFFF", true, -1},
               {"$100000000", false, 0},
               {"-$10", true, -16},
               {"99999999999999999999999", false, 0},
               {"\t5", false, 0}};
  for (const auto& c : cases) {
    qint32 Value = 12345;
    EXPECT_EQ(TryStrToIntStrict(QString::fromLatin1(c.Text), Value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(Value, c.Expected) << c.Text;
    } else {
      EXPECT_EQ(Value, 12345) << "failure leaves Value alone: " << c.Text;
    }
    // StrToIntOrDefault and IsIntegerStr have to accept exactly the texts TryStrToIntStrict
    // accepts. No row expects -99, so a fallback can't be mistaken for a number that was read.
    EXPECT_EQ(StrToIntOrDefault(QString::fromLatin1(c.Text), -99), c.Ok ? c.Expected : -99) << c.Text;
    EXPECT_EQ(IsIntegerStr(QString::fromLatin1(c.Text)), c.Ok) << c.Text;
  }
}

// The same rules at 64 bits: sixteen F digits fill the signed type and give -1, while a decimal
// one past the maximum fails. The unsigned reader refuses "-1" instead of wrapping it to the
// largest value.
TEST(StringUtilsNumbers, StrictSixtyFourBitConversion)
{
  qint64 Signed = 0;
  EXPECT_TRUE(TryStrToInt64Strict(QStringLiteral("-9223372036854775808"), Signed));
  EXPECT_EQ(Signed, std::numeric_limits<qint64>::min());
  EXPECT_TRUE(TryStrToInt64Strict(QStringLiteral("2147483648"), Signed));
  EXPECT_EQ(Signed, 2147483648LL);
  EXPECT_FALSE(TryStrToInt64Strict(QStringLiteral("9223372036854775808"), Signed));
  EXPECT_TRUE(TryStrToInt64Strict(QStringLiteral("$FFFFFFFFFFFFFFFF"), Signed));
  EXPECT_EQ(Signed, -1);

  quint64 Unsigned = 0;
  EXPECT_TRUE(TryStrToUInt64Strict(QStringLiteral("18446744073709551615"), Unsigned));
  EXPECT_EQ(Unsigned, std::numeric_limits<quint64>::max());
  EXPECT_FALSE(TryStrToUInt64Strict(QStringLiteral("18446744073709551616"), Unsigned));
  EXPECT_FALSE(TryStrToUInt64Strict(QStringLiteral("-1"), Unsigned));
  EXPECT_TRUE(TryStrToUInt64Strict(QStringLiteral("0x10"), Unsigned));
  EXPECT_EQ(Unsigned, 16u);
}

// Characters that are not digits are skipped, and a minus counts only in front of the digits:
// "12-3" is 123 and "-1a2" is -12. A number too large for int gives 0; it is not clamped to the
// limit.
TEST(StringUtilsNumbers, LooseIntegersAndPadding)
{
  struct {
    const char* Text;
    int Expected;
  } cases[] = {{"12-3", 123},
               {"-1a2", -12},
               {"", 0},
               {"-", 0},
               {"abc", 0},
               {"  -7 ", -7},
               {"99999999999", 0},
               {"-2147483648", std::numeric_limits<int>::min()}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrToIntLoose(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
  }
  EXPECT_EQ(IntToStrZeroPad(7, 3), QStringLiteral("007"));
  EXPECT_EQ(IntToStrZeroPad(12345, 3), QStringLiteral("12345"));
  // The two padders differ only for numbers wider than the field: IntToStrZeroPad treats 3 as a
  // minimum and keeps 12345 whole, IntToStrFixedWidth cuts it to its first three digits, 123.
  EXPECT_EQ(IntToStrFixedWidth(7, 3), QStringLiteral("007"));
  EXPECT_EQ(IntToStrFixedWidth(12345, 3), QStringLiteral("123"));
}

// The width is a minimum, so longer text comes back uncut. When centring leaves an odd number of
// spaces, the extra one goes to the left: "ab" in 5 gets two before and one after.
TEST(StringUtilsText, PaddingAndOverwriting)
{
  EXPECT_EQ(PadLeftStr(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
  EXPECT_EQ(PadRightStr(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
  EXPECT_EQ(PadRightStr(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
  EXPECT_EQ(PadCenterStr(QStringLiteral("ab"), 5), QStringLiteral("  ab "));
  EXPECT_EQ(PadCenterStr(QStringLiteral("ab"), 6), QStringLiteral("  ab  "));
  EXPECT_EQ(PadCenterStr(QStringLiteral("abc"), 2), QStringLiteral("abc"));

  // PutStrAt counts positions from 1 and takes anything below 1 as 1. It overwrites rather than
  // inserts, and the text grows when needed: "XY" at 3 turns "abc" into "abXY", and at 5 turns
  // "ab" into "ab  XY", filling the gap with spaces.
  struct {
    const char* Text;
    const char* Sub;
    int Pos;
    const char* Expected;
  } cases[] = {{"abcdef", "XY", 3, "abXYef"},
               {"abc", "XY", 3, "abXY"},
               {"ab", "XY", 5, "ab  XY"},
               {"abc", "X", 0, "Xbc"},
               {"", "X", -4, "X"}};
  for (const auto& c : cases) {
    QString Text = QString::fromLatin1(c.Text);
    PutStrAt(Text, QString::fromLatin1(c.Sub), c.Pos);
    EXPECT_EQ(Text, QString::fromLatin1(c.Expected)) << c.Text << " " << c.Pos;
  }
}

TEST(StringUtilsText, CaseQuotesAndIdentifiers)
{
  EXPECT_EQ(UpperFirstChar(QStringLiteral("élan vital")), QStringLiteral("Élan vital"));
  EXPECT_EQ(UpperFirstChar(QString()), QString());
  // A space, dot or comma starts a new word. The other letters are left as they are, not lowered,
  // so "dE" becomes "DE".
  EXPECT_EQ(CapitalizeWords(QStringLiteral("john o.smith,san josé dE")), QStringLiteral("John O.Smith,San José DE"));
  EXPECT_EQ(FilterIdentChars(QStringLiteral("Côte d'Ivoire (TU)_2")), QStringLiteral("CôtedIvoireTU_2"));
  // Both kinds of quote are stripped from the ends, even when nested, while a quote inside the
  // text stays. Text made only of quotes ends up empty.
  EXPECT_EQ(StripQuotes(QStringLiteral("\"'a\"b'\"")), QStringLiteral("a\"b"));
  EXPECT_EQ(StripQuotes(QStringLiteral("\"'\"")), QString());
  EXPECT_EQ(QuoteIfHasSpace(QStringLiteral("C:/Program Files/x")), QStringLiteral("\"C:/Program Files/x\""));
  EXPECT_EQ(QuoteIfHasSpace(QStringLiteral("/usr/bin/x")), QStringLiteral("/usr/bin/x"));
}

// The prefix is the first argument and the text the second, so swapping them changes the result.
// An empty prefix matches, and letter case counts. In MatchStrByType, 0 asks for the whole text, 1
// for its beginning and 2 for any place in it; the unknown type 3 matches nothing, not even equal
// text.
TEST(StringUtilsText, StartsWithAndMatchTypes)
{
  EXPECT_TRUE(StrStartsWith(QString(), QStringLiteral("abc")));
  EXPECT_TRUE(StrStartsWith(QStringLiteral("ab"), QStringLiteral("abc")));
  EXPECT_FALSE(StrStartsWith(QStringLiteral("AB"), QStringLiteral("abc")));
  EXPECT_TRUE(AnsiStrStartsWith(QByteArray(), QByteArray("x")));
  EXPECT_FALSE(AnsiStrStartsWith(QByteArray("xy"), QByteArray("x")));

  struct {
    const char* Text;
    const char* Pattern;
    int Type;
    bool Expected;
  } cases[] = {{"DL1ABC", "DL1ABC", 0, true}, {"DL1ABC", "DL1", 0, false}, {"DL1ABC", "DL1", 1, true},
               {"DL1ABC", "1AB", 1, false},   {"DL1ABC", "1AB", 2, true},  {"DL1ABC", "1ab", 2, false},
               {"DL1ABC", "DL1ABC", 3, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(MatchStrByType(QString::fromLatin1(c.Text), QString::fromLatin1(c.Pattern), c.Type), c.Expected)
        << c.Pattern << " " << c.Type;
  }
}

TEST(StringUtilsBytes, UpperCaseTableAndNoCaseCompare)
{
  // Latin and Cyrillic (code page 1251) small letters to capitals; other codes kept.
  EXPECT_EQ(AnsiUpperChar('q'), 'Q');
  EXPECT_EQ(AnsiUpperChar(0xE0), 0xC0);  // а -> А
  EXPECT_EQ(AnsiUpperChar(0xFF), 0xDF);  // я -> Я
  EXPECT_EQ(AnsiUpperChar(0xB8), 0xA8);  // ё -> Ё
  EXPECT_EQ(AnsiUpperChar(0xBE), 0xBD);  // ѕ -> Ѕ
  EXPECT_EQ(AnsiUpperChar(0xBC), 0xA3);  // ј -> Ј
  EXPECT_EQ(AnsiUpperChar(0xE4), 0xC4);
  EXPECT_EQ(AnsiUpperChar(0xDF), 0xDF);
  EXPECT_EQ(AnsiUpperChar('1'), '1');

  // Both texts are 15 bytes long: 8 for the tag, 5 Latin letters and 2 Cyrillic ones, so the
  // compare has to go through the upper-case table beyond ASCII. A null pointer or a length of 0
  // counts as different, not as trivially equal.
  const char* A = "<call:5>dl1ab\xE0\xB8";
  const char* B = "<CALL:5>DL1AB\xC0\xA8";
  EXPECT_TRUE(SameMemNoCase(A, B, 15));
  EXPECT_FALSE(SameMemNoCase("abc", "abd", 3));
  EXPECT_TRUE(SameMemNoCase(A, A, 15));
  EXPECT_FALSE(SameMemNoCase(nullptr, B, 3));
  EXPECT_FALSE(SameMemNoCase(A, B, 0));
}

// Positions count from 1 and 0 means not found, also for an empty pattern. In the 36-byte source
// the tags start at 1, 7, 20 and 32. A start position of 0 is taken as 1, and a start beyond a
// match skips it: the search from 2 passes the first <eor> and finds the one at 32.
TEST(StringUtilsBytes, FastPosFindsFromStartPos)
{
  const QByteArray Source("<eor>\n<CALL:4>DL1A <call:4>DL2B<EOR>");
  const char* S = Source.constData();
  const int Len = static_cast<int>(Source.size());
  EXPECT_EQ(FastPosAnsi("<call:", S, 1, Len), 20);
  EXPECT_EQ(FastPosAnsiNoCase("<call:", S, 1, Len), 7);
  EXPECT_EQ(FastPosAnsiNoCase("<call:", S, 8, Len), 20);
  EXPECT_EQ(FastPosAnsiNoCase("<EOR>", S, 2, Len), 32);
  EXPECT_EQ(FastPosAnsi("<EOR>", S, 1, Len - 1), 0);  // the match would pass SourceLen
  EXPECT_EQ(FastPosAnsi("x", S, 1, Len), 0);
  EXPECT_EQ(FastPosAnsi("", S, 1, Len), 0);
  EXPECT_EQ(FastPosAnsi("<", S, 0, Len), 1);
}

// Runs of delimiters count as one, and those at either end add no empty word. Word numbers and
// positions count from 1: CQ is at 3, DX at 6, de at 10. A word number outside 1 to 4 gives
// position 0 or an empty text.
TEST(StringUtilsWords, WordsByDelimiterSet)
{
  const QString Text = QStringLiteral("  CQ,DX  de DL1ABC ,");
  const QString Delims = QStringLiteral(" ,");
  EXPECT_EQ(WordCount(Text, Delims), 4);
  EXPECT_EQ(WordCount(QString(), Delims), 0);
  EXPECT_EQ(WordCount(QStringLiteral(" , "), Delims), 0);
  EXPECT_EQ(WordPosition(1, Text, Delims), 3);
  EXPECT_EQ(WordPosition(3, Text, Delims), 10);
  EXPECT_EQ(WordPosition(5, Text, Delims), 0);
  EXPECT_EQ(WordPosition(0, Text, Delims), 0);
  EXPECT_EQ(ExtractWord(4, Text, Delims), QStringLiteral("DL1ABC"));
  EXPECT_EQ(ExtractWord(5, Text, Delims), QString());
}

// Each call returns the part at Index and moves Index past the delimiter: 1, 7, 10, 11, then 12.
// That is one more than the text's 11 characters, which ends the loop. Two commas in a row give an
// empty part, unlike in the word functions above.
TEST(StringUtilsWords, NextDelimitedPartWalksAText)
{
  const QString Text = QStringLiteral("Arial,10,,B");
  int Index = 1;
  QStringList Parts;
  while (Index <= Text.size()) {
    Parts << NextDelimitedPart(Text, Index, QStringLiteral(","));
  }
  EXPECT_EQ(Parts, QStringList({"Arial", "10", "", "B"}));
  EXPECT_EQ(Index, 12);
}

// The list is replaced, not added to, hence the "old" entry. The flag drops empty parts. Without
// it a trailing delimiter adds an empty last part, yet an empty text gives an empty list.
TEST(StringUtilsWords, SplitText)
{
  QStringList List{"old"};
  SplitText(QStringLiteral("a;;b;"), ';', false, List);
  EXPECT_EQ(List, QStringList({"a", "", "b", ""}));
  SplitText(QStringLiteral("a;;b;"), ';', true, List);
  EXPECT_EQ(List, QStringList({"a", "b"}));
  SplitText(QString(), ';', false, List);
  EXPECT_TRUE(List.isEmpty());
}

// CR LF is one break, while LF CR is two and puts an empty line between. A break at the very end
// adds no further line. The flag asks whether the last character is LF, so "a\r" leaves it false.
TEST(StringUtilsWords, TextToLinesCountsEveryKindOfBreak)
{
  struct {
    const char* Text;
    QStringList Lines;
    bool EndedByLF;
  } cases[] = {{"", {}, false},
               {"a", {"a"}, false},
               {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, false},
               {"a\r\n", {"a"}, true},
               {"a\r", {"a"}, false},
               {"\r\n\r\n", {"", ""}, true},
               {"a\n\rb", {"a", "", "b"}, false}};
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that never sets the flag fails in
    // every row.
    bool EndedByLF = !c.EndedByLF;
    int Count = -1;
    QStringList Lines{"old"};
    TextToLines(QString::fromLatin1(c.Text), EndedByLF, Count, Lines);
    EXPECT_EQ(Lines, c.Lines) << c.Text;
    EXPECT_EQ(Count, c.Lines.size()) << c.Text;
    EXPECT_EQ(EndedByLF, c.EndedByLF) << c.Text;
  }
}

TEST(StringUtilsWords, FormatInGroupsAndQuotedLists)
{
  // The old spaces and line breaks are removed before grouping, so 20 letters in groups of 5, two
  // groups to a line, give two even lines however they were split before. A short last group is
  // kept and no separator follows it.
  EXPECT_EQ(FormatInGroups(QStringLiteral("ABCDE FGHIJ\r\nKLMNOPQRST"), 5, 2),
            QStringLiteral("ABCDE FGHIJ\r\nKLMNO PQRST"));
  EXPECT_EQ(FormatInGroups(QStringLiteral("ABCDEFG"), 3, 5), QStringLiteral("ABC DEF G"));
  EXPECT_EQ(FormatInGroups(QString(), 3, 5), QString());

  EXPECT_EQ(StringsToQuotedCommaText({"DL", "O'Neil"}), QStringLiteral("'DL','O''Neil'"));
  EXPECT_EQ(StringsToQuotedCommaText({}), QString());
  EXPECT_EQ(GetCheckedItemsText({"20m", "40m"}, QStringLiteral(", "), false), QStringLiteral("20m, 40m"));
  EXPECT_EQ(GetCheckedItemsText({"it's"}, QStringLiteral(","), true), QStringLiteral("'it''s'"));
}

// With KeepCase only capital letters are placeholders for dates, and small ones stay as text.
// FormatTimeByPattern has it the other way round, so one pattern can hold MM for the month and mm
// for the minute.
TEST(StringUtilsDates, FormatDateByPattern)
{
  const QDate Date(2024, 3, 15);
  struct {
    const char* Pattern;
    bool KeepCase;
    const char* Expected;
  } cases[] = {{"DD.MM.YYYY", false, "15.03.2024"},
               {"DD MMM YY", false, "15 Mar 24"},
               {"dd-mmmm-yyyy", false, "15-March-2024"},
               {"dd.mm.yyyy", true, "dd.mm.yyyy"},
               {"YYYYMMDD", true, "20240315"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateByPattern(QString::fromLatin1(c.Pattern), c.KeepCase, Date), QString::fromLatin1(c.Expected))
        << c.Pattern;
  }
  EXPECT_EQ(FormatDateByPattern(QStringLiteral("MMMM"), false, QDate(2024, 6, 1)), QStringLiteral("Juny"));
  EXPECT_EQ(FormatDateByPattern(QStringLiteral("DD.MM.YYYY"), false, QDate()), QString());
  // 1 January 1900 is the first date written; earlier dates and an invalid one give an empty text.
  EXPECT_EQ(FormatDateByPattern(QStringLiteral("DD.MM.YYYY"), false, QDate(1899, 12, 31)), QString());
  EXPECT_EQ(FormatDateByPattern(QStringLiteral("DD.MM.YYYY"), false, QDate(1900, 1, 1)), QStringLiteral("01.01.1900"));
}

// Start decides the parts the pattern lacks: true takes the first day or month, false the last, so
// 03/2024 is 1 or 31 March. A day past the end of its month is pulled back, as 31.02.2024 to the
// 29th. Month names ignore case and may be longer than their placeholder. A pattern without a year
// gives a null date, not an exception.
TEST(StringUtilsDates, ParseDateByPattern)
{
  struct {
    const char* Text;
    const char* Pattern;
    bool Start;
    QDate Expected;
  } cases[] = {{"03/2024", "MM/YYYY", true, QDate(2024, 3, 1)},
               {"03/2024", "MM/YYYY", false, QDate(2024, 3, 31)},
               {"31.02.2024", "DD.MM.YYYY", true, QDate(2024, 2, 29)},
               {"2023", "YYYY", true, QDate(2023, 1, 1)},
               {"2023", "YYYY", false, QDate(2023, 12, 31)},
               {" 5. 7.2023", "DD.MM.YYYY", true, QDate(2023, 7, 5)},
               {"15 mar 2024", "DD MMM YYYY", true, QDate(2024, 3, 15)},
               {"15 JUNY 2024", "DD MMMM YYYY", true, QDate(2024, 6, 15)},
               {"15 June 2024", "DD MMMM YYYY", true, QDate(2024, 6, 15)},
               {"2024 september", "YYYY MMMM", false, QDate(2024, 9, 30)},
               {"2024-03-15", "yyyy-mm-dd", true, QDate(2024, 3, 15)},
               {"15.03", "DD.MM", true, QDate()}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDateByPattern(QString::fromLatin1(c.Text), QString::fromLatin1(c.Pattern), c.Start), c.Expected)
        << c.Text;
  }
}

// The current year is the last one taken as this century. In 2030, for example, "30" is 2030 and
// "31" is 1931. The texts are built from today's date so that the test does not age.
TEST(StringUtilsDates, TwoDigitYearsNeverLieAhead)
{
  const int Current = QDate::currentDate().year();
  const QString ThisYear = QString::number(Current % 100).rightJustified(2, '0');
  const QString NextYear = QString::number((Current + 1) % 100).rightJustified(2, '0');
  EXPECT_EQ(ParseDateByPattern(ThisYear, QStringLiteral("YY"), true).year(), Current);
  EXPECT_EQ(ParseDateByPattern(NextYear, QStringLiteral("YY"), true).year(), Current + 1 - 100);
}

// A month of 13 or a day of 00 raises an error, though a day of 31 in a short month is only pulled
// back.
TEST(StringUtilsDates, ParseDateRaisesOnBadParts)
{
  const char* bad[][2] = {{"xx/2024", "MM/YYYY"}, {"03/20x4", "MM/YYYY"},       {"15 Foo 2024", "DD MMM YYYY"},
                          {"13/2024", "MM/YYYY"}, {"00.03.2024", "DD.MM.YYYY"}, {"", "DD.MM.YYYY"}};
  for (const auto& b : bad) {
    EXPECT_THROW(ParseDateByPattern(QString::fromLatin1(b[0]), QString::fromLatin1(b[1]), true), EConvertError) << b[0];
  }
  // That this input throws is held by the first row above; here the message is checked, which must
  // quote the bad part alone, not the whole text.
  try {
    ParseDateByPattern(QStringLiteral("xx/2024"), QStringLiteral("MM/YYYY"), true);
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "'xx' is not a valid integer value");
  }
}

TEST(StringUtilsDates, TimesByPattern)
{
  // Milliseconds are cut off, not rounded: 9.999 seconds is written as 09.
  EXPECT_EQ(FormatTimeByPattern(QStringLiteral("HH:MM:SS"), false, QTime(7, 5, 9, 999)), QStringLiteral("07:05:09"));
  EXPECT_EQ(FormatTimeByPattern(QStringLiteral("HHMM"), true, QTime(7, 5)), QStringLiteral("HHMM"));
  EXPECT_EQ(FormatTimeByPattern(QStringLiteral("hhmm"), true, QTime(23, 59)), QStringLiteral("2359"));

  // Unlike the date parser, bad or missing parts raise nothing but give midnight, so a caller
  // can't tell a failure from a real 00:00. An hour alone is enough when the pattern asks for no
  // more.
  struct {
    const char* Text;
    const char* Pattern;
    QTime Expected;
  } cases[] = {{"12:34:56", "HH:MM:SS", QTime(12, 34, 56)},
               {"1234", "hhmm", QTime(12, 34)},
               {"25:00:00", "HH:MM:SS", QTime(0, 0)},
               {"12:3x:00", "HH:MM:SS", QTime(0, 0)},
               {"12", "HH:MM", QTime(0, 0)},
               {"07", "HH", QTime(7, 0)}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTimeByPattern(QString::fromLatin1(c.Text), QString::fromLatin1(c.Pattern)), c.Expected) << c.Text;
  }
}

TEST(StringUtilsDates, TimeToStr24HasNoAmPm)
{
  const QLocale Saved;
  // US English writes times with AM and PM by default, so 13:05:09 shows that the helper does not
  // follow the locale's clock.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString Text = TimeToStr24(QTime(13, 5, 9));
  QLocale::setDefault(Saved);
  EXPECT_TRUE(Text.startsWith(QStringLiteral("13:05:09"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("PM"))) << Text.toStdString();
}

// The tag name ignores case but must match as a whole, so neither <callsign> nor <calls> is taken
// for call; attributes are skipped. Without a closing tag the search fails, and Value is then
// emptied, not left as it was.
TEST(StringUtilsTags, FindXmlTagValue)
{
  struct {
    const char* Text;
    const char* Tag;
    bool Ok;
    const char* Value;
  } cases[] = {{"<callsign><call>AB</call></callsign>", "Call", true, "AB"},
               {"<call type=\"x\">AB</call>", "Call", true, "AB"},
               {"<CALL>dl1abc</Call>", "call", true, "dl1abc"},
               {"<call>AB", "call", false, ""},
               {"<call type=\"x\"", "call", false, ""},
               {"<calls>AB</calls>", "call", false, ""},
               {"<call>", "call", false, ""},
               {"", "call", false, ""}};
  for (const auto& c : cases) {
    QString Value = QStringLiteral("old");
    EXPECT_EQ(FindXmlTagValue(QString::fromLatin1(c.Text), QString::fromLatin1(c.Tag), Value, false), c.Ok) << c.Text;
    EXPECT_EQ(Value, QString::fromLatin1(c.Value)) << c.Text;
  }
  // The value keeps the text's own letters, also after a character whose
  // upper-case form is longer.
  QString Value;
  int NextPos = 0;
  // The leading ß becomes SS in upper case. Positions found in an upper-case copy would be one too
  // high in the original and would cut the value in the wrong place.
  const QString Text = QStringLiteral("ß<Name>Straße &amp; M&#252;ller &#x41;</Name>x");
  ASSERT_TRUE(FindXmlTagValue(Text, QStringLiteral("name"), Value, true, &NextPos));
  EXPECT_EQ(Value, QStringLiteral("Straße & Müller A"));
  // NextPos counts from 1 and points just behind the closing tag, while mid counts from 0, hence
  // the minus 1.
  EXPECT_EQ(Text.mid(NextPos - 1), QStringLiteral("x"));
  ASSERT_TRUE(GetXmlTagValue(Text, QStringLiteral("name"), false, Value));
  EXPECT_EQ(Value, QStringLiteral("Straße &amp; M&#252;ller &#x41;"));
}

TEST(StringUtilsTags, AllValuesAndStrippedHtml)
{
  QStringList List{"old"};
  GetXmlTagValues(QStringLiteral("<r><b>1</b><bx>no</bx><b a='1'>2&lt;</b><b>3</b></r>"), QStringLiteral("b"), List,
                  true);
  EXPECT_EQ(List, QStringList({"1", "2<", "3"}));
  GetXmlTagValues(QStringLiteral("nothing"), QStringLiteral("b"), List, true);
  EXPECT_TRUE(List.isEmpty());

  // Known entities are decoded, &nbsp; to a no-break space. An unknown entity, a bare & and a <
  // that opens no tag stay as they are.
  EXPECT_EQ(StripHtmlTags(QStringLiteral("<p>SFI: <b>150</b>&nbsp;&quot;ok&quot; &bogus; a&b</p>")),
            QStringLiteral("SFI: 150\u00A0\"ok\" &bogus; a&b"));
  EXPECT_EQ(StripHtmlTags(QStringLiteral("a < b")), QStringLiteral("a < b"));
}

// The CTRL+ and ALT+ prefixes must be in capitals, but key names ignore case. A plus at the end
// can be part of the name, as in numpad+. With an unknown key the code is 0, yet a prefix already
// read stays in Shift, as "ALT+" shows.
TEST(StringUtilsKeys, TextToKeyCodeAndBack)
{
  struct {
    const char* Text;
    int Key;
    TShiftState Shift;
  } cases[] = {{"CTRL+ALT+F", 70, ssCtrl | ssAlt}, {"ctrl+F", 0, TShiftState()},  {"A", 65, TShiftState()},
               {"ALT+numpad+", 107, ssAlt},        {"CTRL+PageDown", 34, ssCtrl}, {"ALT+", 0, ssAlt},
               {"F13", 0, TShiftState()},          {"", 0, TShiftState()}};
  for (const auto& c : cases) {
    int Key = -1;
    TShiftState Shift = ssAlt | ssCtrl;
    TextToKeyCode(QString::fromLatin1(c.Text), Key, Shift);
    EXPECT_EQ(Key, c.Key) << c.Text;
    EXPECT_EQ(Shift, c.Shift) << c.Text;
  }
  EXPECT_EQ(KeyCodeToText(106), QStringLiteral("NUMPAD*"));
  EXPECT_EQ(KeyCodeToText(32), QStringLiteral("SPACE"));
  EXPECT_EQ(KeyCodeToText(65), QString());
  EXPECT_EQ(KeyCodeToText(108), QString());
}

TEST(StringUtilsBytes, GuidTextWidthHexDumpAndCharCodes)
{
  const QString Guid = NewGuidHex();
  EXPECT_EQ(Guid.size(), 32);
  EXPECT_EQ(Guid, Guid.toUpper());
  EXPECT_NE(Guid, NewGuidHex());
  EXPECT_EQ(GuidToHex(QUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"))),
            QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_EQ(GuidToHex(QUuid()), QString());

  const QFont Font(QStringLiteral("DejaVu Sans"), 12);
  EXPECT_EQ(GetTextWidth(Font, QString()), 0);
  EXPECT_GT(GetTextWidth(Font, QStringLiteral("WW")), GetTextWidth(Font, QStringLiteral("W")));

  // The literal is split because a hex escape takes every hex digit that follows it, and A to F
  // would run on from \xFD.
  const QByteArray Data(
      "\xFE\xFE\x94\xE0\x03\xFD"
      "ABCDEF",
      12);
  // A row holds nine bytes. A shorter last row is filled with spaces so that its text still starts
  // in the same column. The text side reads bytes as Windows-1252, which makes 0x94 a closing
  // quote, and shows the control byte 03 as a dot.
  EXPECT_EQ(BytesToHexDump(Data.constData(), static_cast<int>(Data.size())),
            QStringLiteral("FE FE 94 E0 03 FD 41 42 43  \u00FE\u00FE\u201D\u00E0.\u00FDABC\r\n"
                           "44 45 46                    DEF"));
  EXPECT_EQ(BytesToHexDump(Data.constData(), 0), QString());

  // A # takes a decimal code or, after $, a hex code in capital digits only: "#$0a" is a zero byte
  // and then the letter a. "#2551" is byte 255 and then "1", while "#300" is over 255 and stays as
  // text. Results with a zero byte need their length given, or QByteArray would stop at it.
  struct {
    const char* Text;
    QByteArray Expected;
  } cases[] = {{"AT#13#$0A", QByteArray("AT\x0D\x0A")},
               {"#0x", QByteArray("\0x", 2)},
               {"#$0a", QByteArray("\0a", 2)},
               {"#2551", QByteArray("\xFF"
                                    "1")},
               {"#300", QByteArray("#300")},
               {"#", QByteArray("#")},
               {"#$", QByteArray("#$")},
               {"M#", QByteArray("M#")}};
  for (const auto& c : cases) {
    EXPECT_EQ(CharCodesToBytes(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
  }
}
