#include "refdata/MapPicture.h"

#include "Utils/DrawingHelpers.h"
#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "controls/Rounding.h"
#include "refdata/CountryLookup.h"
#include "refdata/SunRiseSet.h"

#include <QPainter>
#include <QSet>

#include <cstdlib>

namespace {

constexpr TColor cRed = 0x0000FF;
constexpr TColor cBlue = 0xFF0000;
constexpr TColor cOffFrequencyPen = 0x8888FF;  // RGB(255, 136, 136)
constexpr TColor cOnFrequencyPen = 0x0F21A5;   // RGB(165, 33, 15)

void RedPoint(QPainter& Canvas)
{
  SetMapCanvasStyle(Canvas, 1, cRed, cRed, Qt::SolidPattern, Qt::SolidLine);
}

template <class T>
std::vector<T> CopyOf(TThreadsafeArray<T>& Items)
{
  std::vector<T> copy;
  copy.reserve(Items.Count());
  Items.ForDo([&copy](T& Item) { copy.push_back(Item); });
  return copy;
}

}  // namespace

TCoordinate SunPosition(const QDateTime& UtcNow)
{
  TCoordinate sun;
  SubsolarPoint(UtcNow, sun.Lat, sun.Lon);
  return sun;
}

QPoint TMapPicture::PictureOffset(QSize PanelSize) const
{
  return {-RoundEven((WorldBitMap.width() - PanelSize.width()) / 2.0),
          -RoundEven((WorldBitMap.height() - PanelSize.height()) / 2.0)};
}

void TMapPicture::PasteToCanvas(QPainter& Canvas, const QImage& Picture, QSize PanelSize) const
{
  Canvas.fillRect(QRect(QPoint(0, 0), PanelSize), ColorToQColor(MapColors.OutmapColor));
  Canvas.drawImage(PictureOffset(PanelSize), Picture);
}

QImage TMapPicture::DrawMap(bool ShowPrefix, QString& Caption)
{
  if (WorldBitMap.isNull()) {
    return QImage();
  }
  TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
  // The generation is read before the lists, so a spot added meanwhile
  // leaves the layer out of date rather than lost.
  TLayerKey key{WorldBitMap.cacheKey(), overlay.Generation(), {}, ShowPrefix};
  const TSpots spots = CopyOf(overlay.SpotCalls);
  const quint64 rx = CallService(RadioServices().ActiveFreqRx, quint64(0));
  const quint64 tolerance = CallService(MapOverlayHooks().FreqSpotDelta, quint32(0));
  for (const auto& spot : spots) {
    key.OnFrequency.push_back((spot.Freq > rx ? spot.Freq - rx : rx - spot.Freq) < tolerance);
  }
  if (!FListLayerKey || !(*FListLayerKey == key)) {
    FListLayer = WorldBitMap.copy();
    if (ShowPrefix) {
      DrawPrefixes(FListLayer);
    }
    QPainter canvas(&FListLayer);
    DrawListLayer(canvas, spots, key.OnFrequency);
    FListLayerKey = std::move(key);
  }
  QImage picture = FListLayer.copy();
  QPainter canvas(&picture);
  DrawDXPath(canvas, Caption);
  return picture;
}

void TMapPicture::DrawPrefixes(QImage& Picture)
{
  std::vector<TLabelXY> labels;
  QSet<QString> labelled;
  for (int i = 0; i <= LastCountryIndex(); ++i) {
    TCountryData data;
    GetCountryDataByIndex(i, data);
    if (labelled.contains(data.MainPref)) {
      continue;
    }
    labelled.insert(data.MainPref);
    TLabelXY label;
    label.Caption = data.MainPref;
    label.Visible = Internal_LatLonToXY(data.Lat, data.Lon, label.X, label.Y);
    labels.push_back(label);
  }
  DrawMapLabels(Picture, labels, 0);
}

