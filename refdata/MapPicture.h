#pragma once
// `TMapPicture`: the pictures of the map windows without the windows. A
// picture keeps the projected land (`WorldBitMap`, rebuilt on resize, zoom,
// turning and the shadow timer) and composes the overlay of
// ShowCallToCallOnMaps() onto a copy of it on every paint (`DrawMap`), the
// same way in every projection; the projection lives in the derived flat
// map, globe and azimuthal pictures. Main thread only (the overlay's spot
// lists are copied entry by entry under their own lock; new paths are
// projected, and drawn into frames of their own, on worker threads that
// only read the picture).

#include "refdata/MapOverlay.h"
#include "refdata/WorldMap.h"

#include <QDateTime>
#include <QImage>
#include <QPolygon>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;

// The check items of a map window's menu that the pictures read.
struct TMapOptions {
  bool DrawShadow = false;
  bool ShowCalls = false;
  bool ShowAzimuth = false;
  // Azimuthal map only: the azimuth scale instead of the graticule.
  bool DrawAzimuth = false;
};

class TMapPicture {
public:
  virtual ~TMapPicture() = default;

  QImage WorldBitMap;
  TMapOptions Options;
  // Hz: spots this near the radio's receive frequency are drawn over the
  // others.
  quint32 FreqSpotDelta = 0;
  // The picture's size over the panel's; a rebuild may bring it back to 1.
  double FZoom = 1;
  // The sub-solar point of the last rebuild with "Draw shadow".
  double Sun_Lat = 0;
  double Sun_Lon = 0;
  int X_Sun = 0;
  int Y_Sun = 0;
  bool Sun_Visible = false;

  // Builds WorldBitMap for a panel of PanelSize at the UTC time UtcNow (the
  // night side). False, and the picture kept, when a side would be below 50.
  virtual bool Rebuild(QSize PanelSize, const QDateTime& UtcNow) = 0;
  // The projection: false when the point cannot be seen (globe back side).
  virtual bool Internal_LatLonToXY(double Lat, double Lon, int& Xout, int& Yout) const = 0;
  // A station: a circle of radius 3 with the painter's pen and brush, where
  // the point can be seen.
  virtual void DrawPoint(QPainter& Canvas, const TCoordinate& Coord) const;
  // The path from FromCoord to ToCall and the far point; Distance (km) and
  // Azimuth are left as they are when nothing is drawn.
  virtual void DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                                  bool ShowToCallLabel, double& Distance, double& Azimuth);
  // Where the panel shows the picture: its top-left corner in panel pixels.
  virtual QPoint PictureOffset(QSize PanelSize) const;
  // Draws the finished picture onto the panel's canvas of PanelSize.
  virtual void PasteToCanvas(QPainter& Canvas, const QImage& Picture, QSize PanelSize) const;
  // The panel point as latitude and longitude; false outside the map.
  virtual bool PanelToLatLon(QPoint Point, QSize PanelSize, double& Lat, double& Lon) const = 0;

  // Composes the finished picture: prefixes (ShowPrefix), spot lines, the
  // selected QSOs, the stations that spotted the own call, then the DX path
  // from the own station; Caption gets the path's azimuth, distance and
  // locator. Everything below the DX path is kept between paints until the
  // land picture, the overlay's lists, the radio's frequency or ShowPrefix
  // change, so a paint for a new DX call draws only its own path; and the
  // lists' projected paths are kept until the view changes, so a change of
  // the lists projects only the paths that are new.
  QImage DrawMap(bool ShowPrefix, QString& Caption);

