#include "Utils/DrawingHelpers.h"
#include "Utils/ForeignWindows.h"
#include "Utils/LayoutHelpers.h"
#include "Utils/ShellHelpers.h"
#include "Utils/gui/WindowHelpers.h"
#include "tests/support/RecordingMessageSink.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LayoutHelpers, GridColumnsFillTheClientWidth)
{
  EXPECT_EQ(FitGridColumnSizes(403, 0, 1, 4), (std::vector<int>{101, 99, 99, 99}));
  // With a scroll bar of 17 the shared width shrinks; the first column takes the rest.
  EXPECT_EQ(FitGridColumnSizes(403, 17, 1, 4), (std::vector<int>{113, 95, 95, 95}));
  // Too narrow: every column but the first is 1 pixel.
  EXPECT_EQ(FitGridColumnSizes(8, 0, 1, 4), (std::vector<int>{0, 1, 1, 1}));
  EXPECT_TRUE(FitGridColumnSizes(100, 0, 1, 0).empty());
}

TEST(WindowHelpers, ANewWindowOpensAtTheFirstFreeSpotNarrowedNoFurtherThanItsMinimum)
{
  const QRect area(0, 0, 1600, 1000);
  const QRect mainBar(0, 0, 1600, 80);
  const QRect entry(0, 80, 420, 400);
  struct TCase {
    const char* Why;
    QList<QRect> Taken;
    QSize Size;
    QSize Minimum;
    std::optional<QRect> Place;
  };
  const TCase cases[] = {
      {"an empty screen: its corner", {}, QSize(400, 300), QSize(100, 100), QRect(0, 0, 400, 300)},
      {"under the main bar", {mainBar}, QSize(420, 400), QSize(100, 100), QRect(0, 80, 420, 400)},
      {"beside the entry, narrowed to the room left",
       {mainBar, entry},
       QSize(1600, 500),
       QSize(500, 200),
       QRect(420, 80, 1180, 500)},
      {"too wide a minimum beside: under the entry",
       {mainBar, entry},
       QSize(1600, 300),
       QSize(1200, 200),
       QRect(0, 480, 1600, 300)},
      {"no room anywhere", {mainBar, entry}, QSize(1600, 900), QSize(1200, 600), std::nullopt},
      {"a corner outside the screen is no spot", {QRect(0, 0, 1600, 1000)}, QSize(10, 10), QSize(1, 1), std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FreePlaceForWindow(c.Size, c.Minimum, c.Taken, area), c.Place) << c.Why;
  }
}

TEST(LayoutHelpers, StatusBarPanelUnderX)
{
  const std::vector<int> widths{100, 50, 80};
  struct Case {
    int X, Panel;
  };
  // The last panel reaches to the bar's width, 400.
  for (const Case& c :
       {Case{50, 0}, Case{100, -1}, Case{101, 1}, Case{150, -1}, Case{399, 2}, Case{400, -1}, Case{0, -1}}) {
    EXPECT_EQ(StatusBarPanelAtX(widths, 400, c.X), c.Panel) << c.X;
  }
}

TEST(LayoutHelpers, ArrangeByWeightAndMenuTopsAndCheckedItems)
{
  const std::vector<TWeightedPlace> places = ArrangeByWeight(400, {1, 3}, 4);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].Left, 4);
  EXPECT_EQ(places[0].Width, 97);
  EXPECT_EQ(places[1].Left, 105);
  EXPECT_EQ(places[1].Width, 291);
  EXPECT_TRUE(ArrangeByWeight(400, {}, 4).empty());

  EXPECT_EQ(MenuBarHeightFromTops({-22, -22, -44}), 44);
  EXPECT_EQ(MenuBarHeightFromTops({5}), 0);

  const QStringList items{QStringLiteral("CW"), QStringLiteral("O'Brien"), QStringLiteral("SSB")};
  EXPECT_EQ(CheckedItemsCommaText(items, {true, true, false}, false), QStringLiteral("CW,O'Brien"));
  EXPECT_EQ(CheckedItemsCommaText(items, {true, true, true}, true), QStringLiteral("'CW','O''Brien','SSB'"));
}

TEST(WindowHelpers, WidgetsFollowTheArithmetic)
{
  QListWidget list;
  for (const char* text : {"A", "B", "C"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text), &list);
    item->setCheckState(QString::fromLatin1(text) == QStringLiteral("B") ? Qt::Unchecked : Qt::Checked);
  }
  EXPECT_EQ(GetCheckedItemsCommaText(&list, true), QStringLiteral("'A','C'"));

  QWidget panel;
  auto* inner = new QWidget(&panel);
  auto* check = new QCheckBox(inner);
  SetControlsEnabled(&panel, false);
  EXPECT_FALSE(check->isEnabled());
  EXPECT_FALSE(inner->isEnabled());
  SetControlsEnabled(&panel, true);
  EXPECT_TRUE(check->isEnabled());

  QWidget a(&panel), b(&panel);
  ArrangeControlsByWeight(400, {{&a, 1}, {&b, 3}}, 4);
  EXPECT_EQ(a.geometry().left(), 4);
  EXPECT_EQ(b.geometry().left(), 105);
  EXPECT_EQ(b.width(), 291);
}

