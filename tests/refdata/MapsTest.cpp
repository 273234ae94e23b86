// The world-map data, the three map projections and pictures, the overlay
// store's selected QSOs and the map windows' entry points.

#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "controls/gui/PanelQZ.h"
#include "logstore/MapSelectedQSOs.h"
#include "refdata/AzimuthMap.h"
#include "refdata/FlatMap.h"
#include "refdata/GlobeMap.h"
#include "refdata/WorldMap.h"
#include "refdata/gui/GlobeForm.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The radio is tuned to FreqHz; no per-frequency profile, no lock sign.
class TFakeRadioServices final : public TRadioServices {
public:
  explicit TFakeRadioServices(quint64 Freq) : FFreqHz(Freq) {}
  quint64 ActiveFreqRx() const override { return FFreqHz; }
  // -1 stands for no profile, which agrees with the false returned by GetProfileForFreq.
  int GetProfileIndexForFreq(double) const override { return -1; }
  bool GetProfileForFreq(int, TProfileStation&) const override { return false; }
  void ShowFreqLockSign(bool) const override {}

private:
  quint64 FFreqHz;
};

// The fields stand in the order of the file: number, latitude, longitude, two bytes each.
struct TRecord {
  quint16 Number;
  qint16 Lat;
  qint16 Lon;
};

// Writes each field little-endian at a fixed offset, so the bytes depend neither on the host's
// byte order nor on struct padding. {1, 10, 20} becomes 01 00 0A 00 14 00.
QByteArray Records(const std::vector<TRecord>& Items)
{
  QByteArray bytes;
  for (const TRecord& item : Items) {
    char record[6];
    qToLittleEndian<quint16>(item.Number, record);
    qToLittleEndian<qint16>(item.Lat, record + 2);
    qToLittleEndian<qint16>(item.Lon, record + 4);
    bytes.append(record, 6);
  }
  return bytes;
}

class WorldMapFile : public ::testing::Test {
protected:
  // The loaded map and its folder are global. Both are reset here, before FDir is destroyed and
  // deletes the folder they came from.
  void TearDown() override
  {
    FreeWorldMap();
    SetWorldMapFolder(QString());
  }
  // Writes under the name that LoadWorldMap looks for, replacing what an earlier call wrote. The
  // QFile is destroyed on return, which flushes and closes it before the caller reads the file by
  // the returned name.
  QString Write(const QByteArray& Bytes)
  {
    QFile file(FDir.path() + "/World.dat");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return file.fileName();
  }
  QTemporaryDir FDir;
};

TEST_F(WorldMapFile, GroupsEndAtEachChangeOfNumberAndTheLastGroupIsNotKept)
{
  TPolygonsArray polygons;
  // Groups 1, 2, 3: group 3 is the file's last and is dropped.
  ASSERT_TRUE(ReadWorldMapFile(Write(Records({{1, 10, 20}, {1, 11, 21}, {2, -5, -6}, {3, 0, 0}})), polygons));
  ASSERT_EQ(polygons.size(), 2u);
  // Records hold latitude first, points hold longitude as x: {1, 10, 20} becomes QPoint(20, 10).
  EXPECT_EQ(polygons[0], QPolygon({QPoint(20, 10), QPoint(21, 11)}));
  EXPECT_EQ(polygons[1], QPolygon({QPoint(-6, -5)}));
  // 13 bytes are two records; the odd byte is ignored.
  ASSERT_TRUE(ReadWorldMapFile(Write(Records({{1, 1, 2}, {2, 3, 4}}) + QByteArray(1, '\x07')), polygons));
  // The array still held two polygons from the read before, so a size of 1 also shows that a read
  // replaces the contents instead of adding to them.
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0], QPolygon({QPoint(2, 1)}));
  // One group only: nothing is kept.
  ASSERT_TRUE(ReadWorldMapFile(Write(Records({{1, 1, 2}, {1, 3, 4}, {1, 5, 6}})), polygons));
  // The read itself succeeds with an empty list; it is LoadWorldMap, in the next test, that turns
  // such a list into a failure.
  EXPECT_TRUE(polygons.empty());
}

