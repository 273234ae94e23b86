#include "refdata/GlobeMap.h"

#include "Utils/GlobalVariable.h"
#include "controls/Rounding.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool TGlobePicture::Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const
{
  const double phi = -Lat * cDegToRad;
  const double lambda = Lon * cDegToRad;
  const double alfa = Gradient_Alfa * cDegToRad;
  const double beta = Gradient_Beta * cDegToRad;
  const double x0 = std::cos(phi) * std::sin(lambda);
  const double y0 = std::sin(phi);
  const double z0 = std::cos(phi) * std::cos(lambda);
  const double x1 = x0 * std::cos(beta) - z0 * std::sin(beta);
  const double z1 = x0 * std::sin(beta) + z0 * std::cos(beta);
  const double y2 = y0 * std::cos(alfa) - z1 * std::sin(alfa);
  const double z2 = y0 * std::sin(alfa) + z1 * std::cos(alfa);
  Xout = RoundEven(R * x1) + CX;
  Yout = RoundEven(R * y2) + CY;
  return z2 > 0;
}

bool TGlobePicture::PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const
{
  const QPoint picturePoint = Point - PictureOffset(PanelSize);
  if (R <= 0 || std::hypot(picturePoint.x() - CX, picturePoint.y() - CY) > R) {
    return false;
  }
  const double alfa = Gradient_Alfa * cDegToRad;
  const double beta = Gradient_Beta * cDegToRad;
  const double x1 = double(picturePoint.x() - CX) / R;
  const double y2 = double(picturePoint.y() - CY) / R;
  const double z2 = std::sqrt(std::max(0.0, 1 - x1 * x1 - y2 * y2));
  const double y0 = y2 * std::cos(alfa) + z2 * std::sin(alfa);
  const double z1 = -y2 * std::sin(alfa) + z2 * std::cos(alfa);
  const double x0 = x1 * std::cos(beta) + z1 * std::sin(beta);
  const double z0 = -x1 * std::sin(beta) + z1 * std::cos(beta);
  const double phi = -std::asin(std::clamp(y0, -1.0, 1.0));
  double lambda = std::acos(std::clamp(z0 / std::cos(phi), -1.0, 1.0));
  if (x0 < 0) {
    lambda = -lambda;
  }
  Lat = phi * cRadToDeg;
  Lon = lambda * cRadToDeg;
  return true;
}

void TGlobePicture::Turn(int DX, int DY)
{
  Gradient_Alfa = std::clamp(Gradient_Alfa + DY / 2, -90, 90);
  Gradient_Beta += DX / 2;
  while (Gradient_Beta < 0) {
    Gradient_Beta += 360;
  }
  while (Gradient_Beta > 360) {
    Gradient_Beta -= 360;
  }
}

bool TGlobePicture::Rebuild(QSize PanelSize, const QDateTime& UtcNow)
{
  if (!NewDiscPicture(PanelSize, CX, CY, R)) {
    return false;
  }
  MinutsPerPixel = std::max(1, RoundEven(21600.0 / (2 * R)));
  {
    QPainter canvas(&WorldBitMap);
    SetMapCanvasStyle(canvas, 1, MapColors.Water, MapColors.Water, Qt::SolidPattern, Qt::SolidLine);
    canvas.drawEllipse(QPoint(CX, CY), R, R);
    DrawLand(canvas);
    DrawGraticule(canvas);
  }
  if (Options.DrawShadow) {
    DrawSunAndNight(UtcNow);
  }
  return true;
}

QPoint TGlobePicture::OnRim(QPoint Point) const
{
  const double dx = Point.x() - CX;
  const double dy = Point.y() - CY;
  const double length = std::hypot(dx, dy);
  if (length == 0) {
    return Point;
  }
  return {CX + RoundEven(dx / length * R), CY + RoundEven(dy / length * R)};
}

// Whole degrees clockwise from the top of the disc.
int TGlobePicture::RimAngle(QPoint Point) const
{
  double angle = std::asin(std::clamp(double(Point.x() - CX) / R, -1.0, 1.0));
  if (Point.y() > CY) {
    angle = cPi - angle;
  }
  if (angle < 0) {
    angle += cTwoPi;
  }
  return RoundEven(angle * cRadToDeg) % 360;
}

void TGlobePicture::AppendRimArc(TPolygonPoints& Points, QPoint From, QPoint To) const
{
  const int from = RimAngle(From);
  const int to = RimAngle(To);
  const bool wrap = std::abs(from - to) > 180;
  const auto rimPoint = [this, &Points](int Angle) {
    const double t = Angle * cDegToRad;
    Points.append(QPoint(CX + RoundEven(std::sin(t) * R), CY - RoundEven(std::cos(t) * R)));
  };
  if (from - to >= 3 && !wrap) {
    for (int t = from - 1; t > to; --t) {
      rimPoint(t);
    }
  } else if (from < to && !wrap) {
    for (int t = from + 1; t < to; ++t) {
      rimPoint(t);
    }
  } else if (from - to > 2 && wrap) {
    for (int t = from + 1; t <= 359; ++t) {
      rimPoint(t);
    }
    for (int t = 0; t < to; ++t) {
      rimPoint(t);
    }
  } else if (from < to && wrap) {
    for (int t = from - 1; t >= 0; --t) {
      rimPoint(t);
    }
    for (int t = 359; t > to; --t) {
      rimPoint(t);
    }
  }
}

