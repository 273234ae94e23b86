/*
 * Builds the map picture in layers. WorldBitMap is the bare map; FListLayer is a copy of it with
 * prefixes, spots, selected QSOs and spotters; FPicture is a copy of that with the path to the DX
 * station. DrawMap makes the list layer again when its key has changed, and the DX path on each
 * call. For the list layer, FPathShapes keeps each path's projection and the pixels of each style,
 * which several threads work out before the main thread copies them in drawing order. The rest
 * shades the night and supplies points and empty pictures for the projections.
 */
#include "refdata/MapPicture.h"

#include "Utils/DrawingHelpers.h"
#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "controls/Rounding.h"
#include "refdata/CountryLookup.h"
#include "refdata/SunRiseSet.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// TColor holds red in the lowest byte and blue in the highest: 0x0F21A5 is red 165, green 33, blue
// 15.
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
  // Drawing works on a copy, so other threads can go on adding spots meanwhile. The count is just
  // a reservation, as the list may change before ForDo runs.
  std::vector<T> copy;
  copy.reserve(Items.Count());
  Items.ForDo([&copy](T& Item) { copy.push_back(Item); });
  return copy;
}

// Source's pixels into Target. Target's own pixels are written over when
// it has Source's size and nobody shares them: a fresh picture of this size
// would cost its page faults again on every paint.
void CopyPicture(const QImage& Source, QImage& Target)
{
  // A picture handed out by DrawMap and still held by its receiver shares these pixels, so it gets
  // left alone and Target becomes a new copy.
  if (Target.size() != Source.size() || Target.format() != Source.format() || !Target.isDetached()) {
    Target = Source.copy();
    return;
  }
  // Same size and format mean the same line length, so the whole buffer goes over in one piece.
  std::memcpy(Target.bits(), Source.constBits(), size_t(Source.sizeInBytes()));
}

// The most threads a picture shares its work out to.
size_t MaxThreads()
{
  // hardware_concurrency may give 0 when the number is unknown, which becomes 1; 16 becomes 4.
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
}

// Work(0) .. Work(Count - 1) at once, Work(0) on the calling thread.
void RunOnThreads(size_t Count, const std::function<void(size_t)>& Work)
{
  // Returns after every worker has ended, so Work may refer to the caller's locals. Work must not
  // throw: an exception would end the program. With Count 1 no thread is started.
  std::vector<std::thread> workers;
  for (size_t index = 1; index < Count; ++index) {
    workers.emplace_back(Work, index);
  }
  Work(0);
  for (std::thread& worker : workers) {
    worker.join();
  }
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
  // Centres the picture in the panel: 1000 pixels in a panel of 600 start at -200 and are cut on
  // both sides, 600 in a panel of 800 start at 100.
  return {-RoundEven((WorldBitMap.width() - PanelSize.width()) / 2.0),
          -RoundEven((WorldBitMap.height() - PanelSize.height()) / 2.0)};
}

void TMapPicture::PasteToCanvas(QPainter& Canvas, const QImage& Picture, QSize PanelSize) const
{
  // A picture smaller than the panel leaves a border, which this fill covers.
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
  const quint64 rx = RadioServices() != nullptr ? RadioServices()->ActiveFreqRx() : 0;
  const quint64 tolerance = FreqSpotDelta;
  for (const auto& spot : spots) {
    // The smaller frequency is taken from the larger because the type is unsigned: a spot 100 Hz
    // below the radio would otherwise be nearly 2^64 away. The flags are part of the key, so
    // tuning redraws the layer only when a spot changes sides.
    key.OnFrequency.push_back((spot.Freq > rx ? spot.Freq - rx : rx - spot.Freq) < tolerance);
  }
  // The key also holds the map's cacheKey, which changes when its pixels are written, so new
  // shading or a new projection leads here too.
  if (!FListLayerKey || !(*FListLayerKey == key)) {
    CopyPicture(WorldBitMap, FListLayer);
    if (ShowPrefix) {
      DrawPrefixes(FListLayer);
    }
    DrawListLayer(spots, key.OnFrequency);
    // Moved only now, because DrawListLayer still reads OnFrequency from the key.
    FListLayerKey = std::move(key);
  }
  CopyPicture(FListLayer, FPicture);
  {
    // The inner block ends the painter before the picture is handed out.
    QPainter canvas(&FPicture);
    DrawDXPath(canvas, Caption);
  }
  return FPicture;
}

