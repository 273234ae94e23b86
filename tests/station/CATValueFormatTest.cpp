// The byte strings of serial radio control and the eight value formats of
// rig description files, as tables of cases: what each format writes and
// reads, which numbers fit a field, and the search, cut and hex operations.

#include "Utils/StringUtils.h"
#include "station/CATValueFormat.h"

#include <gtest/gtest.h>

namespace {

// Lets an expected value be written as the digits seen on the wire; two digits make one byte, so
// Hex("FF05") is two bytes long.
QByteArray Hex(const char* Text)
{
  return QByteArray::fromHex(Text);
}

TQZByteArray Field(int Length)
{
  TQZByteArray field;
  field.SetByteArrayLength(Length);
  return field;
}

// Shared by the writing and the reading table. Reading takes its length from the bytes themselves,
// so Length is 0 in the reading cases. Why is printed when a case fails.
struct TFormatCase {
  const char* Why;
  qint64 Value;
  int Length;
  TValueFormat Format;
  QByteArray Bytes;
};

}  // namespace

TEST(CATValueFormatTest, FormatWritesEachFormat)
{
  // In BCD each byte holds two digits: 14074000 in five bytes is 0014074000, and with the lowest
  // digits first the byte pairs turn round to 0040071400. A direction text of five spends one
  // place on U or D, so -123456 keeps only its last four digits and becomes D3456.
  const TFormatCase cases[] = {
      {"text fills its field", 14074000, 8, vfText, "14074000"},
      {"text pads with zeros", 14074000, 11, vfText, "00014074000"},
      {"text grows for a longer number", 14074000, 6, vfText, "14074000"},
      {"text puts the sign before the padding", -50, 4, vfText, "-0050"},
      {"BCD, lowest digits first", 14074000, 5, vfBcdLU, Hex("0040071400")},
      {"BCD, lowest digits last", 14074000, 5, vfBcdBU, Hex("0014074000")},
      {"BCD beyond 32 bits", 3000000000, 5, vfBcdLU, Hex("0000000030")},
      {"unsigned BCD writes nothing for a negative number", -5, 2, vfBcdLU, Hex("0000")},
      {"signed BCD, sign byte first", -5, 2, vfBcdBS, Hex("FF05")},
      {"signed BCD, sign byte last", -5, 2, vfBcdLS, Hex("05FF")},
      {"Yaesu sign bit", -5, 2, vfYaesu, Hex("8005")},
      {"binary, low byte first", 0x1234, 3, vfBinL, Hex("341200")},
      {"binary, high byte first", 0x1234, 3, vfBinB, Hex("001234")},
      {"binary beyond 32 bits", 0x123456789A, 5, vfBinB, Hex("123456789A")},
      {"negative binary: -1 in one byte", -1, 1, vfBinL, Hex("FF")},
      {"negative binary: zero bytes become FF", -256, 2, vfBinB, Hex("FFFF")},
      {"direction text, up", 1200, 5, vfTextUD, "U1200"},
      {"direction text, down", -1200, 5, vfTextUD, "D1200"},
      {"direction text pads with zeros", 50, 5, vfTextUD, "U0050"},
      {"direction text keeps the last digits", -123456, 5, vfTextUD, "D3456"},
      {"no format writes nothing", 42, 2, vfNone, Hex("0000")},
  };
  for (const TFormatCase& c : cases) {
    // Each case needs its own field, because FormatValue writes into it and may even change its
    // length: 14074000 in a six-byte text field leaves eight bytes.
    TQZByteArray field = Field(c.Length);
    FormatValue(c.Value, field, c.Format);
    // Comparing as hex checks length and content together and keeps binary bytes readable in a
    // failure message.
    EXPECT_EQ(field.ByteArray().toHex(), c.Bytes.toHex()) << c.Why;
  }
}

