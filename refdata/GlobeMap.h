#pragma once
// `TGlobePicture`: the orthographic picture of the globe window, turned to
// the central meridian `Gradient_Beta` and tilted by `Gradient_Alfa`; land
// and the night ring are clipped at the visible rim. Main thread only.

#include "refdata/MapPicture.h"

class TGlobePicture : public TMapPicture {
public:
  int Gradient_Alfa = 0;  // tilt, -90..90: minus the latitude at the centre
  int Gradient_Beta = 0;  // the longitude at the centre, 0..360
  int CX = 0;
  int CY = 0;
  int R = 0;
  int MinutsPerPixel = 1;
  bool HomeVisible = false;

  bool Rebuild(QSize PanelSize, const QDateTime& UtcNow) override;
  bool Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const override;
  // Notes in HomeVisible whether FromCoord can be seen.
  void DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                          bool ShowToCallLabel, double& Distance, double& Azimuth) override;
  std::vector<QPolygon> TracePath(const TCoordinate& From, const TPathShape& Shape) const override;
  void DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call, bool ShowLabel) const override;
  std::vector<double> ProjectionState() const override;
  bool PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const override;
  // Dragging by (DX, DY) pixels: the tilt stops at +-90, the meridian wraps.
  void Turn(int DX, int DY);

private:
  QPoint OnRim(QPoint Point) const;
  int RimAngle(QPoint Point) const;
  void AppendRimArc(TPolygonPoints& Points, QPoint From, QPoint To) const;
  void DrawLand(QPainter& Canvas);
  void DrawGraticule(QPainter& Canvas);
  void FillNight(double DistanceKm, QImage& Mask) const override;
  // The projected ring clipped at the rim: a hidden run becomes a rim arc,
  // and a ring that ends hidden or far from its start is closed along it.
  TPolygonPoints ClippedRing(const std::vector<TCoordinate>& Points) const;
};