TEST_F(WorldMapFile, LoadWorldMapReportsAMissingFileButNotAnEmptyList)
{
  SetWorldMapFolder(FDir.path());
  EXPECT_FALSE(LoadWorldMap());
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(QStringLiteral("World.dat file not found!")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
  // Cleared so that the count after the second load covers that load alone.
  TestMessages().Clear();
  Write(Records({{1, 1, 2}}));
  // One record makes one group, and the last group is dropped, so the list is empty: the load
  // fails, but without a message.
  EXPECT_FALSE(LoadWorldMap());
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(WorldMapFile, TheShippedFileKeepsEveryCoastlineThroughItsClosingGroup)
{
  TPolygonsArray polygons;
  ASSERT_TRUE(ReadWorldMapFile(TestProgramFolder() + "/World.dat", polygons));
  ASSERT_GT(polygons.size(), 1000u);
  for (const TPolygonPoints& polygon : polygons) {
    ASSERT_GE(polygon.size(), 3);
    // Rings are closed, and every point is a real position.
    EXPECT_EQ(polygon.first(), polygon.last());
    for (const QPoint& point : polygon) {
      // Coordinates are in minutes of arc: 90 * 60 = 5400 for latitude and 180 * 60 = 10800 for
      // longitude.
      ASSERT_LE(std::abs(point.y()), 5400);
      ASSERT_LE(std::abs(point.x()), 10800);
    }
  }
}

TEST(PointInPolygon, CountsCrossingsOnBothSides)
{
  const QPolygon open{QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)};
  // The same square with its first point repeated at the end. The extra edge has no length and
  // must not change any answer.
  const QPolygon closed = QPolygon(open) << QPoint(0, 0);
  struct TCase {
    QPoint P;
    bool Inside;
    // A point on a vertical edge has one crossing on one side and none on the other, and is
    // expected to count as outside. A point right of the square has two on its left, an even
    // number. The span of an edge includes its lower y, so at y = 0 both vertical edges still
    // count.
    const char* Why;
  } cases[] = {
      {{5, 5}, true, "centre"},
      {{10, 5}, false, "on the right vertical edge"},
      {{0, 5}, false, "on the left vertical edge"},
      {{15, 5}, false, "right of the square"},
      {{5, -1}, false, "below it"},
      {{5, 0}, true, "the bottom edge is in the half-open span"},
  };
  for (const TCase& c : cases) {
    // The second argument is the index of the last point, not the number of points, hence size -
    // 1.
    EXPECT_EQ(PointInPolygon(open, int(open.size()) - 1, c.P), c.Inside) << c.Why << " (open)";
    EXPECT_EQ(PointInPolygon(closed, int(closed.size()) - 1, c.P), c.Inside) << c.Why << " (closed)";
  }
  // -1 is the last index of a polygon without points, and nothing lies inside that.
  EXPECT_FALSE(PointInPolygon(open, -1, QPoint(5, 5)));
}

TEST(MapLabelBox, StaysThreePixelsInsideThePicture)
{
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter canvas(&picture);
  const QRect free = DrawMapLabelBox(canvas, 10, 10, QStringLiteral("45°/225°"), QStringLiteral("K1ABC"));
  // With room to spare the box starts three pixels right of and below the given point: 10 + 3 =
  // 13.
  EXPECT_EQ(free.topLeft(), QPoint(13, 13));
  const QRect corner = DrawMapLabelBox(canvas, 195, 95, QStringLiteral("45°/225°"), QStringLiteral("K1ABC"));
  // At (195, 95) the box would run off the picture, so it is pushed back until three pixels stay
  // free: 200 - 3 = 197 and 100 - 3 = 97. The sum is used because QRect::right() is one less than
  // x + width.
  EXPECT_EQ(corner.x() + corner.width(), 197);
  EXPECT_EQ(corner.y() + corner.height(), 97);
  EXPECT_EQ(corner.height(), free.height());
  const QRect one = DrawMapLabelBox(canvas, 50, 10, QString(), QStringLiteral("K1ABC"));
  EXPECT_EQ(one.height() * 2, free.height()) << "an empty line takes no row";
  // With both lines empty there is nothing to show, and the returned rectangle is empty.
  EXPECT_TRUE(DrawMapLabelBox(canvas, 50, 10, QString(), QString()).isEmpty());
  canvas.end();
  EXPECT_EQ(picture.pixel(corner.topLeft()), qRgb(255, 251, 240));
}

TEST(MapPointHint, GivesPathsPositionAndLocator)
{
  // Longitude comes before latitude. The second bearing is the opposite one, 270 - 180 = 90.
  // Distance and degrees are rounded for display, but the locator comes from the exact position:
  // 40.6 N, 75.4 W gives FN20HO, while the rounded 41 N, 75 W would lie in FN21.
  EXPECT_EQ(MapPointHintText(270, 1234.4, -75.4, 40.6).toStdString(), "270°/90°/1234 km.\r\n41° N.  75° W.\r\nFN20HO");
}

// ---- Pictures

class MapPictures : public ::testing::Test {
protected:
  // Loads the shipped map once for all tests of a suite, as the pictures only read it. A fixture
  // derived from this class is a suite of its own and loads the map again.
  static void SetUpTestSuite()
  {
    SetWorldMapFolder(TestProgramFolder());
    ASSERT_TRUE(LoadWorldMap());
  }
  static void TearDownTestSuite()
  {
    FreeWorldMap();
    SetWorldMapFolder(QString());
  }
  // Colours and the DX path are global and outlive a test, so each test starts from the defaults;
  // the expected pixel colours rely on that.
  void SetUp() override
  {
    MapColors = TMapColors();
    ShowCallToCallOnMaps().DX = TCallMapData();
  }
  // At this moment the pictures put the sun within half a degree of latitude 0, longitude 0, so
  // distances from the sun can be worked out from the position alone.
  static QDateTime Equinox() { return QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC); }
  // Reads the land picture, without overlays. The map must have been rebuilt, and the position
  // must be one the projection shows, since the result of the conversion is not looked at. The
  // mask drops the alpha byte, so the value compares with plain 0xRRGGBB constants.
  static QRgb PixelAt(const TMapPicture& Map, double Lat, double Lon)
  {
    int x = 0;
    int y = 0;
    Map.Internal_LatLonToXY(Lat, Lon, x, y);
    return Map.WorldBitMap.pixel(x, y) & 0xFFFFFF;
  }
  static constexpr QRgb Water = 0x00FFFF;
  static constexpr QRgb Land = 0x00FF00;
};