void TMapPicture::DrawListLayer(QPainter& Canvas, const TSpots& Spots, const std::vector<bool>& OnFrequency)
{
  TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
  double distance = 0;
  double azimuth = 0;
  // Spots off the radio's frequency first, the ones on it over them.
  for (const bool onFrequencyPass : {false, true}) {
    for (size_t i = 0; i < Spots.size(); ++i) {
      if (OnFrequency[i] != onFrequencyPass) {
        continue;
      }
      const auto& spot = Spots[i];
      RedPoint(Canvas);
      DrawPoint(Canvas, spot.Spotter.Coord);
      if (onFrequencyPass) {
        SetMapCanvasStyle(Canvas, 2, cOnFrequencyPen, cRed, Qt::SolidPattern, Qt::SolidLine);
      } else {
        SetMapCanvasStyle(Canvas, 1, cOffFrequencyPen, cRed, Qt::NoBrush, Qt::DotLine);
      }
      DrawCallToCallLine(Canvas, spot.Spotter.Coord, spot.DX, false, distance, azimuth);
    }
  }
  for (const auto& selected : overlay.SelectedCalls) {
    RedPoint(Canvas);
    DrawPoint(Canvas, selected.MyCoord);
    DrawCallToCallLine(Canvas, selected.MyCoord, selected.DXCall, false, distance, azimuth);
  }
  for (const auto& spotter : CopyOf(overlay.WhoSpotMy)) {
    SetMapCanvasStyle(Canvas, 1, MapColors.SelfSpotColor, MapColors.SelfSpotColor, Qt::SolidPattern, Qt::SolidLine);
    DrawPoint(Canvas, spotter.CallData.Coord);
  }
}

void TMapPicture::DrawDXPath(QPainter& Canvas, QString& Caption)
{
  const TCallMapData& dx = ShowCallToCallOnMaps().DX;
  double distance = 0;
  double azimuth = 0;
  const TCoordinate home{MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon};
  RedPoint(Canvas);
  DrawPoint(Canvas, home);
  DrawCallToCallLine(Canvas, home, dx, true, distance, azimuth);
  QString locator;
  LatLonToLocator(6, locator, dx.Coord.Lat, dx.Coord.Lon);
  Caption = QStringLiteral("Az.= ") + QString::number(RoundEven(azimuth)) + QStringLiteral(" ° ") +
            QStringLiteral(" Dist.= ") + QString::number(RoundEven(distance)) + QStringLiteral(" km. ") +
            QStringLiteral(" WWLoc = ") + locator;
}

bool TMapPicture::ProjectPathEnds(const TCoordinate& From, const TCoordinate& To, TPathEnds& Ends, double& Distance,
                                  double& Azimuth) const
{
  Ends.FromVisible = Internal_LatLonToXY(From.Lat, From.Lon, Ends.From.rx(), Ends.From.ry());
  Ends.ToVisible = Internal_LatLonToXY(To.Lat, To.Lon, Ends.To.rx(), Ends.To.ry());
  if (Ends.From == Ends.To) {
    return false;
  }
  Distance = GetDistance(From.Lat, From.Lon, To.Lat, To.Lon);
  Azimuth = GetAzimuth(From.Lat, From.Lon, To.Lat, To.Lon);
  return true;
}

void TMapPicture::DrawFarPoint(QPainter& Canvas, QPoint Point, const QString& Call, double Azimuth, bool ShowLabel)
{
  SetMapCanvasStyle(Canvas, 1, cRed, cBlue, Qt::SolidPattern, Qt::SolidLine);
  Canvas.drawEllipse(Point, 3, 3);
  const bool showCall = Options.ShowCalls && !Call.isEmpty();
  if (!ShowLabel || (!showCall && !Options.ShowAzimuth)) {
    return;
  }
  const QString line1 = Options.ShowCalls ? Call : QString();
  const QString line2 = Options.ShowAzimuth
                            ? QString::number(RoundEven(Azimuth)) + QStringLiteral("°/") +
                                  QString::number(RoundEven(LongPathAzimuth(Azimuth))) + QStringLiteral("°")
                            : QString();
  DrawMapLabelBox(Canvas, Point.x(), Point.y(), line2, line1);
}

