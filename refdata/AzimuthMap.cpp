/*
 * Draws the world as a disc round a centre point and converts between places, picture pixels and
 * panel pixels. Rebuild has to run first: it sets the disc's centre and radius, the thinning of
 * the outlines and the pole's pixel, which the land, scale, graticule and night steps then read.
 * Project turns a place into a pixel and an azimuth; ProjectedRing sends whole outlines through it
 * and through AppendWithinRim, which keeps them off the rim. TracePath prepares a path for
 * DrawPathShape, and an empty trace stands for a straight line from the centre.
 */
#include "refdata/AzimuthMap.h"

#include "Utils/DrawingHelpers.h"
#include "Utils/GlobalVariable.h"
#include "controls/Rounding.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Half the earth's circumference in km: the distance of the rim.
constexpr double cRimKm = 19998;

QFont ScaleFont()
{
  // Rebuild measures this font to reserve the label margin and DrawAzimuthScale writes with it, so
  // both have to use the same one.
  QFont font(QStringLiteral("Arial"), 8);
  font.setBold(true);
  return font;
}

// Whole degrees clockwise from the top of the point's direction at Radius,
// 0..359.
int ScreenAngle(QPoint Point, int CX, int CY, double Radius)
{
  const int angle = RoundEven(std::acos(std::clamp((CY - Point.y()) / Radius, -1.0, 1.0)) * cRadToDeg);
  // Just left of the vertical the angle can round to 0 and give 360. The modulo turns that into 0,
  // because AppendPathArc steps through 0..359 and would never meet 360.
  return (Point.x() < CX ? 360 - angle : angle) % 360;
}

}  // namespace

QPoint TAzimuthPicture::Project(double Lat, double Lon, double& Azimuth) const
{
  const double distance = GetDistance(Center_Lat, Center_Lon, Lat, Lon);
  Azimuth = GetAzimuth(Center_Lat, Center_Lon, Lat, Lon);
  const double r = distance / cRimKm * R;
  // Azimuths run clockwise from north, while cosine and sine count anticlockwise from the right:
  // azimuth 90 becomes angle 0, a point right of the centre. The sine is subtracted because pixel
  // rows count downwards.
  const double angle = (90 - Azimuth) * cDegToRad;
  return {CX + int(std::cos(angle) * r), CY - int(std::sin(angle) * r)};
}

bool TAzimuthPicture::Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const
{
  double azimuth = 0;
  const QPoint point = Project(Lat, Lon, azimuth);
  Xout = point.x();
  Yout = point.y();
  return true;
}

bool TAzimuthPicture::PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const
{
  const QPoint p = Point - PictureOffset(PanelSize);
  const double h = std::hypot(p.x() - CX, p.y() - CY);
  // R is 0 until a picture was built; the test also keeps the division by R below valid.
  if (R <= 0 || h > R) {
    return false;
  }
  double azimuth = 0;
  // At the centre itself there is no direction and h may be 0, so the azimuth stays 0 instead of
  // dividing by h.
  if (h >= 0.5) {
    azimuth = std::acos(std::clamp((CY - p.y()) / h, -1.0, 1.0)) * cRadToDeg;
    if (p.x() < CX) {
      azimuth = 360 - azimuth;
    }
  }
  // Distance grows evenly with the radius: a point half-way to the rim has h / R = 0.5 and lies
  // 9999 km away.
  GetDestinationPoint(Lat, Lon, Center_Lat, Center_Lon, 360 - azimuth, h / R * cRimKm);
  return true;
}

int TAzimuthPicture::ScaleStep(QSize PictureSize)
{
  // The shorter side decides, as it limits the disc: below 100 pixels there are 4 spokes, from 400
  // pixels on 36.
  const int side = std::min(PictureSize.width(), PictureSize.height());
  if (side < 100) {
    return 90;
  }
  if (side < 150) {
    return 45;
  }
  if (side < 250) {
    return 30;
  }
  return side < 400 ? 15 : 10;
}