TEST_F(MapPictures, TheFlatMapDrawsLandAndSeaWhereTheyAre)
{
  TFlatMapPicture map;
  ASSERT_TRUE(map.Rebuild(QSize(720, 400), Equinox()));
  map.WorldBitMap.save("/tmp/maps-flat.png");
  // The picture keeps the 360 by 180 shape of the degrees: 720 pixels of width allow 360 of
  // height, two pixels to a degree, and 40 rows of the panel stay unused.
  EXPECT_EQ(map.WorldBitMap.size(), QSize(720, 360));
  const struct {
    double Lat, Lon;
    QRgb Colour;
    const char* Where;
  } points[] = {
      {15, 20, Land, "Chad"},
      {-25, 134, Land, "Australia"},
      {60, 100, Land, "Siberia"},
      {-10, -150, Water, "Pacific"},
      {-20, -20, Water, "Atlantic"},
      {-40, 80, Water, "Indian Ocean"},
      {-80, 60, Land, "Antarctica, below the date-line edge"},
  };
  for (const auto& p : points) {
    EXPECT_EQ(PixelAt(map, p.Lat, p.Lon) & 0xFFFFFF, p.Colour) << p.Where;
  }
}

TEST_F(MapPictures, TheNightSideIsDarkenedBeyondTheTerminatorAtAnEquinox)
{
  TFlatMapPicture map;
  map.Options.DrawShadow = true;
  ASSERT_TRUE(map.Rebuild(QSize(720, 400), Equinox()));
  EXPECT_NEAR(map.Sun_Lat, 0, 0.5);
  EXPECT_NEAR(map.Sun_Lon, 0, 0.5);
  // Pacific points at latitude -10, each side of the two shading rings.
  EXPECT_EQ(PixelAt(map, -10, -85), Water) << "9460 km from the sun: day";
  // The first ring takes 48 from each channel and the second another 64, 112 together. Red is 0 in
  // the water colour and cannot go lower.
  EXPECT_EQ(PixelAt(map, -10, -100), qRgb(0, 255 - 48, 255 - 48) & 0xFFFFFF) << "11100 km: the first ring";
  EXPECT_EQ(PixelAt(map, -10, -120), qRgb(0, 255 - 112, 255 - 112) & 0xFFFFFF) << "13300 km: both rings";
  // Shading has to reach both edges of the flat map, as the night lies across the date line.
  EXPECT_EQ(PixelAt(map, -40, 160), qRgb(0, 255 - 112, 255 - 112) & 0xFFFFFF) << "the Tasman Sea, east side";
}

TEST_F(MapPictures, EachProjectionTurnsBackIntoTheSamePosition)
{
  const std::pair<double, double> places[] = {{51.5, -0.1}, {-33.9, 151.2}, {35.7, 139.7}, {40.7, -74}, {-23, -43}};
  TFlatMapPicture flat;
  ASSERT_TRUE(flat.Rebuild(QSize(1440, 800), Equinox()));
  TGlobePicture globe;
  // Tilt and meridian are moved off their defaults so that the round trip goes through both
  // rotations.
  globe.Gradient_Beta = 20;
  globe.Gradient_Alfa = -30;
  ASSERT_TRUE(globe.Rebuild(QSize(1000, 1000), Equinox()));
  TAzimuthPicture azimuth;
  azimuth.Center_Lat = 50;
  azimuth.Center_Lon = 10;
  ASSERT_TRUE(azimuth.Rebuild(QSize(1000, 1000), Equinox()));
  for (TMapPicture* map : std::initializer_list<TMapPicture*>{&flat, &globe, &azimuth}) {
    for (const auto& [lat, lon] : places) {
      int x = 0;
      int y = 0;
      // A false result means that the position is not visible, so there is no pixel to turn back.
      if (!map->Internal_LatLonToXY(lat, lon, x, y)) {
        continue;  // the globe's back side
      }
      double backLat = 0;
      double backLon = 0;
      ASSERT_TRUE(map->PanelToLatLon(QPoint(x, y), map->WorldBitMap.size(), backLat, backLon));
      // Pixels are whole numbers, so some error is unavoidable: the flat map has 1440 / 360 = 4
      // pixels to a degree, and on the globe a pixel covers more degrees the nearer it lies to the
      // rim.
      EXPECT_NEAR(backLat, lat, 0.6) << lat << "," << lon;
      EXPECT_NEAR(backLon, lon, 0.6) << lat << "," << lon;
    }
  }
}

