/*
 * Checks ScanStringQZ, which matches a text against a mask and returns the number of characters
 * used, or 0 when they don't match. A table covers the matching rules without storing anything;
 * the tests after it pass typed pointers, which are filled in the order of the captures in the
 * mask. Conversion errors show up in the recording message sink, so tests that expect none check
 * that its count is zero. The last tests use real kinds of input: cluster and solar lines and the
 * headers of an installed country file.
 */
#include "Utils/RegularQZ.h"

#include "tests/support/RecordingMessageSink.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Expected is the number of characters matched, with 0 for no match. Options holds the so...
// flags, or 0 for the strict rule that text and mask must end together.
struct TMatchCase {
  const char16_t* Text;
  const char16_t* Mask;
  int Options;
  int Expected;
};

// By default both sides must be used up: "123" with "%2d" gives 0, and 2 with soMaskMayEndFirst. A
// star goes to the first place where the next mask character fits, so "axbx" fails on "a*b" with
// "x" left over, while the second star of "a*b*" takes it and gives 4. A sign is not counted in a
// width: "-12" fits "%2d" and gives 3. Empty text with "*" also gives 0, so 0 alone doesn't tell
// an empty match from a failure.
const TMatchCase MatchCases[] = {
    // strings with and without their stop character
    {u"abc:  42", u"%s:%p%d", 0, 8},
    {u"abc", u"%s:%p%d", 0, 0},
    {u"abc", u"%s:%p%d", soTextMayEndFirst, 3},
    {u"ab:c", u"%s\\:c", 0, 4},  // an escaped stop character
    {u"ab:c", u"%2s:c", 0, 4},
    {u"a:bc", u"%2s:c", 0, 0},
    // "*" with its single backtrack point
    {u"axxb", u"a*b", 0, 4},
    {u"ab", u"a*b", 0, 2},
    {u"axbx", u"a*b", 0, 0},
    {u"axxb", u"a*b*", 0, 4},
    {u"ab", u"a*b*", 0, 2},
    {u"axbx", u"a*b*", 0, 4},
    {u"abab", u"a**b", 0, 4},
    {u"", u"*", 0, 0},
    // widths and the whole-text rule
    {u"123", u"%2d", 0, 0},
    {u"123", u"%2d", soMaskMayEndFirst, 2},
    {u"1234Z", u"%2d%2dZ", 0, 5},
    {u"1x", u"%2d", soMaskMayEndFirst, 0},
    {u"-12", u"%2d", 0, 3},
    {u"-5", u"%L", 0, 0},
    {u"abc", u"%3z", 0, 3},
    {u"ab", u"%3z", 0, 0},
    // the text ends before %p is tried
    {u"abc", u"abc%p", 0, 0},
    {u"abc", u"abc%p", soTextMayEndFirst, 3},
    // escapes and single-character classes
    {u"*", u"\\*", 0, 1},
    {u"a", u"\\*", 0, 0},
    {u"[", u"\\[", 0, 1},
    {u"x", u"\\[", 0, 0},
    {u"a\\", u"a\\", 0, 2},
    {u"Z7q", u"@$?", 0, 3},
    {u"z7q", u"@$?", 0, 0},
    // classes: listed characters only, unless excluded items are given
    {u"AB12-x", u"%y[A-Z,0-9]", soMaskMayEndFirst, 4},
    {u"b", u"[a-c]", 0, 1},
    {u"d", u"[a-c]", 0, 0},
    {u"b", u"[^a]", 0, 1},
    {u"a", u"[^a]", 0, 0},
    {u"d", u"{abc}", 0, 1},
    {u"b", u"{abc}", 0, 0},
    // characters above code 255 are in no set (not compared by low byte)
    {u"\u0141", u"[A]", 0, 0},
    {u"\u0141", u"{A}", 0, 1},
    // searches, alternatives and skips
    {u"say hello", u"%5Shello", 0, 9},
    {u"hello world", u"%S[lo w]orld", 0, 11},
    {u"hello", u"%S[xyz]", soMaskMayEndFirst, 0},
    {u"S", u"%S", 0, 1},
    {u"abc", u"%(ab|a|)c", 0, 3},
    {u"ac", u"%(ab|a|)c", 0, 2},
    {u"c", u"%(ab|a|)c", 0, 1},
    {u"xc", u"%(ab|a)c", 0, 0},
    {u"abc:def", u"%C-:def", 0, 7},
    {u"abcdef", u"%C-:def", soMaskMayEndFirst, 0},
    // "%" before another character
    {u"5", u"%%d", 0, 1},
    {u"x", u"%x", 0, 1},
    {u"50%", u"%d%", 0, 3},
    // malformed masks
    {u"a", u"[a", 0, 0},
    {u"a", u"[ab]", 0, 0},
    {u"a", u"[a-]", 0, 0},
    {u"a", u"[a,,b]", 0, 0},
    {u"a", u"[]", 0, 0},
    {u"a", u"{a", 0, 0},
    {u"a", u"%(a|b", 0, 0},
    {u"a", u"%S[a", 0, 0},
    {u"a", u"a%C", soTextMayEndFirst, 0},
    {u"a", u"%y[a", 0, 0},
    // the sort-order texts of a decoder call list
    {u"Call ASC, Freq ASC", u"* ASC, * ASC", 0, 18},
    {u"Call DESC, Freq ASC", u"* ASC, * ASC", 0, 0},
};

}  // namespace