void TMapPicture::DarkenMasked(const QImage& Night, int Amount)
{
  const QRgb outmap = ColorToQColor(MapColors.OutmapColor).rgb() & 0xFFFFFF;
  const int width = std::min(WorldBitMap.width(), Night.width());
  const int height = std::min(WorldBitMap.height(), Night.height());
  const auto darken = [Amount](int Channel) { return Channel > Amount ? Channel - Amount : 0; };
  for (int y = 0; y < height; ++y) {
    const uchar* mask = Night.constScanLine(y);
    auto* line = reinterpret_cast<QRgb*>(WorldBitMap.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (mask[x] == 0 || (line[x] & 0xFFFFFF) == outmap) {
        continue;
      }
      const QRgb pixel = line[x];
      line[x] = qRgb(darken(qRed(pixel)), darken(qGreen(pixel)), darken(qBlue(pixel)));
    }
  }
}

void TMapPicture::DrawPoint(QPainter& Canvas, const TCoordinate& Coord)
{
  QPoint point;
  if (Internal_LatLonToXY(Coord.Lat, Coord.Lon, point.rx(), point.ry())) {
    Canvas.drawEllipse(point, 3, 3);
  }
}

void TMapPicture::FillNightMask(QImage& Mask, const TPolygonPoints& Ring, bool NightInside)
{
  Mask.fill(NightInside ? 0 : 255);
  QPainter canvas(&Mask);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(NightInside ? Qt::white : Qt::black);
  canvas.drawPolygon(Ring);
}

void TMapPicture::DrawSunAndNight(const QDateTime& UtcNow)
{
  const TCoordinate sun = SunPosition(UtcNow);
  Sun_Lat = sun.Lat;
  Sun_Lon = sun.Lon;
  Sun_Visible = Internal_LatLonToXY(Sun_Lat, Sun_Lon, X_Sun, Y_Sun);
  if (Sun_Visible) {
    QPainter canvas(&WorldBitMap);
    DrawSunGlyph(canvas, QPoint(X_Sun, Y_Sun));
  }
  QImage mask(WorldBitMap.size(), QImage::Format_Grayscale8);
  for (const auto& [distance, amount] : {std::pair{10000.0, 48}, std::pair{11500.0, 64}}) {
    FillNight(distance, mask);
    DarkenMasked(mask, amount);
  }
}

std::vector<TCoordinate> TMapPicture::PathPoints(const TCoordinate& From, double Azimuth, double Distance)
{
  std::vector<TCoordinate> points;
  for (double s = 100; s < Distance; s += 100) {
    TCoordinate point;
    GetDestinationPoint(point.Lat, point.Lon, From.Lat, From.Lon, 360 - Azimuth, s);
    points.push_back(point);
  }
  return points;
}

TPolygonPoints TMapPicture::DecimatedPolygon(const TPolygonPoints& Polygon, int MinutsPerPixel)
{
  TPolygonPoints kept;
  kept.reserve(Polygon.size());
  for (const QPoint& point : Polygon) {
    if (kept.isEmpty() || std::abs(point.y() - kept.last().y()) >= MinutsPerPixel ||
        std::abs(point.x() - kept.last().x()) >= MinutsPerPixel) {
      kept.append(point);
    }
  }
  return kept;
}

std::vector<TCoordinate> TMapPicture::NightRing(const TCoordinate& Sun, double DistanceKm, int First)
{
  std::vector<TCoordinate> ring;
  for (int k = First; k <= 360; ++k) {
    TCoordinate point;
    GetDestinationPoint(point.Lat, point.Lon, Sun.Lat, Sun.Lon, 360 - k, DistanceKm);
    ring.push_back(point);
  }
  return ring;
}

bool TMapPicture::NewDiscPicture(QSize PanelSize, int& CX, int& CY, int& R)
{
  const QSize size(RoundEven(PanelSize.width() * FZoom), RoundEven(PanelSize.height() * FZoom));
  if (size.width() < 50 || size.height() < 50) {
    return false;
  }
  WorldBitMap = NewPicture(size, MapColors.OutmapColor);
  CX = size.width() / 2;
  CY = size.height() / 2;
  R = size.height() < size.width() ? CY : CX;
  return true;
}

QImage TMapPicture::NewPicture(QSize Size, TColor Color)
{
  QImage picture(Size, QImage::Format_RGB32);
  picture.fill(ColorToQColor(Color));
  return picture;
}