void TMapPicture::DrawPrefixes(QImage& Picture)
{
  std::vector<TLabelXY> labels;
  QSet<QString> labelled;
  for (int i = 0; i <= LastCountryIndex(); ++i) {
    TCountryData data;
    GetCountryDataByIndex(i, data);
    // Several table entries can share a main prefix; the first one gives the label its position.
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

void TMapPicture::DrawListLayer(const TSpots& Spots, const std::vector<bool>& OnFrequency)
{
  TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
  std::vector<TPathKey> paths;
  paths.reserve(Spots.size() + overlay.SelectedCalls.size());
  std::vector<TListEntry> entries;
  entries.reserve(paths.capacity());
  // Spots off the radio's frequency first, the ones on it over them, then
  // the selected QSOs.
  for (const bool onFrequencyPass : {false, true}) {
    for (size_t i = 0; i < Spots.size(); ++i) {
      if (OnFrequency[i] == onFrequencyPass) {
        entries.push_back(
            {{Spots[i].Spotter.Coord, Spots[i].DX.Coord}, onFrequencyPass ? lsSpotOnFrequency : lsSpotOffFrequency});
      }
    }
  }
  for (const auto& selected : overlay.SelectedCalls) {
    entries.push_back({{selected.MyCoord, selected.DXCall.Coord}, lsSelected});
  }
  for (const TListEntry& entry : entries) {
    paths.push_back(entry.Path);
  }
  // UpdatePathShapes first gives each path its place in FPathShapes. The threads then only fill
  // places that exist, and the lookups below cannot miss.
  ProjectAndFindPixels(UpdatePathShapes(paths), entries);
  // Taken before the painter opens, since bits() may move the layer to new memory. Kept pixels and
  // directly drawn entries then go to the same buffer in turn, which keeps the order of entries.
  auto* pixels = reinterpret_cast<QRgb*>(FListLayer.bits());
  QPainter canvas(&FListLayer);
  // A clip of the whole picture changes no pixel but lets the raster engine
  // write the thin lines' pixels directly: three times as fast.
  canvas.setClipRect(FListLayer.rect());
  for (const TListEntry& entry : entries) {
    const TEntryPixels& kept = FPathShapes.at(entry.Path).Pixels[entry.Style];
    if (kept.Direct) {
      DrawListEntry(canvas, entry);
      continue;
    }
    for (size_t i = 0; i < kept.Offsets.size(); ++i) {
      pixels[kept.Offsets[i]] = kept.Colors[i];
    }
  }
  // Drawn last, so these points lie over all paths.
  for (const auto& spotter : CopyOf(overlay.WhoSpotMy)) {
    SetMapCanvasStyle(canvas, 1, MapColors.SelfSpotColor, MapColors.SelfSpotColor, Qt::SolidPattern, Qt::SolidLine);
    DrawPoint(canvas, spotter.CallData.Coord);
  }
}

// Draws one spot or selected QSO, either into the layer itself or into a thread's frame, so it
// must not change any member. A selected QSO has no branch of its own and keeps the thin solid red
// pen of the point. When both ends fall on the same pixel, the first point is all there is.
void TMapPicture::DrawListEntry(QPainter& Canvas, const TListEntry& Entry) const
{
  RedPoint(Canvas);
  DrawPoint(Canvas, Entry.Path.From);
  if (Entry.Style == lsSpotOnFrequency) {
    SetMapCanvasStyle(Canvas, 2, cOnFrequencyPen, cRed, Qt::SolidPattern, Qt::SolidLine);
  } else if (Entry.Style == lsSpotOffFrequency) {
    SetMapCanvasStyle(Canvas, 1, cOffFrequencyPen, cRed, Qt::NoBrush, Qt::DotLine);
  }
  const TPathShape& shape = FPathShapes.at(Entry.Path);
  if (shape.Drawn) {
    DrawPathShape(Canvas, shape, QString(), false);
  }
}

// Each path becomes one piece of work, so no two threads write the same shape. FPathShapes itself
// must not gain or lose entries while they run.
void TMapPicture::ProjectAndFindPixels(const std::vector<TPathKey>& Unprojected, const std::vector<TListEntry>& Entries)
{
  // One piece of work per path: its projection when it is new, then the
  // pixels of its entries not yet known.
  struct TWork {
    const TPathKey* Path;
    TPathShape* Shape;
    bool Project;
    std::vector<TListStyle> Styles;
  };
  std::vector<TWork> works;
  // Keyed by the address of the shape, which an unordered_map does not move when it grows.
  std::unordered_map<const TPathShape*, size_t> workOf;
  // Gives the path's work, made on the first call. The reference holds until the next call, which
  // may enlarge the vector.
  const auto workFor = [&](const TPathKey& Path, bool Project) -> TWork& {
    const auto shape = FPathShapes.find(Path);
    const auto [at, added] = workOf.emplace(&shape->second, works.size());
    if (added) {
      works.push_back({&shape->first, &shape->second, Project, {}});
    }
    return works[at->second];
  };
  // New paths come first so that their work is made with Project true; the entries below then find
  // that work and just add their styles.
  for (const TPathKey& path : Unprojected) {
    workFor(path, true);
  }
  for (const TListEntry& entry : Entries) {
    TEntryPixels& pixels = FPathShapes.at(entry.Path).Pixels[entry.Style];
    if (!pixels.Found) {
      // Found now, so that a second entry of the same path and style is not
      // drawn twice.
      pixels.Found = true;
      workFor(entry.Path, false).Styles.push_back(entry.Style);
    }
  }
  // Below this many paths a thread costs more than it saves.
  constexpr size_t cPathsPerThread = 32;
  // 100 paths give 3 threads where the machine allows them; 20 give 0, raised to 1.
  const size_t threads = std::clamp<size_t>(works.size() / cPathsPerThread, 1, MaxThreads());
  // Each thread takes the next path left, so a thread that gets little time
  // on a busy machine holds up no share of its own.
  std::atomic<size_t> next{0};
  RunOnThreads(threads, [&](size_t) {
    // One frame per thread, used again for each of its entries.
    TFrame frame;
    for (size_t i = next++; i < works.size(); i = next++) {
      TWork& work = works[i];
      if (work.Project) {
        TPathShape projected = ProjectPath(work.Path->From, work.Path->To);
        // The Found marks were set before the threads started. Without this move the new shape
        // would lose them, and the same pixels would be searched again at the next drawing.
        projected.Pixels = std::move(work.Shape->Pixels);
        *work.Shape = std::move(projected);
      }
      for (const TListStyle style : work.Styles) {
        FindEntryPixels({*work.Path, style}, work.Shape->Pixels[style], frame);
      }
    }
  });
}

// Boxes that together must cover every pixel the entry can touch: a pixel outside them is not
// found and would be absent from the map. They may overlap, which FindEntryPixels allows for.
std::vector<QRect> TMapPicture::SearchedRects(const TListEntry& Entry, const TPathShape& Shape) const
{
  // The round points reach 3 pixels from their centres; a thin line's
  // pixels lie within two of its stroke (the painter skips a point closer
  // than a pixel to the last one), a wide pen's within three.
  const int reach = Entry.Style == lsSpotOnFrequency || Options.DrawAzimuth ? 3 : 2;
  constexpr int cPointReach = 3 + 1;
  // A box from a point to itself is one pixel, so widened by 4 on each side it measures 9 by 9.
  std::vector<QRect> rects{QRect(Shape.Ends.From, Shape.Ends.From), QRect(Shape.Ends.To, Shape.Ends.To)};
  for (QRect& point : rects) {
    point.adjust(-cPointReach, -cPointReach, cPointReach, cPointReach);
  }
  if (!Shape.Drawn) {
    return rects;
  }
  // Each line in pieces short enough that their boxes hug it.
  constexpr int cPieceSteps = 16;
  for (const QPolygon& stroke : StrokesOf(Shape)) {
    for (int i = 0; i + 1 < stroke.size(); ++i) {
      const QPoint a = stroke[i];
      const QPoint b = stroke[i + 1];
      // The longer axis divided by 16, rounded up: 40 pixels give 3 pieces, and a stroke without
      // length still gives 1.
      const int pieces =
          std::max(1, (std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) + cPieceSteps - 1) / cPieceSteps);
      QPoint start = a;
      for (int piece = 1; piece <= pieces; ++piece) {
        // Counted from the stroke's start, so rounding does not add up and the last piece ends
        // exactly on b. From (0, 0) to (40, 10) the ends are (13, 3), (27, 7) and (40, 10).
        const QPoint end = a + (b - a) * piece / pieces;
        rects.push_back(QRect(start, end).normalized().adjusted(-reach, -reach, reach, reach));
        start = end;
      }
    }
  }
  return rects;
}

// Draws the entry alone into a small frame and notes each coloured pixel by its offset in the
// picture. Later layers can then copy these pixels instead of drawing the line again.
void TMapPicture::FindEntryPixels(const TListEntry& Entry, TEntryPixels& Pixels, TFrame& Frame) const
{
  const TPathShape& shape = FPathShapes.at(Entry.Path);
  const std::vector<QRect> searched = SearchedRects(Entry, shape);
  QRect bounds;
  for (const QRect& rect : searched) {
    bounds |= rect;
  }
  // Room for what the painter may reach beyond the searched pixels; the
  // frame keeps the picture's left and top edges where the entry comes near
  // them, so that the entry is drawn there as in the picture.
  constexpr int cRoom = 4;
  bounds.adjust(-cRoom, -cRoom, cRoom, cRoom);
  const QPoint origin(std::max(0, bounds.left()), std::max(0, bounds.top()));
  const int width = bounds.right() + 1 - origin.x();
  const int height = bounds.bottom() + 1 - origin.y();
  // Larger entries are drawn directly (a zoomed picture's long paths).
  constexpr qint64 cMostFramePixels = qint64(1) << 22;
  const size_t framePixels = size_t(width) * size_t(height);
  if (qint64(framePixels) > cMostFramePixels) {
    // Found is already set, so the entry stays with direct drawing until its shape is dropped. The
    // limit is 4194304 pixels, as in a frame of 2048 by 2048.
    Pixels.Direct = true;
    return;
  }
  // The buffer grows but does not shrink. Its new memory has no defined content, which is why the
  // searched boxes are cleared below.
  if (Frame.Size < framePixels) {
    Frame.Bits = std::make_unique_for_overwrite<QRgb[]>(framePixels);
    Frame.Size = framePixels;
  }
  const QRect frameRect(0, 0, width, height);
  std::vector<QRect> inFrame;
  inFrame.reserve(searched.size());
  for (const QRect& rect : searched) {
    // Cut to the frame so that clearing and searching stay inside the buffer; a box wholly outside
    // becomes empty and its loops do not run.
    inFrame.push_back(rect.translated(-origin) & frameRect);
  }
  const auto row = [&Frame, width](int Y) { return Frame.Bits.get() + size_t(Y) * size_t(width); };
  // Only the searched pixels are cleared: the painter draws nowhere else.
  for (const QRect& rect : inFrame) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      std::fill_n(row(y) + rect.left(), rect.width(), QRgb(0));
    }
  }
  QImage frame(reinterpret_cast<uchar*>(Frame.Bits.get()), width, height, width * 4, QImage::Format_RGB32);
  {
    QPainter canvas(&frame);
    // Set before the shift, so the clip is in frame coordinates. After the shift, with origin
    // (100, 50), picture point (120, 60) lands on (20, 10).
    canvas.setClipRect(frameRect);
    canvas.translate(-origin);
    DrawListEntry(canvas, Entry);
  }
  const int pictureWidth = WorldBitMap.width();
  const int pictureHeight = WorldBitMap.height();
  // Every pixel drawn is not 0 (RGB32 has its alpha byte set); each is
  // taken once, and what falls outside the picture was clipped there.
  for (const QRect& rect : inFrame) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      QRgb* pixels = row(y);
      const int pictureY = y + origin.y();
      for (int x = rect.left(); x <= rect.right(); ++x) {
        if (pixels[x] == 0) {
          continue;
        }
        const int pictureX = x + origin.x();
        // The frame may reach past the right and bottom edges. Without this test a pixel beyond
        // the right edge would get an offset in the next row.
        if (pictureX < pictureWidth && pictureY < pictureHeight) {
          // Rows follow each other without gaps at 4 bytes a pixel: x 5, y 2 in a picture 1000
          // wide is offset 2005.
          Pixels.Offsets.push_back(quint32(pictureY) * quint32(pictureWidth) + quint32(pictureX));
          Pixels.Colors.push_back(pixels[x]);
        }
        // Boxes overlap where pieces meet; the 0 keeps the next box from taking this pixel again.
        pixels[x] = 0;
      }
    }
  }
}