protected:
  struct TPathEnds {
    QPoint From;
    QPoint To;
    bool FromVisible = false;
    bool ToVisible = false;
  };
  // What a path draws as an entry of a list (its station's point and the
  // path, in the list's style) over whatever lies below: the picture
  // offsets and colours of its pixels. Found tells they are known; Direct
  // that the entry is too large to be kept and is drawn by the painter.
  struct TEntryPixels {
    bool Found = false;
    bool Direct = false;
    std::vector<quint32> Offsets;
    std::vector<QRgb> Colors;
  };
  // The styles of the lists' entries.
  enum TListStyle { lsSpotOffFrequency, lsSpotOnFrequency, lsSelected, lsStyleCount };
  // A path as projected: its ends, length (km) and bearing, and the
  // polylines the projection draws for it. Not Drawn when both ends fall on
  // one pixel (nothing is drawn then, Distance and Azimuth stay 0).
  struct TPathShape {
    TPathEnds Ends;
    bool Drawn = false;
    double Distance = 0;
    double Azimuth = 0;
    std::vector<QPolygon> Lines;
    std::array<TEntryPixels, lsStyleCount> Pixels;
  };
  // Projects the path From -> To. Reads the projection only, so paths may be
  // projected on several threads at once.
  TPathShape ProjectPath(const TCoordinate& From, const TCoordinate& To) const;
  // The polylines of a Drawn path whose ends and bearing Shape holds.
  virtual std::vector<QPolygon> TracePath(const TCoordinate& From, const TPathShape& Shape) const = 0;
  // Draws a Drawn path and its far point with the painter's pen.
  virtual void DrawPathShape(QPainter& Canvas, const TPathShape& Shape, const QString& Call, bool ShowLabel) const = 0;
  // The polylines DrawPathShape strokes for a Drawn path (its lines here),
  // where the pixels it draws are looked for.
  virtual std::vector<QPolygon> StrokesOf(const TPathShape& Shape) const { return Shape.Lines; }
  // What the projection of a point depends on besides the picture's size:
  // kept path shapes are projected again when it changes.
  virtual std::vector<double> ProjectionState() const = 0;
  // The far point of a path and, with ShowLabel, its label ("Show calls",
  // "Show SP/LP").
  void DrawFarPoint(QPainter& Canvas, QPoint Point, const QString& Call, double Azimuth, bool ShowLabel) const;
  // Darkens every pixel of WorldBitMap that Night marks (non-zero), except
  // pixels of OutmapColor, by Amount in each byte.
  void DarkenMasked(const QImage& Night, int Amount);
  // Marks in Mask (white) the night side beyond DistanceKm from the sun.
  virtual void FillNight(double DistanceKm, QImage& Mask) const = 0;
  // Mask white (night) inside Ring when NightInside, else outside it.
  static void FillNightMask(QImage& Mask, const TPolygonPoints& Ring, bool NightInside);
  // The sun point and its glyph (where it can be seen), then both night
  // passes: 10000 km darkened by 48 and 11500 km by 64.
  void DrawSunAndNight(const QDateTime& UtcNow);
  // A disc picture (globe, azimuthal map) for the panel: filled with
  // OutmapColor, its centre and radius; false when a side is below 50.
  bool NewDiscPicture(QSize PanelSize, int& CX, int& CY, int& R);
  // The positions of the points every 100 km along the great circle from
  // From on Azimuth, below Distance.
  static std::vector<TCoordinate> PathPoints(const TCoordinate& From, double Azimuth, double Distance);
  // The points of Polygon (arc-minutes) that move at least MinutsPerPixel
  // from the last kept one; the first is always kept.
  static TPolygonPoints DecimatedPolygon(const TPolygonPoints& Polygon, int MinutsPerPixel);
  // The points D km from the sun point (SunLat, SunLon) on bearings 360 - k,
  // k = First..360, as the maps trace the night ring.
  static std::vector<TCoordinate> NightRing(const TCoordinate& Sun, double DistanceKm, int First);
  // A picture of Size filled with Color (an empty one for an empty size).
  static QImage NewPicture(QSize Size, TColor Color);

private:
  // What the kept picture was drawn from.
  using TSpots = std::vector<TShowCallToCallOnMaps::TSpotCallsData>;
  struct TLayerKey {
    qint64 WorldBitMap = 0;
    quint64 Generation = 0;
    // Which spots are on the radio's frequency: tuning redraws the lists
    // only when a spot comes into or leaves the tolerance.
    std::vector<bool> OnFrequency;
    bool ShowPrefix = false;
    bool operator==(const TLayerKey&) const = default;
  };
  struct TPathKey {
    TCoordinate From;
    TCoordinate To;
    bool operator==(const TPathKey& Other) const;
  };
  struct TPathKeyHash {
    size_t operator()(const TPathKey& Key) const;
  };
  using TPathShapes = std::unordered_map<TPathKey, TPathShape, TPathKeyHash>;

  struct TListEntry {
    TPathKey Path;
    TListStyle Style;
  };

  void DrawPrefixes(QImage& Picture);
  void DrawListLayer(const TSpots& Spots, const std::vector<bool>& OnFrequency);
  // An entry of the lists as the painter draws it: its station's point,
  // then its path from the kept shape, without a label.
  void DrawListEntry(QPainter& Canvas, const TListEntry& Entry) const;
  // Projects the Unprojected paths and finds the pixels of the entries not
  // yet known, on worker threads when there are many: each entry is drawn
  // alone into a frame round it.
  void ProjectAndFindPixels(const std::vector<TPathKey>& Unprojected, const std::vector<TListEntry>& Entries);
  // A worker's picture to draw entries into, reused from entry to entry.
  struct TFrame {
    std::unique_ptr<QRgb[]> Bits;
    size_t Size = 0;
  };
  void FindEntryPixels(const TListEntry& Entry, TEntryPixels& Pixels, TFrame& Frame) const;
  // Where the pixels an entry draws can be: round its points and along the
  // strokes of its path, in picture pixels.
  std::vector<QRect> SearchedRects(const TListEntry& Entry, const TPathShape& Shape) const;
  void DrawDXPath(QPainter& Canvas, QString& Caption);
  // Keeps the shapes of Paths, and only those: shapes of the last layer are
  // reused with their pixels while the projection is the same; the others
  // are given back, to be projected.
  std::vector<TPathKey> UpdatePathShapes(const std::vector<TPathKey>& Paths);

  QImage FListLayer;
  std::optional<TLayerKey> FListLayerKey;
  // The last finished picture, whose pixels the next paint reuses.
  QImage FPicture;
  // The shapes of the lists' paths and the projection they were made for.
  TPathShapes FPathShapes;
  std::vector<double> FPathShapesState;
};

// The sub-solar point at UtcNow (latitude, longitude in degrees).
TCoordinate SunPosition(const QDateTime& UtcNow);