TEST(CATValueFormatTest, UnformatReadsEachFormat)
{
  // Not simply the writing table reversed, since some values do not return: -1 is written as FF,
  // yet FF reads as 0. In "12.5" the dot drops the 12 gathered so far, which leaves 5.
  const TFormatCase cases[] = {
      {"text skips +", 123, 0, vfText, "+00123"},
      {"text with -", -50, 0, vfText, "-0050"},
      {"text restarts after any other byte", 5, 0, vfText, "12.5"},
      {"Yaesu sign bit", -50, 0, vfYaesu, Hex("800032")},
      {"signed BCD, sign byte first", -50, 0, vfBcdBS, Hex("FF50")},
      {"signed BCD, sign byte last", -50, 0, vfBcdLS, Hex("50FF")},
      {"BCD, lowest digits first", 14074000, 0, vfBcdLU, Hex("0040071400")},
      {"BCD beyond 32 bits", 3000000000, 0, vfBcdBU, Hex("3000000000")},
      {"binary, low byte first", 0x1234, 0, vfBinL, Hex("3412")},
      {"binary beyond 32 bits", 0x123456789A, 0, vfBinB, Hex("123456789A")},
      // The sign form of the binary formats is not two's complement.
      {"FF reads back as 0", 0, 0, vfBinL, Hex("FF")},
      {"negative binary: FF bytes read as 0", -2, 0, vfBinB, Hex("FFFFFE")},
      {"direction text, up", 1200, 0, vfTextUD, "U1200"},
      {"direction text, down", -50, 0, vfTextUD, "D0050"},
      {"no format reads 0", 0, 0, vfNone, Hex("1234")},
  };
  for (const TFormatCase& c : cases) {
    EXPECT_EQ(UnformatValue(TQZByteArray(c.Bytes), c.Format), c.Value) << c.Why;
  }
}

TEST(CATValueFormatTest, WhichNumbersFitTheirField)
{
  struct TFitCase {
    const char* Why;
    qint64 Value;
    int Length;
    TValueFormat Format;
    bool Fits;
  };
  // The limits come in pairs around what a field holds. Two signed BCD bytes leave one byte, two
  // digits, beside the sign: -99 fits and -100 does not. For the binary formats only a top byte of
  // FF is refused, so 3000000000, B2D05E00 in four bytes, still fits.
  const TFitCase cases[] = {
      {"nine text digits", 999999999, 9, vfText, true},
      {"ten digits in a nine-digit text field", 1000000000, 9, vfText, false},
      {"a sign makes a text longer than its field", -150, 5, vfText, false},
      {"ten BCD digits in five bytes", 9999999999, 5, vfBcdLU, true},
      {"eleven BCD digits in five bytes", 10000000000, 5, vfBcdBU, false},
      {"unsigned BCD has no sign", -5, 2, vfBcdLU, false},
      {"signed BCD keeps a byte for the sign", -99, 2, vfBcdBS, true},
      {"three digits and a sign in two BCD bytes", -100, 2, vfBcdLS, false},
      {"two binary bytes", 0xFEFF, 2, vfBinB, true},
      {"a top byte FF would read as a sign", 0xFFFF, 2, vfBinL, false},
      {"a negative binary number by its magnitude", -256, 2, vfBinB, true},
      {"beyond two binary bytes", 65536, 2, vfBinL, false},
      {"Yaesu keeps a byte for the sign", -255, 2, vfYaesu, true},
      {"beyond the Yaesu sign byte", -256, 2, vfYaesu, false},
      {"3 GHz in a 32-bit binary field", 3000000000, 4, vfBinB, true},
      {"a negative offset in a direction text", -9999, 5, vfTextUD, true},
      {"five digits in a direction text of five", 10000, 5, vfTextUD, false},
  };
  for (const TFitCase& c : cases) {
    EXPECT_EQ(ValueFitsField(c.Value, c.Length, c.Format), c.Fits) << c.Why;
  }
}

TEST(CATValueFormatTest, FormatNamesAreExact)
{
  EXPECT_EQ(StrToValueFormat("vfBcdLU"), vfBcdLU);
  EXPECT_EQ(StrToValueFormat("vfYaesu"), vfYaesu);
  EXPECT_EQ(StrToValueFormat("vfTextUD"), vfTextUD);
  // Case matters, and an unknown name gives vfNone instead of an error, so a misspelt format ends
  // up writing nothing and reading 0.
  EXPECT_EQ(StrToValueFormat("vfbcdlu"), vfNone);
  EXPECT_EQ(StrToValueFormat(""), vfNone);
}

