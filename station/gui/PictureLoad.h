#pragma once
// Pictures of the callbook windows loaded into a bitmap: JPEG, PNG and GIF,
// the decoder chosen by the file extension. Any thread (QImage only).

#include <QIODevice>
#include <QImage>
#include <QString>

// ".JPG", ".PNG" or ".GIF" (any case); false for another extension, a
// missing file or a decoding error, Bitmap then null.
bool LoadPictureToBitmap(const QString& FileName, QImage& Bitmap);
// ".JPG", ".JPEG", ".PNG" or ".GIF"; with SaveFileName, the bytes are first
// saved there as they are (its folder made when missing).
bool LoadStreamPictureToBitmap(QIODevice& Stream, const QString& Extension, QImage& Bitmap,
                               const QString& SaveFileName = QString());