TEST(RegularQZ, MatchTable)
{
  for (const TMatchCase& c : MatchCases) {
    const QString text = QString::fromUtf16(c.Text);
    const QString mask = QString::fromUtf16(c.Mask);
    // With an empty value list the captures still have to match, but nothing is stored.
    EXPECT_EQ(ScanStringQZ(text, mask, {}, c.Options), c.Expected)
        << "text '" << text.toStdString() << "' mask '" << mask.toStdString() << "' options " << c.Options;
  }
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST(RegularQZ, CapturesInMaskOrder)
{
  QString s;
  qint32 d = 0;
  // "%s" stops at the ":" that follows it in the mask, "%p" skips both blanks and "%d" takes 42: 3
  // + 1 + 2 + 2 = 8.
  EXPECT_EQ(ScanStringQZ(u"abc:  42"_qs, u"%s:%p%d"_qs, {&s, &d}), 8);
  EXPECT_EQ(s, u"abc");
  EXPECT_EQ(d, 42);

  EXPECT_EQ(ScanStringQZ(u"abc"_qs, u"%s:%p%d"_qs, {&s, &d}, soTextMayEndFirst), 3);
  EXPECT_EQ(s, u"abc");

  QString w1;
  QString w2;
  // The first "%w" stops at the blank; the last one ends the mask and takes the rest, blank
  // included.
  EXPECT_EQ(ScanStringQZ(u"x y z"_qs, u"%w%p%w"_qs, {&w1, &w2}), 5);
  EXPECT_EQ(w1, u"x");
  EXPECT_EQ(w2, u"y z");

  QChar c;
  qint64 l = 0;
  qint64 L = 0;
  // "%l" accepts a sign, while "%L" does not, as the "-5" row of the table shows. Both numbers go
  // into 64 bits: 1 + 1 + 11 + 1 + 2 = 16.
  EXPECT_EQ(ScanStringQZ(u"q:-9000000000:12"_qs, u"%c:%l:%L"_qs, {&c, &l, &L}), 16);
  EXPECT_EQ(c, u'q');
  EXPECT_EQ(l, -9000000000LL);
  EXPECT_EQ(L, 12);

  qint32 lowest = 0;
  // 2147483648 alone doesn't fit a qint32, so the sign has to be part of the conversion and can't
  // be applied afterwards.
  EXPECT_EQ(ScanStringQZ(u"-2147483648"_qs, u"%d"_qs, {&lowest}), 11);
  EXPECT_EQ(lowest, std::numeric_limits<qint32>::min());
}

TEST(RegularQZ, StarsStoreTheirTextWithOption4)
{
  QString key;
  QString value;
  // The star ends where the whole " = " begins, so the key has no blank at its end.
  EXPECT_EQ(ScanStringQZ(u"key = value"_qs, u"* = *"_qs, {&key, &value}, soStoreStars), 11);
  EXPECT_EQ(key, u"key");
  EXPECT_EQ(value, u"value");

  // A backtracked capture is made again at its final place.
  QString before;
  qint32 n = 0;
  EXPECT_EQ(ScanStringQZ(u"x=1;y=2"_qs, u"*y=%d"_qs, {&before, &n}, soStoreStars), 7);
  EXPECT_EQ(before, u"x=1;");
  EXPECT_EQ(n, 2);
}

TEST(RegularQZ, MoreCapturesThanValuesStoresTheFirstAndMatches)
{
  qint32 a = 0;
  // The second and third number must be there for a match, but only the first has a place to go.
  EXPECT_EQ(ScanStringQZ(u"1,2,3"_qs, u"%d,%d,%d"_qs, {&a}), 5);
  EXPECT_EQ(a, 1);
}

TEST(RegularQZ, DecimalSeparatorIsTheCallersNotTheLocales)
{
  // There is no fixture here, so the test itself keeps the default locale and sets it again in its
  // last line.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  double f = 0;
  EXPECT_EQ(ScanStringQZ(u"12.5"_qs, u"%f"_qs, {&f}), 4);
  EXPECT_DOUBLE_EQ(f, 12.5);
  EXPECT_EQ(ScanStringQZ(u"-0,25"_qs, u"%f"_qs, {&f}, 0, u','), 5);
  EXPECT_DOUBLE_EQ(f, -0.25);
  // Only one separator: the second ends the number.
  EXPECT_EQ(ScanStringQZ(u"1.2.3"_qs, u"%f.%d"_qs, {&f}), 5);
  EXPECT_DOUBLE_EQ(f, 1.2);
  // The width counts the separator too: "3.25" is four characters.
  EXPECT_EQ(ScanStringQZ(u"3.25"_qs, u"%4f"_qs, {&f}), 4);
  EXPECT_DOUBLE_EQ(f, 3.25);
  QLocale::setDefault(saved);
}

TEST(RegularQZ, ConversionErrorShowsTheBoxAndGivesZero)
{
  struct TCase {
    const char16_t* Text;
    const char16_t* Mask;
    const char16_t* Message;
  };
  // These texts pass the scan and fail only in the conversion: a sign without digits, 2147483648,
  // which is one above the largest qint32, and a number too large for 64 bits.
  const TCase cases[] = {
      {u"-", u"%d", u"'-' is not a valid integer value"},
      {u"2147483648", u"%d", u"'2147483648' is not a valid integer value"},
      {u"99999999999999999999", u"%L", u"'99999999999999999999' is not a valid integer value"},
      {u"-.", u"%f", u"'-.' is not a valid floating point value"},
  };
  for (const TCase& c : cases) {
    // Cleared for each case, so that the count of 1 below belongs to this case alone.
    TestMessages().Clear();
    qint32 d = 7;
    qint64 l = 7;
    double f = 7;
    const QString mask = QString::fromUtf16(c.Mask);
    // The pointer's type has to fit the capture: qint32 for "%d", qint64 for "%L", double for
    // "%f".
    const TScanValue value = mask == u"%d" ? TScanValue(&d) : mask == u"%L" ? TScanValue(&l) : TScanValue(&f);
    // A failed conversion returns 0 just as a mismatch does; the message box is what tells the two
    // apart.
    EXPECT_EQ(ScanStringQZ(QString::fromUtf16(c.Text), mask, {value}), 0);
    ASSERT_EQ(TestMessages().Count(), 1u) << mask.toStdString();
    const TRecordedMessage box = TestMessages().Messages()[0];
    EXPECT_EQ(box.Caption, u"ScanStringQZ error!");
    EXPECT_EQ(box.Flags, 16u);
    // The box repeats the text and the mask, so the failing call can be found from the message
    // alone.
    EXPECT_TRUE(box.Text.endsWith(QString::fromUtf16(c.Message) + QStringLiteral("\r\nScanString = ") +
                                  QString::fromUtf16(c.Text) + QStringLiteral("\r\nMask = ") + mask))
        << box.Text.toStdString();
  }
}

TEST(RegularQZ, ClusterAndSolarLines)
{
  QString spotter, dx, comment, rest;
  double freq = 0;
  qint32 hh = 0, mm = 0;
  // The first star runs up to the time, where "%2d%2dZ" splits 1234 into 12 and 34; the second
  // star keeps what follows the "Z".
  EXPECT_GT(
      ScanStringQZ(u"DX de W3LPL:     14025.0  K1ABC        CQ test                       1234Z FN20"_qs,
                   u"DX de %s:%p%f%p%w*%2d%2dZ*"_qs, {&spotter, &freq, &dx, &comment, &hh, &mm, &rest}, soStoreStars),
      0);
  EXPECT_EQ(spotter, u"W3LPL");
  EXPECT_DOUBLE_EQ(freq, 14025.0);
  EXPECT_EQ(dx, u"K1ABC");
  // The star also took the blanks that pad the column, hence the trimming.
  EXPECT_EQ(comment.trimmed(), u"CQ test");
  EXPECT_EQ(hh, 12);
  EXPECT_EQ(mm, 34);
  EXPECT_EQ(rest, u" FN20");

  QString host;
  qint32 port = 0;
  // "[" would open a character class, so the mask escapes it; the closing bracket needs no escape.
  EXPECT_GT(ScanStringQZ(u"Connected: [dxc.example.org:7300]"_qs, u"Connected: \\[%s:%d]"_qs, {&host, &port}), 0);
  EXPECT_EQ(host, u"dxc.example.org");
  EXPECT_EQ(port, 7300);

  // "%s" before "%p" stops at the blank that "%p" skips.
  QString to, from;
  EXPECT_GT(ScanStringQZ(u"ALL DE DL1ABC: hello there"_qs, u"%s%pDE%p%s:*"_qs, {&to, &from}), 0);
  EXPECT_EQ(to, u"ALL");
  EXPECT_EQ(from, u"DL1ABC");

  qint32 sfi = 0, a = 0;
  double k = 0;
  // The number in "%4S" is the length of the text to search for, here "SFI=", and not a limit on
  // the distance. The text goes on after K=2, so soMaskMayEndFirst is needed.
  EXPECT_GT(ScanStringQZ(u"WWV de VE7CC <18>:   SFI=152, A=8, K=2, No Storms -> No Storms"_qs,
                         u"%4SSFI=%d*A=%d*K=%f"_qs, {&sfi, &a, &k}, soMaskMayEndFirst),
            0);
  EXPECT_EQ(sfi, 152);
  EXPECT_EQ(a, 8);
  EXPECT_DOUBLE_EQ(k, 2);

  qint32 flux = 0, aIndex = 0;
  double kIndex = 0;
  // "Solar flux" has ten characters, hence "%10S". The ".*" is a plain point followed by a star,
  // not a regular expression, and the last "." of the mask takes the one that ends the sentence
  // after 2.33.
  EXPECT_GT(ScanStringQZ(u"Solar flux 150 and estimated planetary A-index 8. The estimated planetary K-index at "
                         u"0300 UTC on 11 January was 2.33."_qs,
                         u"%10SSolar flux%p%d*A-index%p%d.*was%p%f."_qs, {&flux, &aIndex, &kIndex}, soMaskMayEndFirst),
            0);
  EXPECT_EQ(flux, 150);
  EXPECT_EQ(aIndex, 8);
  EXPECT_DOUBLE_EQ(kIndex, 2.33);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

// Every entity header of the real country file parses with the public file's
// mask, prepared as the country loader prepares it.
TEST(RegularQZ, EveryHeaderOfTheRealCountryFileParses)
{
  QFile file(QStringLiteral("/usr/share/hamradio-files/cty.dat"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "install the Debian package hamradio-files";
  // The public file's mask, whole line and whole mask.
  const QString mask = u"%s:%p%d:%p%d:%p%s:%p%f:%p%f:%p%f:%p%s"_qs;
  int headers = 0;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    // Removes "\n" and "\r" in any number, so files with either kind of line end give the same
    // header.
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
      line.chop(1);
    }
    // Headers start in the first column; indented lines are passed over.
    if (line.isEmpty() || line[0] == u' ' || line[0] == u'\t') {
      continue;
    }
    // The mask has no ":" after its last "%s", so the one that closes the header is cut off first.
    if (line.endsWith(u':')) {
      line.chop(1);
    }
    line = line.trimmed();
    ++headers;
    QString country, continent, mainPrefix;
    qint32 waz = 0, itu = 0;
    // Start values outside the ranges checked below: a capture that was never stored would fail
    // there. The zeros of waz and itu do the same.
    double lat = 1000, lon = 1000, utc = 1000;
    const bool matched =
        ScanStringQZ(line, mask, {&country, &waz, &itu, &continent, &lat, &lon, &utc, &mainPrefix}) > 0;
    ASSERT_TRUE(matched) << line.toStdString();
    // Adds the header's text to every failure reported in the rest of this round.
    SCOPED_TRACE(line.toStdString());
    EXPECT_FALSE(country.isEmpty());
    EXPECT_TRUE(waz >= 1 && waz <= 40);
    EXPECT_TRUE(itu >= 1 && itu <= 90);
    EXPECT_TRUE(
        QStringList({u"AF"_qs, u"AN"_qs, u"AS"_qs, u"EU"_qs, u"NA"_qs, u"OC"_qs, u"SA"_qs}).contains(continent));
    EXPECT_TRUE(lat >= -90 && lat <= 90);
    EXPECT_TRUE(lon >= -180 && lon <= 180);
    EXPECT_TRUE(utc >= -14 && utc <= 14);
    EXPECT_FALSE(mainPrefix.isEmpty());
  }
  // Without this check, a file in which no header was recognised would pass.
  EXPECT_GT(headers, 300);
  EXPECT_EQ(TestMessages().Count(), 0u);
}