bool TAzimuthPicture::Rebuild(QSize PanelSize, const QDateTime& UtcNow)
{
  if (!NewDiscPicture(PanelSize, CX, CY, R)) {
    return false;
  }
  if (Options.DrawAzimuth) {
    // The disc shrinks before anything is projected, since the pole and all drawing below depend
    // on R.
    R -= QFontMetrics(ScaleFont()).height() + 2;
  }
  // The 21600 minutes of a full circle are spread over the diameter: R = 300 gives 36 minutes a
  // pixel. The inner max prevents a division by zero, the outer one a step of 0.
  MinutsPerPixel = std::max(1, RoundEven(21600.0 / (2 * std::max(R, 1))));
  int poleX = 0;
  int poleY = 0;
  Internal_LatLonToXY(90, 0, poleX, poleY);
  // With the centre at the south pole the north pole is the antipode, where the azimuth has no
  // clear value, so the top of the rim is taken.
  PolePoint = Center_Lat <= -89 ? QPoint(CX, CY - R) : QPoint(poleX, poleY);
  {
    // The block ends this painter before the night step, as an image takes only one active painter
    // at a time.
    QPainter canvas(&WorldBitMap);
    SetMapCanvasStyle(canvas, 1, MapColors.Water, MapColors.Water, Qt::SolidPattern, Qt::SolidLine);
    canvas.drawEllipse(QPoint(CX, CY), R, R);
    DrawLand(canvas);
    if (Options.DrawAzimuth) {
      DrawAzimuthScale(canvas);
    } else {
      DrawGraticule(canvas);
    }
  }
  if (Options.DrawShadow) {
    DrawSunAndNight(UtcNow);
  }
  return true;
}

void TAzimuthPicture::AppendWithinRim(TRimList& List, QPoint Point, int Azimuth) const
{
  TPolygonPoints& points = List.Points;
  // A repeated pixel is dropped, and PreviousAzimuth stays that of the point already kept.
  if (!points.isEmpty() && points.last() == Point) {
    return;
  }
  const int inner = R - 5;
  const double a = Azimuth * cDegToRad;
  if (RoundEven(std::hypot(Point.x() - CX, Point.y() - CY)) > inner) {
    Point = QPoint(RoundEven(std::sin(a) * inner + CX), RoundEven(CY - inner * std::cos(a)));
  }
  if (!points.isEmpty()) {
    const int d = Azimuth - List.PreviousAzimuth;
    const int l = std::abs(d);
    if (l > 3 && l < 357) {
      // Picks the short way round. From 350 to 10, d is -340 and l is 340, so the steps go
      // upwards: 351 to 359, then 0 to 9.
      const bool upwards = (d > 0 && l <= 180) || (d < 0 && l > 180);
      const QPoint last = points.last();
      // The arc keeps the distance of the last point, so it leaves from where the outline stands.
      const int radius = std::min(RoundEven(std::hypot(last.x() - CX, last.y() - CY)), inner);
      const int step = upwards ? 1 : -1;
      for (int t = (List.PreviousAzimuth + step + 360) % 360; t != (Azimuth % 360 + 360) % 360;
           t = (t + step + 360) % 360) {
        const double angle = t * cDegToRad;
        const QPoint arc(RoundEven(std::sin(angle) * radius + CX), RoundEven(CY - radius * std::cos(angle)));
        if (arc != points.last()) {
          points.append(arc);
        }
      }
    }
  }
  points.append(Point);
  List.PreviousAzimuth = Azimuth;
}

TPolygonPoints TAzimuthPicture::ProjectedRing(const std::vector<TCoordinate>& Points, bool CloseRing) const
{
  TRimList list;
  for (const TCoordinate& point : Points) {
    double azimuth = 0;
    const QPoint pixel = Project(point.Lat, point.Lon, azimuth);
    AppendWithinRim(list, pixel, RoundEven(azimuth));
  }
  // The first point is added again so that the closing edge also follows the rim instead of
  // cutting across the disc.
  if (CloseRing && !Points.empty()) {
    double azimuth = 0;
    const QPoint pixel = Project(Points.front().Lat, Points.front().Lon, azimuth);
    AppendWithinRim(list, pixel, RoundEven(azimuth));
  }
  return list.Points;
}

void TAzimuthPicture::DrawLand(QPainter& Canvas)
{
  std::vector<TCoordinate> points;
  for (const TPolygonPoints& polygon : WorldPolygons()) {
    points.clear();
    for (const QPoint& point : DecimatedPolygon(polygon, MinutsPerPixel)) {
      // The outlines are stored in minutes of arc, longitude in x and latitude in y.
      points.push_back({point.y() / 60.0, point.x() / 60.0});
    }
    const TPolygonPoints ring = ProjectedRing(points, true);
    if (PointInPolygon(ring, int(ring.size()) - 1, PolePoint)) {
      // DrawInsideOut writes the pixels of WorldBitMap directly, so the painter is ended first.
      // Beginning again resets pen and brush, which is why the style is set for each polygon.
      Canvas.end();
      DrawInsideOut(ring);
      Canvas.begin(&WorldBitMap);
    } else if (ring.size() > 1) {
      SetMapCanvasStyle(Canvas, 1, MapColors.Border, MapColors.Land, Qt::SolidPattern, Qt::SolidLine);
      Canvas.drawPolygon(ring);
    }
  }
}

