/*
 * Turns the packed flag file into small indexed-colour images. A load clears the old state, checks
 * the header and the exact length, and only then keeps the bytes, so the offsets worked out when a
 * picture is asked for stay inside the buffer. Pictures are decoded on first request and kept in a
 * cache that a const call may fill, which ties the class to one thread. One shared instance serves
 * the program and has to be loaded before it yields pictures.
 */
#include "ui/FlagImages.h"

#include "Utils/MessageBox.h"

#include <QFile>
#include <QtEndian>

const QVector<QRgb>& FlagPalette()
{
  // Colours for flags rather than the standard 16 colours: those lack orange
  // and the usual flag reds, blues and greens. data/make_flags.py holds the
  // same list; the shipped file's pixels index it.
  static const QVector<QRgb> palette = {
      qRgb(0, 0, 0),        // 0 black
      qRgb(120, 20, 40),    // 1 maroon
      qRgb(0, 100, 50),     // 2 dark green
      qRgb(250, 200, 0),    // 3 gold
      qRgb(0, 40, 110),     // 4 navy
      qRgb(255, 130, 0),    // 5 orange
      qRgb(0, 130, 170),    // 6 teal
      qRgb(200, 200, 200),  // 7 light grey
      qRgb(120, 120, 120),  // 8 grey
      qRgb(210, 20, 40),    // 9 red
      qRgb(0, 150, 60),     // 10 green
      qRgb(255, 235, 60),   // 11 yellow
      qRgb(0, 80, 180),     // 12 blue
      qRgb(140, 80, 30),    // 13 brown
      qRgb(100, 170, 225),  // 14 sky blue
      qRgb(255, 255, 255),  // 15 white
  };
  return palette;
}

bool TFlagImages::LoadFromBytes(const QByteArray& Bytes, QString* Error)
{
  Clear();
  auto fail = [Error](const char* Reason) {
    if (Error) {
      *Error = QString::fromLatin1(Reason);
    }
    return false;
  };
  // Has to come before the count is read, which takes four bytes from the buffer.
  if (Bytes.size() < FlagHeaderBytes) {
    return fail("the file is shorter than its header");
  }
  const quint32 count = qFromLittleEndian<quint32>(Bytes.constData());
  if (count == 0 || count > MaxFlagCount) {
    return fail("the image count is out of range");
  }
  // Exact equality, so trailing bytes are refused too: two flags need 4 + 2 * 108 = 220 bytes.
  if (qint64(Bytes.size()) != FlagHeaderBytes + qint64(count) * FlagImageBytes) {
    return fail("the file length does not match the image count");
  }
  FBytes = Bytes;
  FCount = count;
  // A null image marks a flag not decoded yet; the vector has to keep one slot per flag because
  // Image indexes it unchecked.
  FCache.assign(count, QImage());
  return true;
}

bool TFlagImages::LoadFromFile(const QString& FileName)
{
  Clear();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    MSG(QStringLiteral("Error open flags.dll"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  QString reason;
  if (!LoadFromBytes(file.readAll(), &reason)) {
    MSG(QStringLiteral("Can't read flag file!") + QLatin1Char(' ') + reason, QStringLiteral("Error!"),
        mbOK | mbIconError);
    return false;
  }
  return true;
}

void TFlagImages::Clear()
{
  FBytes.clear();
  FCount = 0;
  FCache.clear();
}

QImage TFlagImages::Image(int FlagNumber) const
{
  if (FCount == 0) {
    return {};
  }
  if (FlagNumber < 1 || quint32(FlagNumber) > FCount) {
    FlagNumber = 1;
  }
  QImage& cached = FCache[size_t(FlagNumber - 1)];
  if (!cached.isNull()) {
    return cached;
  }
  // With three flags, flag 3 starts at byte 4 and flag 1 at 4 + 2 * 108 = 220. The subtraction is
  // unsigned and cannot wrap, since the number was brought into 1 to FCount above.
  const auto* image = reinterpret_cast<const uchar*>(FBytes.constData()) + FlagHeaderBytes +
                      (FCount - quint32(FlagNumber)) * FlagImageBytes;
  QImage result(FlagWidth, FlagHeight, QImage::Format_Indexed8);
  result.setColorTable(FlagPalette());
  for (int row = 0; row < FlagHeight; ++row) {
    // Rows are stored bottom first.
    uchar* line = result.scanLine(FlagHeight - 1 - row);
    const uchar* source = image + row * FlagRowBytes;
    for (int i = 0; i < FlagRowBytes; ++i) {
      // One byte fills two pixels: 0x9F gives 9 on the left and 15 on the right.
      line[2 * i] = source[i] >> 4;
      line[2 * i + 1] = source[i] & 0x0F;
    }
  }
  cached = result;
  return cached;
}

TFlagImages& FlagImages()
{
  static TFlagImages images;
  return images;
}

bool LoadFlagImages(const QString& ProgramFolder)
{
  // The static initialiser runs on the first call only, so a failed load is not retried and a
  // different folder passed later has no effect.
  static const bool loaded = FlagImages().LoadFromFile(ProgramFolder + QStringLiteral("/flags.dll"));
  return loaded;
}
