#pragma once
// `TFlatMapPicture`: the plate carrée picture of the flat world map window,
// zoomed up to 5 times and shifted sideways (wrapping round the date line)
// and up and down. The projection is fixed-point (`FKoefMap` shifted right
// by a shift count) so that a rebuild stays cheap. Main thread only.

#include "refdata/MapPicture.h"

class TFlatMapPicture : public TMapPicture {
public:
  quint32 FKoefMap = 0;
  int FShift = 20;
  int MinutsPerPixel = 1;
  int LeftSdvig = 0;
  int TopSdvig = 0;

  bool Rebuild(QSize PanelSize, const QDateTime& UtcNow) override;
  bool Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const override;
  std::vector<QPolygon> TracePath(const TCoordinate& From, const TPathShape& Shape) const override;
  void DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call, bool ShowLabel) const override;
  std::vector<double> ProjectionState() const override;
  void PasteToCanvas(QPainter& Canvas, const QImage& Picture, QSize PanelSize) const override;
  bool PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const override;

  // Brings the shifts into their ranges for a panel of PanelHeight.
  void NormaliseShifts(int PanelHeight);
  // A point given in arc-minutes, in picture pixels.
  QPoint ProjectMinutes(int LatMinutes, int LonMinutes) const;

private:
  void DrawLand(QPainter& Canvas);
  void DrawGrid(QPainter& Canvas);
  void FillNight(double DistanceKm, QImage& Mask) const override;
  void AppendAcrossEdge(TPolygonPoints& Ring, QPoint Point) const;
};