void TMapPicture::DrawDXPath(QPainter& Canvas, QString& Caption)
{
  const TCallMapData& dx = ShowCallToCallOnMaps().DX;
  // Both stay 0 when home and DX fall on the same pixel, and the caption then shows 0 for them.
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

// Distance and Azimuth are left untouched when no line is drawn, so the caller must set them
// first.
void TMapPicture::DrawCallToCallLine(QPainter& Canvas, const TCoordinate& FromCoord, const TCallMapData& ToCall,
                                     bool ShowToCallLabel, double& Distance, double& Azimuth)
{
  const TPathShape shape = ProjectPath(FromCoord, ToCall.Coord);
  if (shape.Drawn) {
    Distance = shape.Distance;
    Azimuth = shape.Azimuth;
    DrawPathShape(Canvas, shape, ToCall.Call, ShowToCallLabel);
  }
}

// Works out a path without drawing it or changing a member, since worker threads call it for
// different paths at once.
TMapPicture::TPathShape TMapPicture::ProjectPath(const TCoordinate& From, const TCoordinate& To) const
{
  TPathShape shape;
  TPathEnds& ends = shape.Ends;
  ends.FromVisible = Internal_LatLonToXY(From.Lat, From.Lon, ends.From.rx(), ends.From.ry());
  ends.ToVisible = Internal_LatLonToXY(To.Lat, To.Lon, ends.To.rx(), ends.To.ry());
  // Decided on pixels, not on coordinates: two near places can count as one on a small map and as
  // two on a zoomed one.
  shape.Drawn = ends.From != ends.To;
  if (shape.Drawn) {
    shape.Distance = GetDistance(From.Lat, From.Lon, To.Lat, To.Lon);
    shape.Azimuth = GetAzimuth(From.Lat, From.Lon, To.Lat, To.Lon);
    // TracePath receives the shape itself, so the ends, distance and azimuth are filled in before
    // it.
    shape.Lines = TracePath(From, shape);
  }
  return shape;
}

// Keys compare by their bits, so that a position that is not a number still
// finds its own shape.
bool TMapPicture::TPathKey::operator==(const TPathKey& Other) const
{
  // Needs a key without padding bytes. 0.0 and -0.0 count as different, which costs no more than a
  // second shape.
  return std::memcmp(this, &Other, sizeof(TPathKey)) == 0;
}

size_t TMapPicture::TPathKeyHash::operator()(const TPathKey& Key) const
{
  size_t hash = 0;
  for (const double value : {Key.From.Lat, Key.From.Lon, Key.To.Lat, Key.To.Lon}) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    // Each step multiplies before mixing in the next value, so a path and its reverse generally
    // hash differently. Working on the bits keeps the hash in step with the comparison above.
    hash = hash * 1000003 ^ std::hash<quint64>()(bits);
  }
  return hash;
}

