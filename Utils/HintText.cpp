#include "Utils/HintText.h"

#include <QStringList>

#include <cmath>

QRect PlaceHintRect(const QSize& Size, const QPoint& Point, int Placement, const QPoint& ScreenTopLeft)
{
  // Edges as the platform counts them: right and bottom lie outside.
  const int w = Size.width();
  const int h = Size.height();
  const int x = Point.x();
  const int y = Point.y();
  switch (Placement) {
    case 0:
      return QRect(x - 5 - w, y - 5 - h, w, h);
    case 1:
      return QRect(x + 5, y - 5 - h, w, h);
    case 2:
      return QRect(x - 5 - w, y + 5, w, h);
    case 3:
      return QRect(x + 5, y + 5, w, h);
    default:
      return QRect(ScreenTopLeft, Size);
  }
}

double LongPathHeading(double ShortPathHeading)
{
  double heading = ShortPathHeading + 180;
  if (heading > 360) {
    heading -= 360;
  }
  return heading;
}

namespace {

// Halves to the even neighbour, as the default rounding mode does.
QString Rounded(double Value)
{
  return QString::number(static_cast<qint64>(std::nearbyint(Value)));
}

void AddWhenSet(QStringList& Lines, const QString& Prefix, const QString& Value)
{
  if (!Value.isEmpty()) {
    Lines << Prefix + Value;
  }
}

}  // namespace

QString DXInfoHintText(const TDXInfoHintValues& V)
{
  if (V.MainPref.isEmpty()) {
    return QStringLiteral("Country not found!");
  }
  QStringList lines;
  lines << V.MainPref + QStringLiteral(": ") + V.Country;
  lines << QStringLiteral("P150C: ") + V.P150C;
  lines << V.Continent + QStringLiteral(": ") + Rounded(V.ShortPathHeading) + QStringLiteral("°/") +
               Rounded(LongPathHeading(V.ShortPathHeading)) + QStringLiteral("°/") + Rounded(V.DistanceKm) +
               QStringLiteral(" km.");
  lines << QStringLiteral("WAZ: ") + QString::number(V.WAZ) + QStringLiteral("/ITU: ") + QString::number(V.ITU);
  if (V.LoTWUser) {
    lines << QStringLiteral("LoTW user");
  }
  if (V.EQSLUser) {
    lines << QStringLiteral("eQSL user");
  }
  if (V.HamlogUser) {
    lines << QStringLiteral("Hamlog user");
  }
  AddWhenSet(lines, QStringLiteral("Info: "), V.Info);
  AddWhenSet(lines, QStringLiteral("Freq: "), V.Freq);
  AddWhenSet(lines, QString(), V.IOTA);
  AddWhenSet(lines, QStringLiteral("Clubs: "), V.Clubs);
  AddWhenSet(lines, QStringLiteral("Spotter: "), V.Spotter);
  AddWhenSet(lines, QString(), V.SpotTime);
  return lines.join(QStringLiteral("\r\n"));
}
