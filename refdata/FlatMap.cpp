#include "refdata/FlatMap.h"

#include "Utils/GlobalVariable.h"
#include "controls/Rounding.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cFullWidth = 21600;  // arc-minutes round the world
constexpr quint32 cKoefLimit = 99420;

int ToMinutes(double Degrees)
{
  return RoundEven(Degrees * 60);
}

}  // namespace

QPoint TFlatMapPicture::ProjectMinutes(int LatMinutes, int LonMinutes) const
{
  const qint64 x = (qint64(LonMinutes + 10800) * FKoefMap) >> FShift;
  const qint64 y = (qint64(5400 - LatMinutes) * FKoefMap) >> FShift;
  return {int(std::clamp<qint64>(x, 0, WorldBitMap.width())), int(std::clamp<qint64>(y, 0, WorldBitMap.height()))};
}

bool TFlatMapPicture::Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const
{
  const QPoint point = ProjectMinutes(ToMinutes(Lat), ToMinutes(Lon));
  Xout = point.x();
  Yout = point.y();
  return true;
}

bool TFlatMapPicture::Rebuild(QSize PanelSize, const QDateTime& UtcNow)
{
  int width = RoundEven(PanelSize.width() * FZoom);
  if (width > cFullWidth || PanelSize.width() > cFullWidth) {
    FZoom = 1;
    width = cFullWidth;
  }
  const int height = RoundEven(width / 2.0);
  if (width < 50 || height < 50) {
    return false;
  }
  MinutsPerPixel = std::max(1, RoundEven(double(cFullWidth) / width));
  for (int n = 20; n >= 1; --n) {
    FKoefMap = quint32(RoundEven(std::ldexp(1.0, n) * width / cFullWidth));
    FShift = n;
    if (FKoefMap < cKoefLimit) {
      break;
    }
  }
  WorldBitMap = NewPicture(QSize(width, height), MapColors.Water);
  {
    QPainter canvas(&WorldBitMap);
    DrawLand(canvas);
    DrawGrid(canvas);
  }
  if (Options.DrawShadow) {
    DrawSunAndNight(UtcNow);
  }
  NormaliseShifts(PanelSize.height());
  return true;
}

void TFlatMapPicture::DrawLand(QPainter& Canvas)
{
  const int width = WorldBitMap.width();
  const int height = WorldBitMap.height();
  SetMapCanvasStyle(Canvas, 1, MapColors.Border, MapColors.Land, Qt::SolidPattern, Qt::SolidLine);
  TPolygonPoints projected;
  for (const TPolygonPoints& polygon : WorldPolygons()) {
    projected.clear();
    for (const QPoint& point : DecimatedPolygon(polygon, MinutsPerPixel)) {
      const QPoint pixel = ProjectMinutes(point.y(), point.x());
      // A jump of a third of the width crosses the date line: the polygon
      // goes round by the bottom edge.
      if (!projected.isEmpty() && std::abs(pixel.x() - projected.last().x()) >= width / 3) {
        projected << QPoint(0, pixel.y()) << QPoint(0, height) << QPoint(width, height) << QPoint(width, pixel.y());
      }
      projected.append(pixel);
    }
    if (projected.size() - 1 >= 3) {
      projected.removeLast();
      Canvas.drawPolygon(projected);
    }
  }
}

void TFlatMapPicture::DrawGrid(QPainter& Canvas)
{
  const int width = WorldBitMap.width();
  const int height = WorldBitMap.height();
  Canvas.setPen(ColorToQColor(MapColors.Graticules));
  for (const int lat : {-45, 0, 45}) {
    const int y = ProjectMinutes(lat * 60, 0).y();
    Canvas.drawLine(0, y, width, y);
  }
  Canvas.drawLine(0, 0, 0, height);
  for (int lon = -135; lon <= 135; lon += 45) {
    const int x = ProjectMinutes(0, lon * 60).x();
    Canvas.drawLine(x, 0, x, height);
  }
}

// The ring crossing a side edge is routed round the nearer pole edge.
void TFlatMapPicture::AppendAcrossEdge(TPolygonPoints& Ring, QPoint Point) const
{
  const int width = WorldBitMap.width();
  const int height = WorldBitMap.height();
  const QPoint last = Ring.last();
  const int x = Point.x();
  const int y = Point.y();
  if (std::abs(last.x() - x) >= RoundEven(width / 2.0)) {
    const bool south = y > RoundEven(height / 2.0);
    const int edge = south ? height : 0;
    if (x < last.x()) {
      Ring << QPoint(width, y) << QPoint(width, edge) << QPoint(0, edge) << QPoint(0, y);
    } else {
      Ring << QPoint(0, y) << QPoint(0, edge) << QPoint(width, edge) << QPoint(width, y);
    }
  }
  Ring.append(Point);
}