TEST_F(MapPictures, TheGlobeFacesItsCentralMeridian)
{
  TGlobePicture globe;
  ASSERT_TRUE(globe.Rebuild(QSize(400, 400), Equinox()));
  int x = 0;
  int y = 0;
  EXPECT_TRUE(globe.Internal_LatLonToXY(0, 0, x, y));
  EXPECT_EQ(QPoint(x, y), QPoint(globe.CX, globe.CY));
  EXPECT_TRUE(globe.Internal_LatLonToXY(0, 30, x, y));
  // The globe is seen from far away, so a point on the equator lies R * sin(longitude) from the
  // centre: with R = 200 in this panel, 200 * sin 30 = 100.
  EXPECT_EQ(QPoint(x, y), QPoint(globe.CX + 100, globe.CY));
  // Only points within 90 degrees of the centre are visible.
  EXPECT_FALSE(globe.Internal_LatLonToXY(0, 100, x, y)) << "the back side";
  // Dragging stops at a tilt of 90 and wraps the meridian.
  globe.Turn(-10, 400);
  EXPECT_EQ(globe.Gradient_Alfa, 90);
  // The meridian goes from 0 to -5 and is kept within the full circle as 355.
  EXPECT_EQ(globe.Gradient_Beta, 355);
}

TEST_F(MapPictures, TheAzimuthalMapPutsTheAntipodeOnTheRimAndScalesItsSpokes)
{
  TAzimuthPicture azimuth;
  azimuth.Center_Lat = 50;
  azimuth.Center_Lon = 10;
  ASSERT_TRUE(azimuth.Rebuild(QSize(500, 500), Equinox()));
  int x = 0;
  int y = 0;
  // (-50, -170) is the antipode of the centre (50, 10). It is as far away as a place can be, so
  // its distance from the centre pixel is the whole radius, give or take rounding.
  azimuth.Internal_LatLonToXY(-50, -170, x, y);
  EXPECT_NEAR(std::hypot(x - azimuth.CX, y - azimuth.CY), azimuth.R, 1);
  // The step is in degrees between spokes: 10 in the large picture, while in a picture only 90
  // pixels high the spokes thin out to one every 90 degrees.
  EXPECT_EQ(TAzimuthPicture::ScaleStep(QSize(500, 500)), 10);
  EXPECT_EQ(TAzimuthPicture::ScaleStep(QSize(300, 90)), 90);
  azimuth.Center_Lat = -89.5;
  ASSERT_TRUE(azimuth.Rebuild(QSize(500, 500), Equinox()));
  // From latitude -89.5 the north pole is 179.5 degrees away, due north, so it falls on the rim
  // straight above the centre.
  EXPECT_EQ(azimuth.PolePoint, QPoint(azimuth.CX, azimuth.CY - azimuth.R));
}

TEST_F(MapPictures, TheDXPathIsDrawnAndNamedInTheCaption)
{
  MyData.HomeCoordinate = {51.5, -0.1};
  ShowCallToCallOnMaps().DX = {QStringLiteral("K1ABC"), {40.7, -74}};
  TFlatMapPicture map;
  map.Options.ShowCalls = true;
  ASSERT_TRUE(map.Rebuild(QSize(720, 400), Equinox()));
  QString caption;
  const QImage picture = map.DrawMap(false, caption);
  // Azimuth and distance run from the home position to the DX station, and the locator is that of
  // the far end: 40.7 N, 74 W lies in FN30AQ.
  EXPECT_EQ(caption.toStdString(), "Az.= 288 °  Dist.= 5568 km.  WWLoc = FN30AQ");
  int x = 0;
  int y = 0;
  map.Internal_LatLonToXY(40.7, -74, x, y);
  EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0x0000FFu) << "the far point's blue centre";
  // The home position is global and SetUp does not reset it, so it is put back here for the tests
  // that follow.
  MyData.HomeCoordinate = {};
}

