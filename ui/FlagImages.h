#pragma once
// `TFlagImages`: the country flag pictures of flags.dll (a data file despite
// its name), read whole into memory once and handed out as small images by
// flag number (the ADIF entity code of the country data). Read and drawn on
// the main thread only; never reads outside the loaded bytes.
//
// File layout (little-endian):
//   bytes 0-3   the image count N (unsigned 32-bit), 1 .. MaxFlagCount;
//   then N images of FlagImageBytes bytes, and nothing after them.
//   Image n (1-based) starts at 4 + (N - n) * FlagImageBytes, so the last
//   image of the file is flag 1.
//   One image is FlagWidth x FlagHeight pixels at 4 bits per pixel: rows of
//   9 bytes, the bottom row first; in a byte the high nibble is the left
//   pixel. A pixel value indexes FlagPalette(), 16 colours picked for flags:
//   0 black, 1 maroon, 2 dark green, 3 gold, 4 navy, 5 orange, 6 teal,
//   7 light grey, 8 grey, 9 red, 10 green, 11 yellow, 12 blue, 13 brown,
//   14 sky blue, 15 white (the exact values are in FlagImages.cpp).
// data/make_flags.py writes the shipped file from the flag-icons set.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <vector>

inline constexpr int FlagWidth = 18;
inline constexpr int FlagHeight = 12;
inline constexpr int FlagRowBytes = FlagWidth / 2;
inline constexpr int FlagImageBytes = FlagRowBytes * FlagHeight;  // 108
inline constexpr int FlagHeaderBytes = 4;
inline constexpr quint32 MaxFlagCount = 4096;

const QVector<QRgb>& FlagPalette();

class TFlagImages {
public:
  // Takes the file's bytes; false (and no images) when they are too short,
  // the count is 0 or too large, or the length disagrees with the count.
  // Error gets the reason.
  bool LoadFromBytes(const QByteArray& Bytes, QString* Error = nullptr);
  // Reads FileName; shows "Error open flags.dll" or "Can't read flag file!"
  // (caption "Error!") through MSG when it cannot be read or is damaged.
  bool LoadFromFile(const QString& FileName);
  void Clear();

  int Count() const { return int(FCount); }
  // The picture of FlagNumber; a number below 1 or above Count gives flag 1.
  // A null image when no flags are loaded.
  QImage Image(int FlagNumber) const;

private:
  QByteArray FBytes;
  quint32 FCount = 0;
  // Decoded pictures by flag number - 1, made on first use.
  mutable std::vector<QImage> FCache;
};

// The program's flag pictures, loaded by LoadFlagImages.
TFlagImages& FlagImages();
// Loads ProgramFolder/flags.dll into FlagImages() once; later calls do
// nothing. The result of the first load.
bool LoadFlagImages(const QString& ProgramFolder);
