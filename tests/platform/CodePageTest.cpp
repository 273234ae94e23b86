#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, ValidUtf8ReadsAsUtf8AndOtherBytesAsWindows1252)
{
  EXPECT_EQ(DecodeText8("Stra\xC3\x9F"
                        "e"),
            QStringLiteral("Straße"));
  // 0xDF alone is not UTF-8: Windows-1252 ß. 0x80 is the euro sign there.
  EXPECT_EQ(DecodeText8("Stra\xDF"
                        "e \x80"),
            QStringLiteral("Straße €"));
  EXPECT_EQ(DecodeText8("\x81\x8D"), QString(QChar(0x81)) + QChar(0x8D));
}

// The ASCII test reads words of eight and four bytes that overlap by the
// text's length: a byte above 0x7F is found in every place of a text of
// every length up to a few words.
TEST(CodePage, AsciiTestFindsAHighByteAnywhere)
{
  const QByteArray letters = "0123456789ABCDEFGHIJKLMNOPQRSTU";
  EXPECT_TRUE(IsAscii8(QByteArray()));
  for (qsizetype size = 1; size <= letters.size(); ++size) {
    const QByteArray ascii = letters.first(size);
    EXPECT_TRUE(IsAscii8(ascii)) << size;
    for (qsizetype at = 0; at < size; ++at) {
      QByteArray text = ascii;
      text[at] = '\x80';
      EXPECT_FALSE(IsAscii8(text)) << size << " " << at;
      EXPECT_EQ(DecodeText8(text).at(at), QChar(0x20AC)) << size << " " << at;
    }
  }
}

// One scratch buffer serves texts of every kind in turn, a shorter one after
// a longer one too, each giving the bytes of the plain encoding.
TEST(CodePage, EncodingIntoAReusedBufferGivesTheSameBytes)
{
  std::string scratch;
  const QString texts[] = {QStringLiteral("DL1ABC/P"),
                           QString(),
                           QStringLiteral("Jörg Müller"),
                           QStringLiteral("K1"),
                           QString::fromUtf8("\xF0\x9F\x93\xBB radio"),
                           QString(QChar(0xD800)),
                           QStringLiteral("Москва")};
  for (const QString& text : texts) {
    EXPECT_EQ(EncodeText8Into(scratch, text), QByteArrayView(EncodeText8(text))) << text.toStdString();
  }
}

TEST(CodePage, CutNeverSplitsACharacter)
{
  const QString text = QStringLiteral("a€b");  // € is three bytes in UTF-8
  struct {
    int Max;
    const char* Expected;
  } cases[] = {{0, ""},
               {1, "a"},
               {2, "a"},
               {3, "a"},
               {4, "a\xE2\x82\xAC"},
               {5,
                "a\xE2\x82\xAC"
                "b"},
               {9,
                "a\xE2\x82\xAC"
                "b"}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText8Cut(text, c.Max), QByteArray(c.Expected)) << c.Max;
  }
  // A surrogate pair (4 UTF-8 bytes) is kept whole or dropped whole.
  EXPECT_EQ(EncodeText8Cut(QStringLiteral("x\U0001F600"), 4), QByteArray("x"));
}

TEST(CodePage, ByteOrderMarksDecideAndAreSkipped)
{
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFK=\xC3\xA4"), QStringLiteral("K=ä"));
  EXPECT_EQ(DecodeTextFile(QByteArray("\xFF\xFEK\0=\0\xE4\0", 8)), QStringLiteral("K=ä"));
  EXPECT_EQ(DecodeTextFile(QByteArray("\xFE\xFF\0K\0=\0\xE4", 8)), QStringLiteral("K=ä"));
  EXPECT_EQ(DecodeTextFile("K=\xE4"), QStringLiteral("K=ä"));
  // A forced encoding skips its own mark but not another's bytes.
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBFx", teUtf8), QStringLiteral("x"));
  EXPECT_EQ(EncodeText(QStringLiteral("ä"), teUtf16BE), QByteArray("\0\xE4", 2));
}