TEST_F(MapPictures, SpotsOnTheRadiosFrequencyAreDrawnOverTheOthersUntilTheSpotsChange)
{
  // The spots are added by call alone; the country tables supply the positions.
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  // Static, so the object is still alive if a failed ASSERT leaves the test before the pointer is
  // taken back at the end.
  static const TFakeRadioServices radio(14025000);
  SetRadioServices(&radio);
  TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
  // The same path twice, the one on frequency first in the list.
  overlay.AddSpots(QStringLiteral("K1ABC"), QStringLiteral("DL1AA"), 14025500, QDateTime());
  overlay.AddSpots(QStringLiteral("K1ABC"), QStringLiteral("DL1AA"), 7010000, QDateTime());
  TFlatMapPicture map;
  // A spot counts as on frequency within 1000 Hz of the radio: 14025500 is 500 Hz away, 7010000
  // far outside.
  map.FreqSpotDelta = 1000;
  ASSERT_TRUE(map.Rebuild(QSize(1440, 800), Equinox()));
  // The off-frequency line (RGB(255, 136, 136), dotted) lies under the
  // on-frequency one (RGB(165, 33, 15), 2 pixels wide) and never shows.
  const auto pixelsOf = [](const QImage& Picture, QRgb Colour) {
    int count = 0;
    for (int y = 0; y < Picture.height(); ++y) {
      for (int x = 0; x < Picture.width(); ++x) {
        count += (Picture.pixel(x, y) & 0xFFFFFF) == Colour ? 1 : 0;
      }
    }
    return count;
  };
  QString caption;
  const QImage both = map.DrawMap(false, caption);
  EXPECT_GT(pixelsOf(both, 0xA5210F), 100);
  // The on-frequency spot was added first, so drawing in list order would put the dotted line on
  // top. None of its pixels may show.
  EXPECT_EQ(pixelsOf(both, 0xFF8888), 0);
  overlay.ClearSpots();
  // There is no Rebuild in between: DrawMap itself has to notice that the spots are gone.
  EXPECT_EQ(pixelsOf(map.DrawMap(false, caption), 0xA5210F), 0) << "the spots' layer is drawn again";
  SetRadioServices(nullptr);
}

TEST_F(MapPictures, KeptPathsAreProjectedAgainWhenTheViewChanges)
{
  // Paths crossing the date line, over a pole and round the globe's rim.
  ShowCallToCallOnMaps().SetSelectedCalls({{{51.5, -0.1}, {QStringLiteral("JA1XX"), {35.7, 139.7}}},
                                           {{40.7, -74}, {QStringLiteral("VK2XX"), {-33.9, 151.2}}},
                                           {{-23, -43}, {QStringLiteral("UA0XX"), {64, 177}}}});
  QString caption;
  // Paints once in the old view so that there are kept paths to go stale, then changes the view,
  // rebuilds and paints again. Without the first DrawMap the comparison with a fresh picture would
  // prove nothing.
  const auto paintedAfter = [&caption](TMapPicture& Map, QSize Panel, const std::function<void()>& NewView) {
    EXPECT_TRUE(Map.Rebuild(Panel, Equinox()));
    Map.DrawMap(false, caption);
    NewView();
    EXPECT_TRUE(Map.Rebuild(Panel, Equinox()));
    return Map.DrawMap(false, caption);
  };
  const auto paintedAt = [&caption](TMapPicture& Map, QSize Panel) {
    EXPECT_TRUE(Map.Rebuild(Panel, Equinox()));
    return Map.DrawMap(false, caption);
  };
  {
    TGlobePicture turned;
    const QImage picture = paintedAfter(turned, QSize(500, 500), [&turned] { turned.Turn(120, -40); });
    TGlobePicture fresh;
    fresh.Turn(120, -40);
    // Comparing two QImages compares their contents, so one path left in the old projection would
    // fail the test.
    EXPECT_TRUE(picture == paintedAt(fresh, QSize(500, 500))) << "the globe turned";
  }
  {
    TAzimuthPicture moved;
    const QImage picture = paintedAfter(moved, QSize(500, 500), [&moved] { moved.Center_Lat = 35; });
    TAzimuthPicture fresh;
    fresh.Center_Lat = 35;
    EXPECT_TRUE(picture == paintedAt(fresh, QSize(500, 500))) << "the azimuthal map's centre moved";
  }
  {
    TFlatMapPicture zoomed;
    const QImage picture = paintedAfter(zoomed, QSize(720, 400), [&zoomed] { zoomed.FZoom = 2; });
    TFlatMapPicture fresh;
    fresh.FZoom = 2;
    EXPECT_TRUE(picture == paintedAt(fresh, QSize(720, 400))) << "the flat map zoomed";
  }
  // The overlay is shared by the whole program and SetUp clears only its DX entry, so the QSOs
  // have to be taken out here.
  ShowCallToCallOnMaps().ClearSelectedCalls();
}