TEST(QZByteArrayTest, SearchAndCut)
{
  const TQZByteArray reply(QByteArray("FA00014074000;"));
  EXPECT_EQ(reply.IndexAt(";"), 13);
  // Positions count from 0 and the start position is itself searched.
  EXPECT_EQ(reply.IndexAt("0", 3), 3);
  EXPECT_EQ(reply.IndexAt(";", 14), -1);
  // An empty search text is never found here, unlike QByteArray::indexOf, which would return 0.
  EXPECT_EQ(reply.IndexAt(""), -1);
  EXPECT_EQ(TQZByteArray(QByteArray("A;B;")).LastIndexAt(";"), 3);
  EXPECT_EQ(reply.MidFrom("FA", ";").ByteArray(), QByteArray("00014074000"));
  EXPECT_TRUE(reply.MidFrom("FB", ";").IsEmpty());
  // With pfEnd the start mark is the last one, at 3 rather than 1, and an empty end mark means up
  // to the end.
  EXPECT_EQ(TQZByteArray(QByteArray("A;B;C")).MidFrom(";", "", pfEnd).ByteArray(), QByteArray("C"));
  // A negative start uses up part of the count: positions -2 to 1 are asked for, and only 0 and 1
  // exist.
  EXPECT_EQ(reply.Mid(-2, 4).ByteArray(), QByteArray("FA"));
  EXPECT_EQ(reply.Mid(11, 10).ByteArray(), QByteArray("00;"));
  EXPECT_TRUE(reply.Mid(14, 1).IsEmpty());
  // The second argument is a last position, included in the result, not a count: bytes 2, 3 and 4.
  // Mid(2, 4) would give four bytes.
  EXPECT_EQ(reply.MidFromPos(2, 4).ByteArray(), QByteArray("000"));

  TQZByteArray bytes(QByteArray("ABCDE"));
  bytes.Delete(2, 10);
  EXPECT_EQ(bytes.ByteArray(), QByteArray("AB"));
  bytes.Append("XYZ");
  bytes.DeleleLast(2);
  EXPECT_EQ(bytes.ByteArray(), QByteArray("ABX"));
  // The byte at the given position stays; only those behind it go.
  bytes.DeleleAfter(0);
  EXPECT_EQ(bytes.ByteArray(), QByteArray("A"));
  // Position 3 lies beyond the single byte left, so the insert is refused and the array still ends
  // with A.
  EXPECT_FALSE(bytes.Insert(3, "Q"));
  EXPECT_TRUE(bytes.EndsWith('A'));
  // The two ends differ for an empty array: it counts as ending with a zero byte but not as
  // starting with one.
  EXPECT_TRUE(TQZByteArray().EndsWith('\0'));
  EXPECT_FALSE(TQZByteArray().StartsWith('\0'));
}

TEST(QZByteArrayTest, HexTextsMasksAndStrings)
{
  TQZByteArray bytes;
  bytes.FromHexStr("FE.FE 94.E0", true);
  EXPECT_EQ(bytes.ByteArray(), Hex("FEFE94E0"));
  EXPECT_EQ(bytes.AsHexStr(true), QStringLiteral("FE FE 94 E0"));
  EXPECT_EQ(bytes.AsHexStr(false), QStringLiteral("FEFE94E0"));
  bytes.FromHexStr("FEF", false);  // an odd last digit is ignored
  EXPECT_EQ(bytes.ByteArray(), Hex("FE"));
  EXPECT_THROW(bytes.FromHexStr("FEXX", false), EConvertError);
  EXPECT_EQ(bytes.ByteArray(), Hex("FE"));

  TQZByteArray masked(Hex("FFF0AB"));
  // Bytes beyond the mask's end are cleared, not kept: FF and F0 masked with 0F give 0F and 00,
  // and AB, which has no mask byte, becomes 00.
  masked.SetMask(TQZByteArray(Hex("0F0F")));
  EXPECT_EQ(masked.ByteArray(), Hex("0F0000"));
  masked.Fill('x', 2);
  masked.Reverse();
  masked.ReplaceByte('x', 'y');
  // The length must be given, or the literal would end at its leading zero byte. Fill changed just
  // the first two bytes, and Reverse moved the untouched 00 to the front.
  EXPECT_EQ(masked.ByteArray(), QByteArray("\0yy", 3));

  // The explicit 8 keeps the bytes behind the zero in the array, so that both conversions can be
  // seen to stop there.
  const TQZByteArray text(QByteArray("IF;\0junk", 8));
  EXPECT_EQ(text.AsAnsiStr(), QByteArray("IF;"));
  EXPECT_EQ(text.AsStr(), QStringLiteral("IF;"));
  TQZByteArray wide;
  wide.CopyFromUtf16(QStringLiteral("Ab"));
  // Two bytes for each UTF-16 unit; AsString reads them back as such.
  EXPECT_EQ(wide.Length(), 4);
  EXPECT_EQ(wide.AsString(), QStringLiteral("Ab"));
  // A position past the end reads as 0, which a caller cannot tell from a stored zero byte.
  EXPECT_EQ(wide.GetByte(99), 0);
}
