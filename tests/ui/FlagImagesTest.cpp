// The flag picture file: layout, number fallback, rejection of damaged
// files, and the shipped file.

#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"
#include "ui/FlagImages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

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
  EXPECT_EQ(image.pixel(0, FlagHeight - 1), FlagPalette()[9]);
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

// The palette the generator quantises to is the one the reader draws with.
TEST(FlagImagesTest, GeneratorUsesThePaletteOfTheReader)
{
  QFile script(ZELQO_SOURCE_DIR "/data/make_flags.py");
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(script.readAll());
  const qsizetype start = text.indexOf("PALETTE = [");
  ASSERT_GE(start, 0);
  const QString list = text.mid(start, text.indexOf(u']', start) - start);
  static const QRegularExpression entry(QStringLiteral(R"(\((\d+), (\d+), (\d+)\))"));
  QVector<QRgb> colours;
  for (auto match = entry.globalMatch(list); match.hasNext();) {
    const auto found = match.next();
    colours.append(qRgb(found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt()));
  }
  EXPECT_EQ(colours, FlagPalette());
}

namespace {

enum TColourName { cnBlack, cnWhite, cnRed, cnYellow, cnBlue, cnOther };

TColourName ColourName(QRgb Colour)
{
  const int r = qRed(Colour);
  const int g = qGreen(Colour);
  const int b = qBlue(Colour);
  if (r < 60 && g < 60 && b < 60) {
    return cnBlack;
  }
  if (r > 200 && g > 200 && b > 200) {
    return cnWhite;
  }
  if (r > 150 && g < 80 && b < 80) {
    return cnRed;
  }
  if (r > 200 && g > 150 && b < 100) {
    return cnYellow;
  }
  if (b > 100 && r < 60) {
    return cnBlue;
  }
  return cnOther;
}

// The colour name most pixels of rows First..Last have.
TColourName DominantColour(const QImage& Image, int First, int Last)
{
  std::map<TColourName, int> counts;
  for (int y = First; y <= Last; ++y) {
    for (int x = 0; x < Image.width(); ++x) {
      ++counts[ColourName(Image.pixel(x, y))];
    }
  }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& A, const auto& B) { return A.second < B.second; })
      ->first;
}

}  // namespace

// The shipped file has a picture for every ADIF entity code, and the pictures
// show the real flags.
TEST(FlagImagesTest, ShippedFileHoldsRealFlags)
{
  TFlagImages flags;
  ASSERT_TRUE(flags.LoadFromFile(TestProgramFolder() + QStringLiteral("/flags.dll")));
  EXPECT_GE(flags.Count(), 522);
  const QImage germany = flags.Image(230);
  const QImage usa = flags.Image(291);
  EXPECT_NE(germany, usa);
  EXPECT_NE(germany, flags.Image(1));
  // Germany: black, red and gold bands from the top.
  EXPECT_EQ(DominantColour(germany, 0, 3), cnBlack);
  EXPECT_EQ(DominantColour(germany, 4, 7), cnRed);
  EXPECT_EQ(DominantColour(germany, 8, 11), cnYellow);
  // United States: a blue canton top left, red and white stripes below it.
  EXPECT_EQ(ColourName(usa.pixel(1, 1)), cnBlue);
  std::set<TColourName> stripes;
  for (int y = FlagHeight / 2 + 1; y < FlagHeight; ++y) {
    stripes.insert(ColourName(usa.pixel(FlagWidth / 2, y)));
  }
  EXPECT_EQ(stripes, (std::set<TColourName>{cnRed, cnWhite}));
  // Alaska and Hawaii fly the flag of the United States; England and
  // Scotland their own.
  EXPECT_EQ(flags.Image(6), usa);
  EXPECT_EQ(flags.Image(110), usa);
  EXPECT_NE(flags.Image(223), flags.Image(279));
}