// The lists' entries are drawn from their kept pixels: each paint must match,
// pixel for pixel, what the painter draws entry by entry: a spotter's or
// own point, the path in the list's pen, its far point; then the stations
// that spotted the own call and the DX path.
class KeptEntryPixels : public MapPictures {
protected:
  // The base class runs first because it resets the DX path and colours; home and radio are added
  // on top.
  void SetUp() override
  {
    MapPictures::SetUp();
    MyData.HomeCoordinate = {51.5, -0.1};
    SetRadioServices(&FRadio);
  }
  void TearDown() override
  {
    // The radio is a member of the fixture and dies with it, so the global pointer must be dropped
    // first.
    SetRadioServices(nullptr);
    TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
    overlay.ClearSpots();
    overlay.ClearWhoSpotMy();
    overlay.ClearSelectedCalls();
    overlay.DX = TCallMapData();
    MyData.HomeCoordinate = {};
  }
  // Spots on and off the radio's frequency, QSOs from the home (the
  // azimuthal map's centre) and from elsewhere, across the date line, over
  // the poles and round the globe's back, and stations that spotted the own
  // call. Shift moves the far ends of half of the QSOs.
  static void FillOverlay(int Shift)
  {
    TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
    overlay.ClearSpots();
    const TCoordinate spread[] = {{35.7, 139.7}, {-33.9, 151.2}, {64, 177}, {-23, -43},   {40.7, -74},
                                  {-54, -68},    {78, 15},       {0, 0},    {19.4, -155}, {-77, 166}};
    // Four of the twelve spots (0, 3, 6 and 9) are on frequency, 300 Hz from the radio. The two
    // place indexes differ by 2i + 1, which is odd, so no spot has both ends at the same place: i
    // = 4 takes places 4 and 3.
    for (int i = 0; i < 12; ++i) {
      overlay.SpotCalls.Add({{QStringLiteral("DX%1").arg(i), spread[i % 10]},
                             {QStringLiteral("SP%1").arg(i), spread[(i * 3 + 1) % 10]},
                             {},
                             i % 3 == 0 ? quint64(14025300) : quint64(7010000)});
    }
    std::vector<TShowCallToCallOnMaps::TSelectedCallsData> selected;
    for (int i = 0; i < 40; ++i) {
      const TCoordinate from = i % 4 == 0 ? TCoordinate{51.5, -0.1} : spread[(i + 5) % 10];
      // Each QSO lies i degrees further west, so the ten places give forty different ends, some
      // past the date line: i = 38 gives -155 - 38 = -193. Only odd i get the shift, so with Shift
      // = 3 twenty QSOs move and twenty stay as they were.
      const TCoordinate to = {spread[i % 10].Lat + (i % 2 ? Shift : 0), spread[i % 10].Lon - i};
      selected.push_back({from, {QStringLiteral("QSO%1").arg(i), to}});
    }
    overlay.SetSelectedCalls(selected);
    overlay.ClearWhoSpotMy();
    for (const char* spotter : {"JA1AA", "VK2AA", "W1AW"}) {
      overlay.AddWhoSpotMy(QString::fromLatin1(spotter));
    }
    overlay.DX = {QStringLiteral("K1ABC"), {40.7, -74}};
  }
  // What the painter draws over the land picture, entry by entry.
  static QImage PaintedByThePainter(TMapPicture& Map)
  {
    const auto red = [](QPainter& Canvas) {
      SetMapCanvasStyle(Canvas, 1, 0x0000FF, 0x0000FF, Qt::SolidPattern, Qt::SolidLine);
    };
    TShowCallToCallOnMaps& overlay = ShowCallToCallOnMaps();
    // A deep copy, so the painter leaves the map's own land picture untouched for the next
    // DrawMap.
    QImage picture = Map.WorldBitMap.copy();
    QPainter canvas(&picture);
    canvas.setClipRect(picture.rect());
    double distance = 0;
    double azimuth = 0;
    std::vector<TShowCallToCallOnMaps::TSpotCallsData> spots;
    // Copied into a vector because the spots are walked twice below.
    overlay.SpotCalls.ForDo([&spots](TShowCallToCallOnMaps::TSpotCallsData& Spot) { spots.push_back(Spot); });
    // Off-frequency spots go first and on-frequency ones over them, the order DrawMap has to keep.
    for (const bool onFrequencyPass : {false, true}) {
      for (const auto& spot : spots) {
        // Compares with the exact frequency FillOverlay uses, so the expected picture does not
        // depend on the tolerance being tested.
        if ((spot.Freq == 14025300) != onFrequencyPass) {
          continue;
        }
        // The line of the spot before left its own pen on the canvas, so the point's style is set
        // again each time.
        red(canvas);
        Map.DrawPoint(canvas, spot.Spotter.Coord);
        if (onFrequencyPass) {
          // These colours have blue in the high byte: 0x0F21A5 is RGB(165, 33, 15).
          SetMapCanvasStyle(canvas, 2, 0x0F21A5, 0x0000FF, Qt::SolidPattern, Qt::SolidLine);
        } else {
          SetMapCanvasStyle(canvas, 1, 0x8888FF, 0x0000FF, Qt::NoBrush, Qt::DotLine);
        }
        Map.DrawCallToCallLine(canvas, spot.Spotter.Coord, spot.DX, false, distance, azimuth);
      }
    }
    for (const auto& selected : overlay.SelectedCalls) {
      red(canvas);
      Map.DrawPoint(canvas, selected.MyCoord);
      // The path has no style of its own here: it takes the pen already set for the point.
      Map.DrawCallToCallLine(canvas, selected.MyCoord, selected.DXCall, false, distance, azimuth);
    }
    overlay.WhoSpotMy.ForDo([&](TShowCallToCallOnMaps::TWhoSpotMyData& Spotter) {
      SetMapCanvasStyle(canvas, 1, MapColors.SelfSpotColor, MapColors.SelfSpotColor, Qt::SolidPattern, Qt::SolidLine);
      Map.DrawPoint(canvas, Spotter.CallData.Coord);
    });
    // An image can have only one active painter, so this one must end before the next begins.
    canvas.end();
    // The DX path on top, with a painter of its own.
    QPainter top(&picture);
    const TCoordinate home{MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon};
    red(top);
    Map.DrawPoint(top, home);
    Map.DrawCallToCallLine(top, home, overlay.DX, true, distance, azimuth);
    return picture;
  }
  // Returns a count instead of yes or no, so a failure tells how far the pictures differ. Both
  // must have the same size, as two pictures from one Rebuild have.
  static int DifferentPixels(const QImage& A, const QImage& B)
  {
    int count = 0;
    for (int y = 0; y < A.height(); ++y) {
      for (int x = 0; x < A.width(); ++x) {
        count += A.pixel(x, y) != B.pixel(x, y) ? 1 : 0;
      }
    }
    return count;
  }
  // A first paint, one from the kept pixels, one after half of the QSOs
  // moved, each as the painter draws it.
  static void ExpectPaintsAsThePainter(TMapPicture& Map, QSize Panel, const char* Name)
  {
    Map.Options.ShowCalls = true;
    Map.Options.ShowAzimuth = true;
    Map.FreqSpotDelta = 1000;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next map.
    ASSERT_TRUE(Map.Rebuild(Panel, Equinox()));
    QString caption;
    FillOverlay(0);
    QImage drawn = Map.DrawMap(false, caption);
    EXPECT_EQ(DifferentPixels(drawn, PaintedByThePainter(Map)), 0) << Name << ", first paint";
    // Only the list of own-call spotters changes. Spots and QSOs stay, so this paint can use their
    // kept pixels, and the cleared points must not linger in it.
    ShowCallToCallOnMaps().ClearWhoSpotMy();
    drawn = Map.DrawMap(false, caption);
    EXPECT_EQ(DifferentPixels(drawn, PaintedByThePainter(Map)), 0) << Name << ", kept pixels";
    // Puts the own-call spotters back and moves the twenty odd-numbered QSOs, so entries with
    // valid kept pixels stand next to ones that must be drawn anew.
    FillOverlay(3);
    drawn = Map.DrawMap(false, caption);
    EXPECT_EQ(DifferentPixels(drawn, PaintedByThePainter(Map)), 0) << Name << ", half of the QSOs moved";
  }
  TFakeRadioServices FRadio{14025000};
};