// Makes FPathShapes hold exactly the given paths and returns those that still need projecting.
// With A and B held and B, C, C asked for, B keeps its shape, A is dropped, and C gets an empty
// shape and is returned once.
std::vector<TMapPicture::TPathKey> TMapPicture::UpdatePathShapes(const std::vector<TPathKey>& Paths)
{
  // Whatever the kept shapes and pixel offsets depend on. The width matters even with an equal
  // projection, as an offset is y times width plus x.
  std::vector<double> state = ProjectionState();
  state.push_back(WorldBitMap.width());
  state.push_back(WorldBitMap.height());
  // The kept pixels of the paths from the azimuthal map's centre follow it.
  state.push_back(Options.DrawAzimuth);
  if (state != FPathShapesState) {
    FPathShapes.clear();
    FPathShapesState = std::move(state);
  }
  TPathShapes kept;
  std::vector<TPathKey> missing;
  for (const TPathKey& path : Paths) {
    if (kept.count(path) != 0) {
      continue;
    }
    const auto old = FPathShapes.find(path);
    if (old != FPathShapes.end()) {
      kept.emplace(path, std::move(old->second));
    } else {
      missing.push_back(path);
      kept.emplace(path, TPathShape());
    }
  }
  FPathShapes = std::move(kept);
  return missing;
}

