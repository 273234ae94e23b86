// "Lock windows" and "Sticky Windows" on real windows of the offscreen
// platform (which gives each window a thin frame): the windows are moved and
// resized as the window manager would, through move() and resize(), and
// their geometry is read back.

#include "Utils/gui/FormState.h"
#include "Utils/gui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WindowPlacementTest : public testing::Test {
protected:
  void SetUp() override
  {
    FLock = new QAction(&FMain);
    FLock->setObjectName(QStringLiteral("LockWindowsMenu"));
    FLock->setCheckable(true);
    SetApplicationMainForm(&FMain);
    FScreen = QGuiApplication::primaryScreen()->availableGeometry();
    Show(FWindow, FScreen.topLeft() + QPoint(200, 200));
    Show(FOther, FScreen.topLeft() + QPoint(500, 100));
  }
  void TearDown() override { SetApplicationMainForm(nullptr); }
  static void Show(QWidget& Window, const QPoint& At)
  {
    Window.setGeometry(QRect(At, QSize(200, 150)));
    Window.show();
    QApplication::processEvents();
  }
  QPoint MovedTo(const QPoint& At)
  {
    FWindow.move(At);
    QApplication::processEvents();
    return FWindow.frameGeometry().topLeft();
  }

  QWidget FMain;
  QAction* FLock = nullptr;
  QRect FScreen;
  QWidget FWindow{nullptr, Qt::Window};
  QWidget FOther{nullptr, Qt::Window};
};

TEST_F(WindowPlacementTest, ALockedWindowCannotBeMovedOrResized)
{
  KeepPlaceWhileLocked(&FWindow);
  const QRect place = FWindow.geometry();
  FLock->setChecked(true);
  MovedTo(place.topLeft() + QPoint(40, 30));
  FWindow.resize(320, 240);
  QApplication::processEvents();
  EXPECT_EQ(FWindow.geometry(), place);

  FLock->setChecked(false);
  EXPECT_EQ(MovedTo(place.topLeft() + QPoint(40, 30)), place.topLeft() + QPoint(40, 30));
  FWindow.resize(320, 240);
  QApplication::processEvents();
  EXPECT_EQ(FWindow.size(), QSize(320, 240));
}

TEST_F(WindowPlacementTest, AStickyWindowSnapsToTheScreenAndToOtherWindows)
{
  SetScreenSnap(&FWindow, true);
  // Edges are the frames' edges.
  const QPoint other = FOther.frameGeometry().topLeft();
  const int width = FWindow.frameGeometry().width();
  const int height = FOther.frameGeometry().height();
  struct TCase {
    const char* Where;
    QPoint MoveTo;
    QPoint Snapped;
  };
  const TCase cases[] = {
      {"near the screen's left and top edges", FScreen.topLeft() + QPoint(7, 4), FScreen.topLeft()},
      {"near the screen's right edge", QPoint(FScreen.right() + 1 - width - 9, 300),
       QPoint(FScreen.right() + 1 - width, 300)},
      {"just left of the other window", other + QPoint(-width - 6, 20), other + QPoint(-width, 20)},
      {"just below the other window, flush left", other + QPoint(3, height + 8), other + QPoint(0, height)},
      {"far from every edge", FScreen.topLeft() + QPoint(150, 320), FScreen.topLeft() + QPoint(150, 320)},
      {"beside the other window but far below it", other + QPoint(-width - 6, 400), other + QPoint(-width - 6, 400)},
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(MovedTo(test.MoveTo), test.Snapped) << test.Where;
  }
}

TEST_F(WindowPlacementTest, WithoutStickinessOrWhileTheMainWindowDragsThemWindowsStayWhereMoved)
{
  const QPoint nearEdge = FScreen.topLeft() + QPoint(7, 4);
  EXPECT_EQ(MovedTo(nearEdge), nearEdge);

  SetScreenSnap(&FWindow, true);
  {
    const TScreenSnapPause pause;
    EXPECT_EQ(MovedTo(nearEdge + QPoint(1, 1)), nearEdge + QPoint(1, 1));
  }
  SetScreenSnap(&FWindow, false);
  EXPECT_EQ(MovedTo(nearEdge), nearEdge);
}

}  // namespace

TEST(WindowOnScreen, AFrameIsShrunkToTheScreenThenMovedOntoIt)
{
  const QRect screen(0, 0, 1280, 1000);
  struct TCase {
    QRect Frame;
    QRect Expected;
  };
  for (const TCase& test : std::initializer_list<TCase>{
           {{100, 100, 400, 300}, {100, 100, 400, 300}},    // on the screen already
           {{2200, 1300, 400, 300}, {880, 700, 400, 300}},  // kept from a larger screen
           {{-500, -40, 400, 300}, {0, 0, 400, 300}},       // left of and above it
           {{300, 600, 500, 700}, {300, 300, 500, 700}},    // opens below the bottom edge
           {{0, 0, 1600, 1200}, {0, 0, 1280, 1000}},        // larger than the screen
       }) {
    EXPECT_EQ(FitOnScreen(test.Frame, screen), test.Expected) << test.Frame.x() << "," << test.Frame.y();
  }
  // A second screen to the right is a screen of its own.
  EXPECT_EQ(FitOnScreen({1500, 900, 400, 300}, {1280, 0, 1920, 1080}), QRect(1500, 780, 400, 300));
}

// A shown window, kept or designed partly off its screen, wholly on it.
TEST(WindowOnScreen, APlacedWindowLiesWhollyOnItsScreen)
{
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window(nullptr, Qt::Window);
  for (const QRect& place : {QRect(area.right() - 100, area.bottom() - 50, 300, area.height() + 200),
                             QRect(area.right() + 500, area.top() + 10, 200, 100)}) {
    window.setGeometry(place);
    window.show();
    QApplication::processEvents();
    PlaceWindowOnScreen(&window);
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    window.hide();
  }
}
