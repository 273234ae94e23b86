#include "refdata/WorldMap.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "controls/Rounding.h"
#include "refdata/Locator.h"
#include "refdata/SunRiseSet.h"

#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cRecordSize = 6;
constexpr int cFirstLength = 1000;

TPolygonsArray GWorldPolygons;
QString GWorldMapFolder;

// Appends one record's point, growing the polygon by doubling.
void AppendPoint(TPolygonPoints& Polygon, int& Count, QPoint Point)
{
  if (Count >= Polygon.size()) {
    Polygon.resize(Polygon.size() * 2);
  }
  Polygon[Count++] = Point;
}

}  // namespace

bool ReadWorldMapFile(const QString& FileName, TPolygonsArray& Polygons)
{
  Polygons.clear();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray data = file.readAll();
  const qsizetype records = data.size() / cRecordSize;
  if (records == 0) {
    return true;
  }
  Polygons.reserve(cFirstLength);
  Polygons.emplace_back(cFirstLength);
  int count = 0;
  quint16 number = 1;
  for (qsizetype i = 0; i < records; ++i) {
    const uchar* record = reinterpret_cast<const uchar*>(data.constData()) + i * cRecordSize;
    const quint16 recordNumber = qFromLittleEndian<quint16>(record);
    if (recordNumber != number) {
      Polygons.back().resize(count);
      Polygons.emplace_back(cFirstLength);
      count = 0;
      number = recordNumber;
    }
    const qint16 lat = qFromLittleEndian<qint16>(record + 2);
    const qint16 lon = qFromLittleEndian<qint16>(record + 4);
    AppendPoint(Polygons.back(), count, QPoint(lon, lat));
  }
  // The file's last group is not kept: only groups a change of number closed.
  Polygons.pop_back();
  return true;
}

void SetWorldMapFolder(const QString& Folder)
{
  GWorldMapFolder = Folder;
}

QString WorldMapFolder()
{
  return GWorldMapFolder.isEmpty() ? ProgramFolderPath() : GWorldMapFolder;
}

bool LoadWorldMap()
{
  if (GWorldPolygons.empty() && !ReadWorldMapFile(WorldMapFolder() + QStringLiteral("/World.dat"), GWorldPolygons)) {
    MSG(QStringLiteral("World.dat file not found!"), QStringLiteral("Error!"));
    return false;
  }
  return !GWorldPolygons.empty();
}

void FreeWorldMap()
{
  TPolygonsArray().swap(GWorldPolygons);
}

const TPolygonsArray& WorldPolygons()
{
  return GWorldPolygons;
}

bool PointInPolygon(const TPolygonPoints& Points, int High, QPoint P)
{
  if (High < 0 || High >= Points.size()) {
    return false;
  }
  int left = 0;
  int right = 0;
  const auto countEdge = [&](QPoint A, QPoint B) {
    const bool spans = (A.y() <= P.y() && P.y() < B.y()) || (B.y() <= P.y() && P.y() < A.y());
    if (!spans) {
      return;
    }
    const double x = A.x() + double(B.x() - A.x()) * (P.y() - A.y()) / double(B.y() - A.y());
    if (x < P.x()) {
      ++left;
    } else if (x > P.x()) {
      ++right;
    }
  };
  for (int i = 0; i < High; ++i) {
    countEdge(Points[i], Points[i + 1]);
  }
  if (Points[High] != Points[0]) {
    countEdge(Points[High], Points[0]);
  }
  return (left % 2) == 1 && (right % 2) == 1;
}

void DrawStarGlyph(QPainter& Canvas, QPoint Centre, QPoint Corner, bool WithCircle, quint8 Rays, quint8 InnerPercent)
{
  if (Rays <= 1) {
    return;
  }
  const int outer = std::max(std::abs(Corner.x() - Centre.x()), std::abs(Corner.y() - Centre.y()));
  const int inner = RoundEven(outer / 100.0 * InnerPercent);
  const int vertices = InnerPercent == 100 ? Rays : 2 * Rays;
  const double start = std::atan2(double(Centre.y() - Corner.y()), double(Corner.x() - Centre.x())) * cRadToDeg;
  QPolygon star(vertices);
  for (int k = 0; k < vertices; ++k) {
    const double angle = (start + k * 360.0 / vertices) * cDegToRad;
    const int radius = (k % 2 == 0) ? outer : inner;
    star[k] = QPoint(Centre.x() + int(std::cos(angle) * radius), Centre.y() + int(std::sin(angle) * radius));
  }
  Canvas.drawPolygon(star);
  if (WithCircle) {
    const QBrush brush = Canvas.brush();
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawEllipse(Centre, outer, outer);
    Canvas.setBrush(brush);
  }
}

