#pragma once
// `TAzimuthPicture`: the azimuthal-equidistant picture of the azimuthal map
// window, a disc centred on (`Center_Lat`, `Center_Lon`) whose rim is the
// antipode; distances from the centre and directions from it are true, so
// the line to a DX station is its beam heading. Main thread only.

#include "refdata/MapPicture.h"

class TAzimuthPicture : public TMapPicture {
public:
  double Center_Lat = 0;
  double Center_Lon = 0;
  int CX = 0;
  int CY = 0;
  int R = 0;
  int MinutsPerPixel = 1;
  QPoint PolePoint;

  bool Rebuild(QSize PanelSize, const QDateTime& UtcNow) override;
  bool Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const override;
  std::vector<QPolygon> TracePath(const TCoordinate& From, const TPathShape& Shape) const override;
  void DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call, bool ShowLabel) const override;
  std::vector<QPolygon> StrokesOf(const TPathShape& Shape) const override;
  std::vector<double> ProjectionState() const override;
  bool PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const override;

  // The projection with the point's azimuth from the centre.
  QPoint Project(double Lat, double Lon, double& Azimuth) const;
  // The step of the azimuth scale's spokes for the picture's size.
  static int ScaleStep(QSize PictureSize);

private:
  // Appends points keeping them inside the rim: a point beyond R - 5 moves
  // onto that circle on its azimuth, and a jump of azimuth along it is
  // filled with an arc the short way round.
  struct TRimList {
    TPolygonPoints Points;
    int PreviousAzimuth = 0;
  };
  void AppendWithinRim(TRimList& List, QPoint Point, int Azimuth) const;
  TPolygonPoints ProjectedRing(const std::vector<TCoordinate>& Points, bool CloseRing) const;
  void DrawLand(QPainter& Canvas);
  void DrawInsideOut(const TPolygonPoints& Polygon);
  void DrawAzimuthScale(QPainter& Canvas);
  void DrawGraticule(QPainter& Canvas);
  void FillNight(double DistanceKm, QImage& Mask) const override;
  // Arc points at Radius between the screen angles of From and To, excluded.
  void AppendPathArc(QPolygon& Path, QPoint From, QPoint To) const;
  // A path from the centre: its beam to the rim with "Draw azimuth", else
  // the straight line to its far point.
  QLine LineFromCentre(const TPathShape& Shape) const;
};