void TMapPicture::DrawFarPoint(QPainter& Canvas, QPoint Point, const QString& Call, double Azimuth,
                               bool ShowLabel) const
{
  SetMapCanvasStyle(Canvas, 1, cRed, cBlue, Qt::SolidPattern, Qt::SolidLine);
  Canvas.drawEllipse(Point, 3, 3);
  const bool showCall = Options.ShowCalls && !Call.isEmpty();
  // An empty call with the azimuth switched off would leave a box without text.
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
  // Pixels in the colour around the map stay as they are, so the night does not shade the
  // surroundings. The alpha byte is masked off on both sides of the comparison.
  const QRgb outmap = ColorToQColor(MapColors.OutmapColor).rgb() & 0xFFFFFF;
  const int width = std::min(WorldBitMap.width(), Night.width());
  const int height = std::min(WorldBitMap.height(), Night.height());
  // Stops at 0: with an amount of 48, 200 becomes 152 and 30 becomes 0.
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

void TMapPicture::DrawPoint(QPainter& Canvas, const TCoordinate& Coord) const
{
  QPoint point;
  if (Internal_LatLonToXY(Coord.Lat, Coord.Lon, point.rx(), point.ry())) {
    Canvas.drawEllipse(point, 3, 3);
  }
}

// The ring may enclose the night or the lit part. In the first case the mask starts at 0 and the
// inside becomes 255; in the second it starts at 255 and the inside becomes 0.
void TMapPicture::FillNightMask(QImage& Mask, const TPolygonPoints& Ring, bool NightInside)
{
  Mask.fill(NightInside ? 0 : 255);
  QPainter canvas(&Mask);
  // An outline would widen the filled area by its own pixels.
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
    // This painter has to end before DarkenMasked writes to the lines of the same picture.
    QPainter canvas(&WorldBitMap);
    DrawSunGlyph(canvas, QPoint(X_Sun, Y_Sun));
  }
  QImage mask(WorldBitMap.size(), QImage::Format_Grayscale8);
  // The two passes add up: a channel of 200 goes to 152 under the first mask and to 88 where the
  // second covers it too.
  for (const auto& [distance, amount] : {std::pair{10000.0, 48}, std::pair{11500.0, 64}}) {
    FillNight(distance, mask);
    DarkenMasked(mask, amount);
  }
}