TPolygonPoints TGlobePicture::ClippedRing(const std::vector<TCoordinate>& Points) const
{
  TPolygonPoints ring;
  bool hidden = false;
  for (const TCoordinate& point : Points) {
    QPoint pixel;
    if (!Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry())) {
      hidden = true;
      continue;
    }
    if (hidden && !ring.isEmpty()) {
      ring.last() = OnRim(ring.last());
      pixel = OnRim(pixel);
      AppendRimArc(ring, ring.last(), pixel);
    }
    hidden = false;
    ring.append(pixel);
  }
  if (ring.size() >= 2) {
    const QPoint first = ring.first();
    const QPoint last = ring.last();
    if (hidden || std::abs(last.x() - first.x()) > R / 3 || std::abs(last.y() - first.y()) > R / 3) {
      ring.last() = OnRim(last);
      ring.first() = OnRim(first);
      AppendRimArc(ring, ring.last(), ring.first());
    }
  }
  return ring;
}

void TGlobePicture::DrawLand(QPainter& Canvas)
{
  SetMapCanvasStyle(Canvas, 1, MapColors.Border, MapColors.Land, Qt::SolidPattern, Qt::SolidLine);
  std::vector<TCoordinate> points;
  for (const TPolygonPoints& polygon : WorldPolygons()) {
    points.clear();
    for (const QPoint& point : DecimatedPolygon(polygon, MinutsPerPixel)) {
      points.push_back({point.y() / 60.0, point.x() / 60.0});
    }
    const TPolygonPoints ring = ClippedRing(points);
    if (!ring.isEmpty()) {
      Canvas.drawPolygon(ring);
    }
  }
}

void TGlobePicture::DrawGraticule(QPainter& Canvas)
{
  Canvas.setPen(ColorToQColor(MapColors.Graticules));
  const auto trace = [&](const std::function<TCoordinate(int Step)>& PointAt) {
    QPoint last;
    for (int step = 0; step <= 360; ++step) {
      const TCoordinate point = PointAt(step);
      QPoint pixel;
      const bool visible = Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry());
      if (step > 0 && visible) {
        Canvas.drawLine(last, pixel);
      }
      last = pixel;
    }
  };
  for (int lat = -80; lat <= 80; lat += 10) {
    trace([lat](int Step) { return TCoordinate{double(lat), double(Step)}; });
  }
  // The latitude argument runs round the full circle: a whole great circle.
  for (int lon = 0; lon <= 170; lon += 10) {
    trace([lon](int Step) { return TCoordinate{double(Step), double(lon)}; });
  }
}

void TGlobePicture::FillNight(double DistanceKm, QImage& Mask) const
{
  const TPolygonPoints ring = ClippedRing(NightRing({Sun_Lat, Sun_Lon}, DistanceKm, 1));
  // The test point lies on the line from the centre towards the sun, on the
  // sun's side when the sun is visible and on the other side otherwise.
  double dx = X_Sun - CX;
  double dy = Y_Sun - CY;
  const double length = std::hypot(dx, dy);
  if (length == 0) {
    dx = 0;
    dy = -1;
  } else {
    dx /= length;
    dy /= length;
  }
  const double side = Sun_Visible ? 0.8 * R : -0.8 * R;
  const QPoint test(CX + RoundEven(dx * side), CY + RoundEven(dy * side));
  const bool inside = !ring.isEmpty() && PointInPolygon(ring, int(ring.size()) - 1, test);
  // White marks the night: the side of the ring away from the test point
  // while the sun is visible, the test point's side while it is not.
  const bool nightInside = Sun_Visible ? !inside : inside;
  FillNightMask(Mask, ring, nightInside);
}

std::vector<QPolygon> TGlobePicture::TracePath(const TCoordinate& From, const TPathShape& Shape) const
{
  QPolygon path;
  if (Shape.Ends.FromVisible) {
    path.append(Shape.Ends.From);
  }
  for (const TCoordinate& point : PathPoints(From, Shape.Azimuth, Shape.Distance)) {
    QPoint pixel;
    if (Internal_LatLonToXY(point.Lat, point.Lon, pixel.rx(), pixel.ry())) {
      path.append(pixel);
    }
  }
  if (Shape.Ends.ToVisible) {
    path.append(Shape.Ends.To);
  }
  return {path};
}

void TGlobePicture::DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call, bool ShowLabel) const
{
  Canvas.drawPolyline(Shape.Lines.front());
  if (Shape.Ends.ToVisible) {
    DrawFarPoint(Canvas, Shape.Ends.To, Call, Shape.Azimuth, ShowLabel);
  }
}

void TGlobePicture::DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                                       bool ShowToCallLabel, double& Distance, double& Azimuth)
{
  QPoint home;
  HomeVisible = Internal_LatLonToXY(FromCoord.Lat, FromCoord.Lon, home.rx(), home.ry());
  TMapPicture::DrawCallToCallLine(Canvas, FromCoord, ToCall, ShowToCallLabel, Distance, Azimuth);
}

std::vector<double> TGlobePicture::ProjectionState() const
{
  return {double(Gradient_Alfa), double(Gradient_Beta), double(CX), double(CY), double(R)};
}