TEST(DrawingHelpers, ColourArithmetic)
{
  EXPECT_EQ(ColorToBGR(0x00336699), 0x996633);
  std::array<quint8, 3> rgb{};
  DarkenColorBy(50, rgb, 0x00C8641E);  // red 30, green 100, blue 200
  EXPECT_EQ(rgb, (std::array<quint8, 3>{0, 50, 150}));
  DarkenColorBy(30, rgb, 0x0000001E);  // exactly 0 is not above 0
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(PremultipliedPixel(clWhite, 80), qRgba(80, 80, 80, 80));
  EXPECT_EQ(PremultipliedPixel(0x000000FF, 128), qRgba(128, 0, 0, 128));
}

TEST(DrawingHelpers, BlendKeepsOrPaints)
{
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(QColor(100, 100, 100));
  const QImage before = image;
  BlendColorIntoBitmapRect(image, QRect(0, 0, 4, 4), clRed, 100);
  EXPECT_EQ(image, before);
  BlendColorIntoBitmapRect(image, QRect(1, 1, 2, 2), clRed, 0);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(3, 3), QColor(100, 100, 100));
  // Halves to even: (50 x 101 + 50 x 0) / 100 = 50.5 -> 50.
  image.fill(QColor(101, 101, 101));
  BlendColorIntoBitmapRect(image, QRect(0, 0, 1, 1), clBlack, 50);
  EXPECT_EQ(image.pixelColor(0, 0).red(), 50);
  QImage indexed(4, 4, QImage::Format_Indexed8);
  indexed.fill(0);
  const QImage indexedBefore = indexed;
  BlendColorIntoBitmapRect(indexed, QRect(0, 0, 4, 4), clRed, 0);
  EXPECT_EQ(indexed, indexedBefore);
}

TEST(DrawingHelpers, ArrowsAndAlphaFill)
{
  EXPECT_EQ(ArrowRightPolygon(20, 10).point(3), QPoint(10, 8));
  EXPECT_EQ(ArrowUpPolygon(20, 10).point(3), QPoint(18, 20));
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter canvas(&image);
  canvas.setPen(Qt::green);
  DrawArrowRight(canvas, 20, 10, clRed);
  EXPECT_EQ(canvas.pen().color(), QColor(Qt::green));
  FillRectAlpha(canvas, QRect(25, 25, -5, -5), clBlack, 128);  // not normalised
  canvas.end();
  EXPECT_EQ(image.pixelColor(16, 10), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(22, 22).red(), 127);
}

TEST(DrawingHelpers, MapLabelsNeverOverlap)
{
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  const auto label = [](const char* Caption, int X, int Y, bool Visible = true) {
    TLabelXY result;
    result.Caption = QString::fromLatin1(Caption);
    result.X = X;
    result.Y = Y;
    result.Visible = Visible;
    return result;
  };
  const std::vector<TLabelXY> labels{label("DL", 50, 50), label("DL", 50, 50), label("JA", 150, 50),
                                     label("VK", 150, 80, false)};
  EXPECT_EQ(DrawMapLabels(image, labels, 0), (std::vector<int>{0, 2}));
  EXPECT_EQ(DrawMapLabels(image, labels, 1), (std::vector<int>{0, 2}));
  EXPECT_TRUE(DrawMapLabels(image, labels, 5).empty());
}

TEST(ShellHelpers, ConsoleOutputComesInPiecesWithoutAShell)
{
  QString output;
  // The argument reaches the program as it is: no shell reads the semicolon.
  ASSERT_TRUE(RunConsoleCapture(QStringLiteral("/bin/echo"), {QStringLiteral("a;b $HOME ü")},
                                [&output](const QString& Text) { output += Text; }));
  EXPECT_EQ(output, QStringLiteral("a;b $HOME ü\n"));
  int pieces = 0;
  QString big;
  ASSERT_TRUE(
      RunConsoleCapture(QStringLiteral("/usr/bin/printf"), {QString(3000, QChar(0xFC))}, [&](const QString& Text) {
        ++pieces;
        big += Text;
      }));
  EXPECT_EQ(big, QString(3000, QChar(0xFC)));
  EXPECT_GE(pieces, 3);
  EXPECT_FALSE(RunConsoleCapture(QStringLiteral("/nonexistent/program"), {}, [](const QString&) {}));
  EXPECT_EQ(TestMessages().Count(), 1u);
}

TEST(ShellHelpers, ShortcutIsADesktopEntry)
{
  QTemporaryDir folder;
  ASSERT_TRUE(CreateShortcut(folder.path(), {}, QString(), QStringLiteral("/opt/zelqo/Zelqo3")));
  QFile file(folder.filePath(QStringLiteral("Zelqo3.desktop")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/zelqo/Zelqo3\"\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("Comment=")));
  EXPECT_TRUE(
      DesktopEntryText(QStringLiteral("x"), QStringLiteral("/a b/x"), {QStringLiteral("$1 \"q\" 5%")}, QString())
          .contains(QStringLiteral("Exec=\"/a b/x\" \"\\$1 \\\"q\\\" 5%%\"")));
}

TEST(ForeignWindows, WithoutADisplayNothingIsFoundAndThatIsSaidOnce)
{
  if (qEnvironmentVariableIsSet("DISPLAY")) {
    GTEST_SKIP() << "an X11 display is present";
  }
  QString reason;
  EXPECT_FALSE(ForeignWindowsAvailable(&reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(FindWindowByTextPart(QStringLiteral("WSJT"), 2, 0, QString()), 0u);
  EXPECT_EQ(FindChildWindow(0, QString(), QStringLiteral("x"), 0), 0u);
  EXPECT_TRUE(GetWindowTextByHandle(12345).isEmpty());
  EXPECT_LE(TestMessages().Count(), 1u);
}

}  // namespace
