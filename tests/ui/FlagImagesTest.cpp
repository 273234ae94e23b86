// The flag picture file: layout, number fallback, rejection of damaged
// files, and the shipped file.

#include "tests/support/RecordingMessageSink.h"
#include "ui/FlagImages.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A file of Count images; image n is filled with the byte (n % 15) + 1 in
// every pixel pair's high nibble and n / 16 % 16 in the low one.
QByteArray FlagFile(quint32 Count)
{
  QByteArray bytes(FlagHeaderBytes, '\0');
  qToLittleEndian<quint32>(Count, bytes.data());
  for (quint32 n = Count; n >= 1; --n) {
    bytes += QByteArray(FlagImageBytes, char(((n % 15 + 1) << 4) | (n / 16 % 16)));
  }
  return bytes;
}

int LeftPixel(const QImage& Image)
{
  return Image.pixelIndex(0, 0);
}

}  // namespace

TEST(FlagImagesTest, ImagesByNumberWithFlagOneAsFallback)
{
  TFlagImages flags;
  ASSERT_TRUE(flags.LoadFromBytes(FlagFile(300)));
  EXPECT_EQ(flags.Count(), 300);
  EXPECT_EQ(flags.Image(300).size(), QSize(FlagWidth, FlagHeight));
  EXPECT_EQ(LeftPixel(flags.Image(300)), 300 % 15 + 1);
  EXPECT_EQ(flags.Image(300).pixelIndex(1, 0), 300 / 16 % 16);
  EXPECT_EQ(LeftPixel(flags.Image(1)), 2);
  for (int outside : {0, -5, 301}) {
    EXPECT_EQ(flags.Image(outside), flags.Image(1)) << outside;
  }
}

TEST(FlagImagesTest, RowsAreStoredBottomFirst)
{
  QByteArray bytes = FlagFile(1);
  bytes[FlagHeaderBytes] = char(0x9C);  // the first stored byte: bottom row, two left pixels
  TFlagImages flags;
  ASSERT_TRUE(flags.LoadFromBytes(bytes));
  const QImage image = flags.Image(1);
  EXPECT_EQ(image.pixelIndex(0, FlagHeight - 1), 9);
  EXPECT_EQ(image.pixelIndex(1, FlagHeight - 1), 12);
  EXPECT_EQ(image.pixel(0, FlagHeight - 1), qRgb(255, 0, 0));
}

TEST(FlagImagesTest, ShortOrDamagedFilesAreRejected)
{
  QByteArray wrongCount = FlagFile(3);
  qToLittleEndian<quint32>(4, wrongCount.data());
  const QByteArray cases[] = {QByteArray(),      QByteArray(3, '\1'), FlagFile(3).chopped(1),
                              FlagFile(3) + "x", FlagFile(0),         wrongCount};
  for (const QByteArray& bytes : cases) {
    TFlagImages flags;
    QString error;
    EXPECT_FALSE(flags.LoadFromBytes(bytes, &error)) << bytes.size();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(flags.Count(), 0);
    EXPECT_TRUE(flags.Image(1).isNull());
  }
}

TEST(FlagImagesTest, MissingAndDamagedFilesAreReported)
{
  QTemporaryDir dir;
  TestMessages().Clear();
  TFlagImages flags;
  EXPECT_FALSE(flags.LoadFromFile(dir.filePath("flags.dll")));
  QFile damaged(dir.filePath("damaged.dll"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(FlagFile(5).left(200));
  damaged.close();
  EXPECT_FALSE(flags.LoadFromFile(damaged.fileName()));
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("Error open flags.dll"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
  EXPECT_TRUE(TestMessages().Messages()[1].Text.contains("Can't read flag file!"));
  TestMessages().Clear();
}

// The shipped file has a picture for every ADIF entity code, and different
// entities get different pictures.
TEST(FlagImagesTest, ShippedFileHoldsEveryEntity)
{
  TFlagImages flags;
  ASSERT_TRUE(flags.LoadFromFile(ZELQO_PROGRAM_DIR "/flags.dll"));
  EXPECT_GE(flags.Count(), 500);
  EXPECT_NE(flags.Image(230), flags.Image(291));  // Germany, United States
  EXPECT_NE(flags.Image(230), flags.Image(1));
}