TEST_F(KeptEntryPixels, EveryProjectionPaintsAsThePainter)
{
  // Needed because FillOverlay adds the stations that spotted the own call without positions.
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  {
    TFlatMapPicture flat;
    ExpectPaintsAsThePainter(flat, QSize(1000, 560), "flat map");
  }
  {
    TFlatMapPicture zoomed;
    // Enlarged, so parts of the world and of the paths can fall outside the panel.
    zoomed.FZoom = 3;
    ExpectPaintsAsThePainter(zoomed, QSize(700, 400), "zoomed flat map");
  }
  {
    TGlobePicture globe;
    globe.Turn(150, 20);
    ExpectPaintsAsThePainter(globe, QSize(700, 650), "globe");
  }
  for (const bool drawAzimuth : {false, true}) {
    TAzimuthPicture azimuth;
    // The centre is the home position, so every fourth QSO starts exactly in the middle of the
    // map.
    azimuth.Center_Lat = 51.5;
    azimuth.Center_Lon = -0.1;
    azimuth.Options.DrawAzimuth = drawAzimuth;
    ExpectPaintsAsThePainter(azimuth, QSize(650, 700), drawAzimuth ? "azimuth scale" : "azimuthal map");
  }
}

// ---- The overlay's selected QSOs from the log

class MapSelectedQSOs : public TLogStoreTest {};