// A polygon round the pole point encloses the water: the disc is land but
// for the polygon.
void TAzimuthPicture::DrawInsideOut(const TPolygonPoints& Polygon)
{
  QImage scratch = NewPicture(WorldBitMap.size(), MapColors.OutmapColor);
  {
    QPainter canvas(&scratch);
    SetMapCanvasStyle(canvas, 1, MapColors.Land, MapColors.Land, Qt::SolidPattern, Qt::SolidLine);
    canvas.drawEllipse(QPoint(CX, CY), R, R);
    SetMapCanvasStyle(canvas, 1, MapColors.Border, MapColors.Water, Qt::SolidPattern, Qt::SolidLine);
    canvas.drawPolygon(Polygon);
  }
  // The mask drops the alpha byte, so that only the colour is compared.
  const QRgb water = ColorToQColor(MapColors.Water).rgb() & 0xFFFFFF;
  for (int y = 0; y < scratch.height(); ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    auto* target = reinterpret_cast<QRgb*>(WorldBitMap.scanLine(y));
    for (int x = 0; x < scratch.width(); ++x) {
      // Water pixels are left alone, which keeps land already drawn inside the polygon. This works
      // by colour: Land and Border must differ from Water to be copied.
      if ((source[x] & 0xFFFFFF) != water) {
        target[x] = source[x];
      }
    }
  }
}

void TAzimuthPicture::DrawAzimuthScale(QPainter& Canvas)
{
  Canvas.setPen(ColorToQColor(MapColors.Graticules));
  Canvas.setBrush(Qt::NoBrush);
  Canvas.setFont(ScaleFont());
  const QFontMetrics metrics(Canvas.font());
  const int labelRadius = R + metrics.height();
  const int step = ScaleStep(WorldBitMap.size());
  for (int w = 0; w < 360; w += step) {
    const double angle = w * cDegToRad;
    Canvas.setPen(ColorToQColor(MapColors.Graticules));
    Canvas.drawLine(CX, CY, CX + RoundEven(std::cos(angle) * R), CY + RoundEven(std::sin(angle) * R));
    // Screen angles start at the right and run clockwise, so w = 0 is bearing 90 and w = 270 wraps
    // to bearing 0.
    int bearing = w + 90;
    if (bearing >= 360) {
      bearing -= 360;
    }
    const QString text = QString::number(bearing) + QStringLiteral("°");
    // The text starts half its width's angle before the spoke, so it is
    // centred on it.
    const double half = metrics.horizontalAdvance(text) / 2.0 / labelRadius;
    const double start = angle - half;
    Canvas.setPen(Qt::white);
    TextOutRotated(Canvas, 360 - bearing, CX + RoundEven(std::cos(start) * labelRadius),
                   CY + RoundEven(std::sin(start) * labelRadius), text);
  }
  Canvas.setPen(ColorToQColor(MapColors.Graticules));
  const int ring = RoundEven(R / 6.0);
  // Rings stand a sixth of the radius apart, 3333 km: R = 300 gives 50, 100, 150, 200 and 250. A
  // spacing of 0 would loop for ever, hence the test.
  for (int radius = ring; ring > 0 && radius < R; radius += ring) {
    Canvas.drawEllipse(QPoint(CX, CY), radius, radius);
  }
}

void TAzimuthPicture::DrawGraticule(QPainter& Canvas)
{
  Canvas.setPen(ColorToQColor(MapColors.Graticules));
  std::vector<TCoordinate> line;
  for (int lat = -70; lat <= 70; lat += 20) {
    line.clear();
    // A point for each degree makes the short segments follow the curve that a parallel becomes in
    // this projection.
    for (int lon = -180; lon <= 180; ++lon) {
      line.push_back({double(lat), double(lon)});
    }
    Canvas.drawPolyline(ProjectedRing(line, false));
  }
  // Starts at -160 because -180 is the same meridian as 180.
  for (int lon = -160; lon <= 180; lon += 20) {
    line.clear();
    for (int lat = -90; lat <= 90; ++lat) {
      line.push_back({double(lat), double(lon)});
    }
    Canvas.drawPolyline(ProjectedRing(line, false));
  }
}

