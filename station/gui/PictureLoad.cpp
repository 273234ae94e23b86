#include "station/gui/PictureLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The decoder of an upper-cased extension, or null.
const char* DecoderFor(const QString& Extension, bool AllowJpeg)
{
  const QString ext = Extension.toUpper();
  if (ext == QLatin1String(".JPG") || (AllowJpeg && ext == QLatin1String(".JPEG"))) {
    return "JPEG";
  }
  if (ext == QLatin1String(".PNG")) {
    return "PNG";
  }
  return ext == QLatin1String(".GIF") ? "GIF" : nullptr;
}

bool Decode(const QByteArray& Bytes, const char* Decoder, QImage& Bitmap)
{
  Bitmap = QImage::fromData(Bytes, Decoder);
  return !Bitmap.isNull();
}

}  // namespace

bool LoadPictureToBitmap(const QString& FileName, QImage& Bitmap)
{
  Bitmap = QImage();
  const QFileInfo info(FileName);
  const char* decoder = DecoderFor(QLatin1Char('.') + info.suffix(), false);
  QFile file(FileName);
  if (decoder == nullptr || !file.open(QIODevice::ReadOnly)) {
    return false;
  }
  return Decode(file.readAll(), decoder, Bitmap);
}

bool LoadStreamPictureToBitmap(QIODevice& Stream, const QString& Extension, QImage& Bitmap, const QString& SaveFileName)
{
  const char* decoder = DecoderFor(Extension, true);
  if (decoder == nullptr) {
    return false;
  }
  const QByteArray bytes = Stream.readAll();
  if (!SaveFileName.isEmpty() && QDir().mkpath(QFileInfo(SaveFileName).absolutePath())) {
    QFile file(SaveFileName);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(bytes);
    }
  }
  return Decode(bytes, decoder, Bitmap);
}
