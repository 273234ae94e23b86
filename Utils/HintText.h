#pragma once
// The texts and placement of the hint window (Utils/gui/HintWindowQZ.h):
// where a hint goes beside a point, and the standard hint about a DX station
// that the cluster, map and award windows show. The caller looks the country
// data up and computes heading and distance; this unit only composes. Pure
// functions, safe on any thread.

#include <QPoint>
#include <QRect>
#include <QString>

// Moves a hint rectangle of Rect's size beside Point, always 5 pixels away:
// 0 above left, 1 above right, 2 below left, 3 below right; any other
// placement leaves it at ScreenTopLeft.
QRect PlaceHintRect(const QSize& Size, const QPoint& Point, int Placement, const QPoint& ScreenTopLeft = {});

// What the DX-station hint shows. MainPref empty: the country was not found.
struct TDXInfoHintValues {
  QString MainPref;
  QString Country;
  QString P150C;
  QString Continent;
  int WAZ = 0;
  int ITU = 0;
  // Short-path beam heading in degrees and great-circle distance in km from
  // the own station to the DX station.
  double ShortPathHeading = 0;
  double DistanceKm = 0;
  bool LoTWUser = false;
  bool EQSLUser = false;
  bool HamlogUser = false;
  QString Freq;
  QString Spotter;
  QString SpotTime;
  QString Info;
  QString IOTA;
  QString Clubs;
};

// The short-path heading turned round: + 180, less 360 when above 360.
double LongPathHeading(double ShortPathHeading);
// The lines of the hint joined by CR LF; "Country not found!" without MainPref.
QString DXInfoHintText(const TDXInfoHintValues& Values);
