#pragma once
// The pictures of the clock window: the skin's strip of digit pictures
// (0.bmp ... 9.bmp, then the separator R.bmp, side by side) and the clock
// picture composed from it, one "hh:mm:ss" row per time shown. A skin folder
// without its pictures gives plain text digits of the same layout instead.
// Main thread (text digits need the application's fonts).

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

struct TClockStrip {
  QImage AllDigits;  // null when the skin could not be read
  int DigitWidth = 0;
  int DotsWidth = 0;
};

// Reads the skin of Folder; false, with an empty strip, when a picture is
// missing or unreadable.
bool LoadClockStrip(const QString& Folder, TClockStrip& Strip);

// The rows the clock shows: UTC, and the local time below it when asked.
QStringList ClockRows(const QDateTime& Now, bool ShowLocalTime);

// 6 digit widths plus 2 separator widths wide, one picture high per row; a
// digit from its slot, any other character as the separator. An empty strip
// draws text digits in cells of the default skin's size.
QImage ComposeClockDigits(const TClockStrip& Strip, const QStringList& Rows);
