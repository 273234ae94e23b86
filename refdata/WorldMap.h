#pragma once
// The world-map data of the three map windows and the small drawing routines
// they share. World.dat (6-byte records: polygon number, latitude and
// longitude in arc-minutes) is read once into one program-wide polygon list
// that every map window reads and nobody changes; it lives until
// FreeWorldMap. Loading and the list are main-thread only; the drawing
// routines work on any painter the caller owns.

#include "Utils/ColorFontText.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// Points of one polygon: arc-minutes (X longitude, Y latitude) for the world
// polygons, pixels for the projected ones.
using TPolygonPoints = QPolygon;
using TPolygonsArray = std::vector<TPolygonPoints>;

// Reads a World.dat file into Polygons (emptied first). The group after the
// last change of polygon number is not kept, as files always had it; a
// trailing part shorter than a record is ignored. False when the file does
// not open.
bool ReadWorldMapFile(const QString& FileName, TPolygonsArray& Polygons);

// The folder World.dat is read from: the program folder unless set.
void SetWorldMapFolder(const QString& Folder);
QString WorldMapFolder();
// Loads the program-wide list when it is empty; true when it holds at least
// one polygon. A missing file shows "World.dat file not found!".
bool LoadWorldMap();
void FreeWorldMap();
const TPolygonsArray& WorldPolygons();

// Crossing test counted on both sides of P over Points[0..High], closed from
// the last point to the first when those differ; a point on an edge's
// crossing counts to neither side, so a point on a vertical edge is outside.
bool PointInPolygon(const TPolygonPoints& Points, int High, QPoint P);

// A star of Rays rays (inner radius InnerPercent of the outer one, which
// reaches Corner) round Centre, with the painter's pen and brush, and a
// circle round it when WithCircle.
void DrawStarGlyph(QPainter& Canvas, QPoint Centre, QPoint Corner, bool WithCircle, quint8 Rays, quint8 InnerPercent);
// The yellow sun of the maps at Point.
void DrawSunGlyph(QPainter& Canvas, QPoint Point);

// Line1 over Line2 in bold red on a cream box whose corner is 3 pixels right
// of and below (X, Y), moved inside the painted picture with 3 pixels of
// margin. An empty line takes no row. Returns the box (empty when both are).
QRect DrawMapLabelBox(QPainter& Canvas, int X, int Y, const QString& Line2, const QString& Line1);

// The position hint: "az°/long-path°/distance km.", the latitude and
// longitude in whole degrees, and the 6-character locator, joined by CR LF.
QString MapPointHintText(double Azimuth, double Distance, double Lon, double Lat);
// The hint of a map point seen from From: MapPointHintText plus the sun line
// of the point's local date ("Sunrise: ... Sunset: ...").
QString MapPositionHint(double FromLat, double FromLon, double Lat, double Lon);
// Azimuth + 180, less 360 above 360.
double LongPathAzimuth(double Azimuth);

// Pen and brush of the picture being composed.
void SetMapCanvasStyle(QPainter& Canvas, int PenWidth, TColor PenColor, TColor BrushColor, Qt::BrushStyle BrushStyle,
                       Qt::PenStyle PenStyle);