void TFlatMapPicture::FillNight(double DistanceKm, QImage& Mask) const
{
  TPolygonPoints ring;
  for (const TCoordinate& point : NightRing({Sun_Lat, Sun_Lon}, DistanceKm, 1)) {
    QPoint pixel;
    Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry());
    if (ring.isEmpty()) {
      ring.append(pixel);
    } else if (pixel != ring.last()) {
      AppendAcrossEdge(ring, pixel);
    }
  }
  if (ring.isEmpty()) {
    return;
  }
  AppendAcrossEdge(ring, ring.first());
  const bool inside = PointInPolygon(ring, int(ring.size()) - 1, QPoint(X_Sun, Y_Sun));
  FillNightMask(Mask, ring, !inside);
}

std::vector<QPolygon> TFlatMapPicture::TracePath(const TCoordinate& From, const TPathShape& Shape) const
{
  std::vector<QPolygon> lines{QPolygon{Shape.Ends.From}};
  for (const TCoordinate& point : PathPoints(From, Shape.Azimuth, Shape.Distance)) {
    QPoint pixel;
    Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry());
    // Crossing the date line: the part so far ends at the edge.
    if (std::abs(pixel.x() - lines.back().last().x()) >= WorldBitMap.width() / 3) {
      lines.emplace_back();
    }
    lines.back().append(pixel);
  }
  lines.back().append(Shape.Ends.To);
  return lines;
}

void TFlatMapPicture::DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call,
                                    bool ShowLabel) const
{
  // A path across the date line is drawn in red.
  if (Shape.Lines.size() > 1) {
    QPen pen = Canvas.pen();
    pen.setColor(Qt::red);
    Canvas.setPen(pen);
  }
  for (const QPolygon& line : Shape.Lines) {
    Canvas.drawPolyline(line);
  }
  DrawFarPoint(Canvas, Shape.Ends.To, Call, Shape.Azimuth, ShowLabel);
}

std::vector<double> TFlatMapPicture::ProjectionState() const
{
  return {double(FKoefMap), double(FShift)};
}

void TFlatMapPicture::NormaliseShifts(int PanelHeight)
{
  const int width = WorldBitMap.width();
  if (width > 0) {
    while (LeftSdvig > width) {
      LeftSdvig -= width;
    }
    while (LeftSdvig < -width) {
      LeftSdvig += width;
    }
  }
  const int height = WorldBitMap.height();
  TopSdvig = std::clamp(TopSdvig, PanelHeight / 2 - height, PanelHeight / 2);
}

void TFlatMapPicture::PasteToCanvas(QPainter& Canvas, const QImage& Picture, QSize PanelSize) const
{
  const int pictureWidth = Picture.width();
  const int pictureHeight = Picture.height();
  const int panelWidth = PanelSize.width();
  const int panelHeight = PanelSize.height();
  const int top = TopSdvig;
  const int left = LeftSdvig;
  // Rows: the picture's rows from sourceRow go to the panel's from targetRow.
  int sourceRow = 0;
  int targetRow = 0;
  int rows = std::min(pictureHeight, panelHeight);
  if (top >= 1) {
    targetRow = top;
    rows = std::min(pictureHeight, panelHeight - top);
  } else if (top < 0) {
    sourceRow = -top;
    rows = std::min(pictureHeight + top, panelHeight);
  }
  const auto copyColumns = [&](int SourceColumn, int TargetColumn, int Columns) {
    if (Columns > 0 && rows > 0) {
      Canvas.drawImage(QPoint(TargetColumn, targetRow), Picture, QRect(SourceColumn, sourceRow, Columns, rows));
    }
  };
  // Columns wrap round sideways.
  if (left < 0) {
    copyColumns(pictureWidth + left, 0, -left);
    copyColumns(0, -left, panelWidth + left);
  } else if (pictureWidth < panelWidth + left) {
    copyColumns(left, 0, pictureWidth - left);
    copyColumns(0, pictureWidth - left, panelWidth + left - pictureWidth);
  } else {
    copyColumns(left, 0, panelWidth);
  }
  const QColor outmap = ColorToQColor(MapColors.OutmapColor);
  if (top > 0) {
    Canvas.fillRect(0, 0, panelWidth, top, outmap);
  }
  if (pictureHeight + top < panelHeight) {
    Canvas.fillRect(0, pictureHeight + top, panelWidth, panelHeight - pictureHeight - top, outmap);
  }
}

bool TFlatMapPicture::PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const
{
  Q_UNUSED(PanelSize);
  if (FKoefMap == 0) {
    return false;
  }
  const double scale = std::ldexp(1.0, FShift) / FKoefMap;
  Lon = ((Point.x() + LeftSdvig) * scale - 10800) / 60;
  while (Lon > 180) {
    Lon -= 360;
  }
  while (Lon < -180) {
    Lon += 360;
  }
  Lat = std::clamp((5400 - (Point.y() - TopSdvig) * scale) / 60, -90.0, 90.0);
  return true;
}
