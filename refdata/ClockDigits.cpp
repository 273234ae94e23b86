/*
 * Composes the clock's picture from rows of time text. LoadClockStrip joins a skin's digit and
 * separator pictures into one strip; ComposeClockDigits cuts the cells out of it, or writes the
 * characters with a font when the strip is empty. ForEachCell lays out the row for both ways, so
 * they differ only in how a cell is painted.
 */
#include "refdata/ClockDigits.h"

#include <QDir>
#include <QFont>
#include <QPainter>

namespace {

// The cells of the text digits: those of the default skin.
constexpr int TextDigitWidth = 24;
constexpr int TextDotsWidth = 10;
constexpr int TextHeight = 40;
const QColor TextColor(0, 255, 64);

constexpr int DigitCount = 10;

QImage ReadPicture(const QString& Folder, const QString& Name)
{
  return QImage(QDir(Folder).filePath(Name + QStringLiteral(".bmp")));
}

// Where each character of a row goes and how wide it is.
template <class TDraw>
void ForEachCell(const QString& Row, int DigitWidth, int DotsWidth, TDraw Draw)
{
  int x = 0;
  for (const QChar ch : Row) {
    // isDigit also accepts digits of other scripts; the limit to ASCII keeps the slot computed
    // from u'0' within the strip.
    const bool digit = ch.isDigit() && ch.unicode() < 128;
    const int width = digit ? DigitWidth : DotsWidth;
    Draw(ch, digit, x, width);
    x += width;
  }
}

QImage ComposeFromStrip(const TClockStrip& Strip, const QStringList& Rows)
{
  const int height = Strip.AllDigits.height();
  // Sized for rows of the form hh:mm:ss, six digits and two separators; anything beyond that width
  // is cut off.
  QImage clock(6 * Strip.DigitWidth + 2 * Strip.DotsWidth, height * Rows.size(), QImage::Format_RGB32);
  clock.fill(Qt::black);
  QPainter painter(&clock);
  for (int row = 0; row < Rows.size(); ++row) {
    ForEachCell(Rows[row], Strip.DigitWidth, Strip.DotsWidth, [&](QChar Ch, bool Digit, int X, int Width) {
      // With digits 24 wide, "7" starts at 168 and the separator, behind all ten digits, at 240.
      const int slot = Digit ? (Ch.unicode() - u'0') * Strip.DigitWidth : DigitCount * Strip.DigitWidth;
      painter.drawImage(QPoint(X, row * height), Strip.AllDigits, QRect(slot, 0, Width, height));
    });
  }
  return clock;
}

QImage ComposeText(const QStringList& Rows)
{
  QImage clock(6 * TextDigitWidth + 2 * TextDotsWidth, TextHeight * Rows.size(), QImage::Format_RGB32);
  clock.fill(Qt::black);
  QPainter painter(&clock);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(TextHeight - 6);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(TextColor);
  for (int row = 0; row < Rows.size(); ++row) {
    ForEachCell(Rows[row], TextDigitWidth, TextDotsWidth, [&](QChar Ch, bool, int X, int Width) {
      painter.drawText(QRect(X, row * TextHeight, Width, TextHeight), Qt::AlignCenter, QString(Ch));
    });
  }
  return clock;
}

}  // namespace

bool LoadClockStrip(const QString& Folder, TClockStrip& Strip)
{
  // Cleared first, so that any failure below leaves an empty strip and the clock falls back to
  // text.
  Strip = TClockStrip();
  const QImage separator = ReadPicture(Folder, QStringLiteral("R"));
  const QImage zero = ReadPicture(Folder, QStringLiteral("0"));
  if (separator.isNull() || zero.isNull()) {
    return false;
  }
  const int digitWidth = zero.width();
  // The "0" picture sets the cell width for all digits and the separator sets the height, so the
  // skin's pictures should match in size.
  QImage strip(DigitCount * digitWidth + separator.width(), separator.height(), separator.format());
  strip.fill(Qt::black);
  QPainter painter(&strip);
  for (int digit = 0; digit < DigitCount; ++digit) {
    const QImage picture = ReadPicture(Folder, QString::number(digit));
    if (picture.isNull()) {
      return false;
    }
    painter.drawImage(digit * digitWidth, 0, picture);
  }
  painter.drawImage(DigitCount * digitWidth, 0, separator);
  // Painting ends before the image is handed over to Strip.
  painter.end();
  Strip.AllDigits = strip;
  Strip.DigitWidth = digitWidth;
  Strip.DotsWidth = separator.width();
  return true;
}

QStringList ClockRows(const QDateTime& Now, bool ShowLocalTime)
{
  const QString format = QStringLiteral("hh:mm:ss");
  // The UTC row comes first; local time, if wanted, makes a second row and so doubles the
  // picture's height.
  QStringList rows = {Now.toUTC().toString(format)};
  if (ShowLocalTime) {
    rows.append(Now.toLocalTime().toString(format));
  }
  return rows;
}

QImage ComposeClockDigits(const TClockStrip& Strip, const QStringList& Rows)
{
  return Strip.AllDigits.isNull() ? ComposeText(Rows) : ComposeFromStrip(Strip, Rows);
}
