/*
 * Keeps windows in place with event filters: one on the application fits each window to its screen
 * as it shows, and two that are installed per window undo moves and resizes while the windows are
 * locked, or snap a moved window to nearby edges. The per-window filters are children of their
 * window, which owns them and is searched to find them again. Both correct a move by moving the
 * window once more, so each carries a flag that makes it ignore the events of its own correction.
 * The lock is asked anew at each event, and snapping stands aside while it holds.
 */
#include "Utils/gui/WindowPlacement.h"

#include "Utils/gui/FormState.h"

#include <QAction>
#include <QApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The screen whose work area holds Centre, else the one nearest to it.
const QScreen* ScreenOf(QPoint Centre)
{
  const QScreen* nearest = QGuiApplication::primaryScreen();
  // A negative value means that no distance was measured yet, so the first screen is taken
  // whatever its distance. The primary screen remains the answer only when the list is empty.
  int best = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    if (area.contains(Centre)) {
      return screen;
    }
    // The distance along one axis is 0 while the centre lies within the screen's span. With
    // columns 0 to 1919 and a centre at x = 2000, dx is 81.
    const int dx = std::max({area.left() - Centre.x(), 0, Centre.x() - area.right()});
    const int dy = std::max({area.top() - Centre.y(), 0, Centre.y() - area.bottom()});
    if (best < 0 || dx + dy < best) {
      best = dx + dy;
      nearest = screen;
    }
  }
  return nearest;
}

// Places each window that shows; installed once on the application.
class TOnScreenPlacer : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    // Child widgets get Show events too; PlaceWindowOnScreen sorts out those that are not windows.
    // The event itself always goes on to its receiver.
    if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
      PlaceWindowOnScreen(static_cast<QWidget*>(Watched));
    }
    return false;
  }
};

// A count and not a flag, so that with nested pauses snapping resumes only when the last one has
// ended.
int& SnapPauses()
{
  static int pauses = 0;
  return pauses;
}

// Puts back a move or resize of the watched window while the windows are
// locked. The move goes back by the distance moved, so the window frame the
// window manager adds does not matter.
class TPlaceLock : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    auto* window = static_cast<QWidget*>(Watched);
    // The correcting move or resize can raise another event before it returns; without FRestoring
    // that event would be put back in turn.
    if (FRestoring || !window->isVisible() || !WindowsLocked()) {
      return false;
    }
    FRestoring = true;
    if (Event->type() == QEvent::Move) {
      const auto* move = static_cast<QMoveEvent*>(Event);
      // Moved from (100,100) to (130,90), the window is shifted by (-30,+10) from where it is now.
      window->move(window->pos() + move->oldPos() - move->pos());
    } else if (Event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(Event);
      // A window's first resize event has no valid old size, so there is nothing to go back to.
      if (resize->oldSize().isValid()) {
        window->resize(resize->oldSize());
      }
    }
    FRestoring = false;
    return false;
  }

private:
  bool FRestoring = false;
};

// The shift (within SnapDistance, smallest first) that lays Edge on one of
// Targets; none when no target is that close.
std::optional<int> NearestShift(int Edge, std::initializer_list<int> Targets, std::optional<int> Best)
{
  for (const int target : Targets) {
    const int shift = target - Edge;
    // Best carries the result from one call into the next, and on a tie the earlier shift stays.
    // For an edge at 95 and targets 100 and 110 the result is 5, since 15 is beyond the limit.
    if (std::abs(shift) <= SnapDistance && (!Best || std::abs(shift) < std::abs(*Best))) {
      Best = shift;
    }
  }
  return Best;
}

// Whether the spans [A1, A2] and [B1, B2] overlap or nearly touch.
bool Near(int A1, int A2, int B1, int B2)
{
  // With a distance of 10, the spans [0, 100] and [105, 200] count as near; if the second began at
  // 111 they would not.
  return A1 <= B2 + SnapDistance && B1 <= A2 + SnapDistance;
}

// The shifts that lay Frame's edges on the nearest edges of Other: inside
// it (a screen), or beside it or flush with it (another window).
void AddShifts(const QRect& Frame, const QRect& Other, bool Inside, std::optional<int>& Dx, std::optional<int>& Dy)
{
  const int left = Other.left();
  // Right and bottom edges are counted one past the last pixel, so a window laid beside another
  // touches it without sharing a pixel column.
  const int right = Other.right() + 1;
  const int top = Other.top();
  const int bottom = Other.bottom() + 1;
  const int frameRight = Frame.right() + 1;
  const int frameBottom = Frame.bottom() + 1;
  if (Inside) {
    Dx = NearestShift(Frame.left(), {left}, Dx);
    Dx = NearestShift(frameRight, {right}, Dx);
    Dy = NearestShift(Frame.top(), {top}, Dy);
    Dy = NearestShift(frameBottom, {bottom}, Dy);
    return;
  }
  // The side edges matter only when the two windows meet in height. Otherwise a window far below
  // another would be pulled sideways to line up with it.
  if (Near(Frame.top(), frameBottom, top, bottom)) {
    Dx = NearestShift(Frame.left(), {left, right}, Dx);
    Dx = NearestShift(frameRight, {right, left}, Dx);
  }
  if (Near(Frame.left(), frameRight, left, right)) {
    Dy = NearestShift(Frame.top(), {top, bottom}, Dy);
    Dy = NearestShift(frameBottom, {bottom, top}, Dy);
  }
}