void DrawSunGlyph(QPainter& Canvas, QPoint Point)
{
  Canvas.setPen(Qt::yellow);
  Canvas.setBrush(Qt::yellow);
  DrawStarGlyph(Canvas, Point, Point + QPoint(8, 8), false, 8, 50);
}

QRect DrawMapLabelBox(QPainter& Canvas, int X, int Y, const QString& Line2, const QString& Line1)
{
  if (Line1.isEmpty() && Line2.isEmpty()) {
    return QRect();
  }
  QFont font = Canvas.font();
  font.setBold(true);
  Canvas.setFont(font);
  const QFontMetrics metrics(font);
  const int lineHeight = metrics.height();
  const int width = std::max(metrics.horizontalAdvance(Line1), metrics.horizontalAdvance(Line2));
  const int height = (Line1.isEmpty() || Line2.isEmpty()) ? lineHeight : 2 * lineHeight;
  const int pictureWidth = Canvas.device()->width();
  const int pictureHeight = Canvas.device()->height();
  const int left = (X + 3 + width > pictureWidth - 3) ? pictureWidth - 3 - width : X + 3;
  const int top = (Y + 3 + height > pictureHeight - 3) ? pictureHeight - 3 - height : Y + 3;
  const QRect box(left, top, width, height);
  Canvas.fillRect(box, QColor(255, 251, 240));
  Canvas.setPen(Qt::red);
  int row = top;
  for (const QString& line : {Line1, Line2}) {
    if (!line.isEmpty()) {
      Canvas.drawText(QRect(left, row, width, lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
      row += lineHeight;
    }
  }
  return box;
}

double LongPathAzimuth(double Azimuth)
{
  const double longPath = Azimuth + 180;
  return longPath > 360 ? longPath - 360 : longPath;
}

QString MapPointHintText(double Azimuth, double Distance, double Lon, double Lat)
{
  QString locator;
  LatLonToLocator(6, locator, Lat, Lon);
  const QString crlf = QStringLiteral("\r\n");
  return QString::number(RoundEven(Azimuth)) + QStringLiteral("°/") +
         QString::number(RoundEven(LongPathAzimuth(Azimuth))) + QStringLiteral("°/") +
         QString::number(RoundEven(Distance)) + QStringLiteral(" km.") + crlf +
         QString::number(RoundEven(std::abs(Lat))) + (Lat >= 0 ? QStringLiteral("° N.") : QStringLiteral("° S.")) +
         QStringLiteral("  ") + QString::number(RoundEven(std::abs(Lon))) +
         (Lon >= 0 ? QStringLiteral("° E.") : QStringLiteral("° W.")) + crlf + locator;
}

QString MapPositionHint(double FromLat, double FromLon, double Lat, double Lon)
{
  TSunRiseSetResult sun;
  CalcSunRiseSet(RoundEven(Lat), RoundEven(Lon), int(GetUTCOffset() * 24), sun, QDate::currentDate());
  QString sunLine;
  if (sun.State == srsBoth) {
    const QLocale locale;
    sunLine = QStringLiteral("Sunrise: ") + locale.toString(sun.Sunrise, QLocale::ShortFormat) +
              QStringLiteral(" Sunset: ") + locale.toString(sun.Sunset, QLocale::ShortFormat);
  } else if (sun.State == srsDownAllDay || sun.State == srsSetOnly) {
    sunLine = QStringLiteral("Sun down all day");
  } else {
    sunLine = QStringLiteral("Sun up all day");
  }
  return MapPointHintText(GetAzimuth(FromLat, FromLon, Lat, Lon), GetDistance(FromLat, FromLon, Lat, Lon), Lon, Lat) +
         QStringLiteral("\r\n") + sunLine;
}

void SetMapCanvasStyle(QPainter& Canvas, int PenWidth, TColor PenColor, TColor BrushColor, Qt::BrushStyle BrushStyle,
                       Qt::PenStyle PenStyle)
{
  Canvas.setPen(QPen(ColorToQColor(PenColor), PenWidth, PenStyle));
  Canvas.setBrush(BrushStyle == Qt::NoBrush ? QBrush() : QBrush(ColorToQColor(BrushColor), BrushStyle));
}