void TAzimuthPicture::FillNight(double DistanceKm, QImage& Mask) const
{
  const TPolygonPoints ring = ProjectedRing(NightRing({Sun_Lat, Sun_Lon}, DistanceKm, 0), false);
  // The sun's pixel tells which side of the ring is day. An empty ring is tested first, so the
  // point test is not given a count of -1.
  const bool inside = !ring.isEmpty() && PointInPolygon(ring, int(ring.size()) - 1, QPoint(X_Sun, Y_Sun));
  FillNightMask(Mask, ring, !inside);
}

void TAzimuthPicture::AppendPathArc(QPolygon& Path, QPoint From, QPoint To) const
{
  const double radius = std::hypot(From.x() - CX, From.y() - CY);
  // ScreenAngle divides by this radius, and an arc this small has no pixels to add.
  if (radius < 1) {
    return;
  }
  const int from = ScreenAngle(From, CX, CY, radius);
  const int to = ScreenAngle(To, CX, CY, radius);
  // Without this return the loop below would go almost the whole way round before reaching its
  // end.
  if (from == to) {
    return;
  }
  // Upwards when To is larger and at most 180 away, or smaller and more than 180 away: 350 to 10
  // goes up through 0.
  const bool upwards = (to > from) == (std::abs(to - from) <= 180);
  const int step = upwards ? 1 : -1;
  for (int t = (from + step + 360) % 360; t != to; t = (t + step + 360) % 360) {
    const double angle = t * cDegToRad;
    Path.append(QPoint(CX + RoundEven(std::sin(angle) * radius), CY - RoundEven(std::cos(angle) * radius)));
  }
}

std::vector<QPolygon> TAzimuthPicture::TracePath(const TCoordinate& From, const TPathShape& Shape) const
{
  // From the centre every great circle is a straight line, drawn as such.
  if (Shape.Ends.From == QPoint(CX, CY)) {
    return {};
  }
  QPolygon path{Shape.Ends.From};
  for (const TCoordinate& point : PathPoints(From, Shape.Azimuth, Shape.Distance)) {
    QPoint pixel;
    Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry());
    // A long jump passes the rim: go round along the circle instead.
    if (std::hypot(pixel.x() - path.last().x(), pixel.y() - path.last().y()) > 20) {
      AppendPathArc(path, path.last(), pixel);
    }
    path.append(pixel);
  }
  // The sampled points may stop short of the far point's pixel, so the line is completed up to it.
  if (path.last() != Shape.Ends.To) {
    path.append(Shape.Ends.To);
  }
  return {path};
}

void TAzimuthPicture::DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call,
                                    bool ShowLabel) const
{
  // No traced line: the path starts at the centre.
  if (Shape.Lines.empty()) {
    QPen pen = Canvas.pen();
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(Options.DrawAzimuth ? 3 : 1);
    Canvas.setPen(pen);
    Canvas.drawLine(LineFromCentre(Shape));
  } else {
    Canvas.drawPolyline(Shape.Lines.front());
  }
  DrawFarPoint(Canvas, Shape.Ends.To, Call, Shape.Azimuth, ShowLabel);
}

QLine TAzimuthPicture::LineFromCentre(const TPathShape& Shape) const
{
  if (!Options.DrawAzimuth) {
    return {Shape.Ends.From, Shape.Ends.To};
  }
  const double angle = (90 - Shape.Azimuth) * cDegToRad;
  // Same formula and truncation as in Project with r = R, so the beam runs through the station's
  // direction out to the rim.
  return {Shape.Ends.From, QPoint(CX + int(std::cos(angle) * R), CY - int(std::sin(angle) * R))};
}

std::vector<QPolygon> TAzimuthPicture::StrokesOf(const TPathShape& Shape) const
{
  if (!Shape.Lines.empty()) {
    return Shape.Lines;
  }
  // Gives the same line that DrawPathShape draws for a path without a trace.
  const QLine line = LineFromCentre(Shape);
  return {QPolygon{line.p1(), line.p2()}};
}

std::vector<double> TAzimuthPicture::ProjectionState() const
{
  // These are the values Project reads besides the place itself: while they are unchanged, a place
  // keeps its pixel.
  return {Center_Lat, Center_Lon, double(CX), double(CY), double(R)};
}