// Lets a move happen and then adds the small shift that SnapShift finds, horizontally and
// vertically on their own. Resizes are not snapped.
class TScreenSnap : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    auto* window = static_cast<QWidget*>(Watched);
    // While the windows are locked only TPlaceLock may move the window; two filters correcting the
    // same move would work against each other.
    if (Event->type() != QEvent::Move || FSnapping || SnapPauses() > 0 || !window->isVisible() || WindowsLocked()) {
      return false;
    }
    const QPoint shift = SnapShift(*window);
    if (!shift.isNull()) {
      FSnapping = true;
      window->move(window->pos() + shift);
      FSnapping = false;
    }
    return false;
  }

private:
  static QPoint SnapShift(const QWidget& Window)
  {
    const QRect frame = Window.frameGeometry();
    std::optional<int> dx;
    std::optional<int> dy;
    // The screen is tried first, so at equal distance its edge wins over another window's.
    if (const QScreen* screen = Window.screen()) {
      AddShifts(frame, screen->availableGeometry(), true, dx, dy);
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
      if (other != &Window && other->isVisible() && !other->isMinimized() &&
          !other->windowFlags().testFlag(Qt::Popup) && !other->windowFlags().testFlag(Qt::ToolTip)) {
        AddShifts(frame, other->frameGeometry(), false, dx, dy);
      }
    }
    return {dx.value_or(0), dy.value_or(0)};
  }

  bool FSnapping = false;
};

template <class TFilter>
TFilter* FilterOf(QWidget* Window)
{
  // The filter classes declare no Q_OBJECT, so they are told apart by dynamic_cast and not by Qt's
  // own cast.
  for (QObject* child : Window->children()) {
    if (auto* filter = dynamic_cast<TFilter*>(child)) {
      return filter;
    }
  }
  return nullptr;
}

}  // namespace

bool WindowsLocked()
{
  const QWidget* mainForm = ApplicationMainForm();
  // The menu item is found by its object name. Without a main window or such an item the windows
  // count as unlocked.
  const QAction* lock = mainForm ? mainForm->findChild<QAction*>(QStringLiteral("LockWindowsMenu")) : nullptr;
  return lock != nullptr && lock->isChecked();
}

void KeepPlaceWhileLocked(QWidget* Window)
{
  // A second filter would take the first one's correction for a new move and undo it, so a window
  // gets at most one.
  if (FilterOf<TPlaceLock>(Window) == nullptr) {
    Window->installEventFilter(new TPlaceLock(Window));
  }
}

void SetScreenSnap(QWidget* Window, bool On)
{
  TScreenSnap* snap = FilterOf<TScreenSnap>(Window);
  if (On && snap == nullptr) {
    Window->installEventFilter(new TScreenSnap(Window));
  } else if (!On) {
    // Deleting the filter also takes it off the window's filter and child lists; when there was
    // none, deleting null does nothing.
    delete snap;
  }
}

TScreenSnapPause::TScreenSnapPause()
{
  ++SnapPauses();
}

TScreenSnapPause::~TScreenSnapPause()
{
  --SnapPauses();
}

QRect FitOnScreen(const QRect& Frame, const QRect& Available)
{
  // The size is cut first, because clamp needs an upper bound that is not below the lower one. In
  // an area of 1920x1040 at (0,0), a 400x300 frame at (1800,-20) goes to (1520,0).
  QRect frame(Frame.topLeft(),
              QSize(std::min(Frame.width(), Available.width()), std::min(Frame.height(), Available.height())));
  frame.moveLeft(std::clamp(frame.left(), Available.left(), Available.left() + Available.width() - frame.width()));
  frame.moveTop(std::clamp(frame.top(), Available.top(), Available.top() + Available.height() - frame.height()));
  return frame;
}

void PlaceWindowOnScreen(QWidget* Window)
{
  if (!Window->isWindow() || Window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    return;
  }
  const Qt::WindowType type = Window->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop) {
    return;
  }
  const QScreen* screen = ScreenOf(Window->frameGeometry().center());
  if (screen == nullptr) {
    return;
  }
  // The frame the window manager adds is known only once the window was
  // mapped; before, the frame is the window itself.
  const QRect frame = Window->frameGeometry();
  const QRect geometry = Window->geometry();
  const QRect fitted = FitOnScreen(frame, screen->availableGeometry());
  if (fitted == frame) {
    return;
  }
  // resize() takes the size without the frame and move() the frame's corner, so only the loss in
  // frame size is taken off. If a frame 640 high must shrink to 620, an inner height of 600
  // becomes 580.
  Window->resize(geometry.width() - (frame.width() - fitted.width()),
                 geometry.height() - (frame.height() - fitted.height()));
  Window->move(fitted.topLeft());
}

void KeepWindowsOnScreen(QApplication& Application)
{
  Application.installEventFilter(new TOnScreenPlacer(&Application));
}