TEST_F(MapSelectedQSOs, AddSelectedCallsTakesLocatorsAndFallsBackToTheCountry)
{
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  // Far from all the stations below, so a position taken from the own station cannot be mistaken
  // for one from a locator or country.
  MyData.HomeCoordinate = {10, 20};
  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
  FModule->CreateTable(QStringLiteral("Maps"));
  ASSERT_TRUE(FModule->SetLogName(QStringLiteral("Maps")));
  const struct {
    const char* Call;
    const char* Country;
    const char* WWLoc;
    const char* MyLocator;
    bool Selected;
  } qsos[] = {
      {"K1ABC", "K", "FN42", "JO01", true},  // both positions from locators
      {"DL1AA", "DL", "", "", true},         // the country, and the own station
      {"F5XX", "F", "JN18", "", false},      // not selected
  };
  for (const auto& qso : qsos) {
    // Clears the values of the QSO before, so that none of them carries over into this insert.
    ResetInsertParameters();
    SetValue(*FModule, "Call", QString::fromLatin1(qso.Call));
    SetValue(*FModule, "Country", QString::fromLatin1(qso.Country));
    SetValue(*FModule, "WWLoc", QString::fromLatin1(qso.WWLoc));
    SetValue(*FModule, "MyLocator", QString::fromLatin1(qso.MyLocator));
    SetValue(*FModule, "SelectField", qso.Selected);
    FModule->ExecuteInsertLogCommand();
  }
  TShowCallToCallOnMaps store;
  // Counts the refresh signals, each of which tells listeners that the lists have changed.
  QSignalSpy refreshes(&store, &TShowCallToCallOnMaps::ListsChanged);
  AddSelectedCalls(store, *FModule);
  ASSERT_EQ(store.SelectedCalls.size(), 2u);
  // Sorted by call because the test does not rely on the order in which the log returns its rows;
  // DL1AA then comes before K1ABC.
  std::sort(store.SelectedCalls.begin(), store.SelectedCalls.end(),
            [](const auto& A, const auto& B) { return A.DXCall.Call < B.DXCall.Call; });
  const auto& dl = store.SelectedCalls[0];
  EXPECT_EQ(dl.DXCall.Call, QStringLiteral("DL1AA"));
  // The log holds no locator for DL1AA, so this is the position of country DL from the loaded
  // table.
  EXPECT_DOUBLE_EQ(dl.DXCall.Coord.Lat, 51);
  EXPECT_DOUBLE_EQ(dl.DXCall.Coord.Lon, 10);
  EXPECT_DOUBLE_EQ(dl.MyCoord.Lat, 10);
  EXPECT_DOUBLE_EQ(dl.MyCoord.Lon, 20);
  const auto& k = store.SelectedCalls[1];
  // A four-character locator stands for the middle of its square: FN42 spans 42 to 43 N and 72 to
  // 70 W, which gives 42.5 and -71.
  EXPECT_NEAR(k.DXCall.Coord.Lat, 42.5, 0.1);
  EXPECT_NEAR(k.DXCall.Coord.Lon, -71, 0.1);
  // JO01 spans 51 to 52 N and 0 to 2 E, so the own end is at 51.5 and 1, not at the home position.
  EXPECT_NEAR(k.MyCoord.Lat, 51.5, 0.1);
  EXPECT_NEAR(k.MyCoord.Lon, 1, 0.1);
  // Two QSOs were added but the signal came once: the list is replaced as a whole.
  EXPECT_EQ(refreshes.count(), 1);
  store.ClearSelectedCalls();
  EXPECT_TRUE(store.SelectedCalls.empty());
  EXPECT_EQ(refreshes.count(), 2);
  MyData.HomeCoordinate = {};
}

// ---- The entry point of the rest of the program

TEST(ShowDXOnMaps, TurnsAnAutorotatingGlobeAndTellsTheOutsidePrograms)
{
  QSignalSpy calls(&ShowCallToCallOnMaps(), &TShowCallToCallOnMaps::DXChanged);
  // No window open: the outside programs are told all the same.
  ShowDXOnMaps(QStringLiteral("JA1XX"), 35.5, 139.5);
  ASSERT_EQ(calls.count(), 1);
  EXPECT_EQ(calls.at(0), QVariantList({QStringLiteral("JA1XX"), 35.5, 139.5}));
  SetWorldMapFolder(TestProgramFolder());
  auto* globe = new TGlobeForm(nullptr);
  globe->resize(400, 400);
  globe->show();
  globe->AutoRotateMenu->setChecked(true);
  ShowDXOnMaps(QStringLiteral("W1AW"), 41.7, -75);
  // The globe turns to the station's meridian, kept within the full circle: -75 + 360 = 285.
  EXPECT_EQ(globe->Globe().Gradient_Beta, 285);
  EXPECT_EQ(ShowCallToCallOnMaps().DX.Call, QStringLiteral("W1AW"));
  globe->AutoRotateMenu->setChecked(false);
  ShowDXOnMaps(QStringLiteral("VK2XX"), -33.9, 151.2);
  EXPECT_EQ(globe->Globe().Gradient_Beta, 285) << "without Autorotate the globe stays";
  // One signal for each of the three calls, whether or not a window was open or turning.
  EXPECT_EQ(calls.count(), 3);
  // The form was created without a parent, so nothing else would delete it.
  delete globe;
  ShowCallToCallOnMaps().DX = TCallMapData();
  SetWorldMapFolder(QString());
}

}  // namespace