std::vector<TCoordinate> TMapPicture::PathPoints(const TCoordinate& From, double Azimuth, double Distance)
{
  std::vector<TCoordinate> points;
  // Both ends are left out: 350 km give points at 100, 200 and 300, 300 km give 100 and 200, and
  // 100 km or less give none.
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
    // Measured from the last point kept, not from the neighbour, so many small steps still add up.
    // With a limit of 3, x values 0, 1, 2, 3, 4 on one row keep 0 and 3.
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
  // One point per degree round the sun's position. First 0 gives 361 points whose last repeats the
  // first direction, First 1 gives 360 different ones.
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
  // Left before anything is written, so a refused size keeps the former picture and the caller's
  // values.
  if (size.width() < 50 || size.height() < 50) {
    return false;
  }
  WorldBitMap = NewPicture(size, MapColors.OutmapColor);
  CX = size.width() / 2;
  CY = size.height() / 2;
  // Half the shorter side, so the disc fits: 800 by 600 gives centre (400, 300) and radius 300.
  R = size.height() < size.width() ? CY : CX;
  return true;
}

QImage TMapPicture::NewPicture(QSize Size, TColor Color)
{
  // The pixel loops above read and write whole QRgb values, which needs this 32-bit format. New
  // image memory has no defined content until it is filled.
  QImage picture(Size, QImage::Format_RGB32);
  picture.fill(ColorToQColor(Color));
  return picture;
}
