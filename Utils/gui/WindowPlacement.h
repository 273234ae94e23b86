#pragma once
// How tool windows keep their place: the main window's "Lock windows" item
// holds them where they are (a move or resize while it is checked is put
// back), and "Sticky Windows" makes a moved window snap to the edges of its
// screen and of the program's other windows when it comes within
// `SnapDistance` pixels of one. Both watch the window's own move and resize
// events, so they act whoever moves it: the window manager, a drag of the
// window's own, a restored place. A hidden window is never held or snapped,
// so a window takes its stored place before it is shown. Main thread only.

class QApplication;
class QRect;
class QWidget;

constexpr int SnapDistance = 10;

// The frame a window takes to lie wholly inside Available: made no larger
// than Available, then moved in by the least distance.
QRect FitOnScreen(const QRect& Frame, const QRect& Available);
// Moves (and where it must, shrinks) Window so that it lies wholly inside
// the work area of the screen it is shown on: the screen that holds its
// centre, else the one nearest to it. Maximised and full-screen windows,
// pop-ups and tool tips are left as they are.
void PlaceWindowOnScreen(QWidget* Window);
// Every window of the program is placed on its screen as it shows, whatever
// place its settings kept (a larger screen's) or its design gives it.
void KeepWindowsOnScreen(QApplication& Application);

// True while the main window's "Lock windows" item is checked.
bool WindowsLocked();

// Window refuses to be moved or resized while the windows are locked.
void KeepPlaceWhileLocked(QWidget* Window);

// Switches Window's snapping to the screen and window edges on or off.
void SetScreenSnap(QWidget* Window, bool On);

// No window snaps while one exists: the main window takes the tool windows
// along when it moves, each by the same distance.
class TScreenSnapPause {
public:
  TScreenSnapPause();
  ~TScreenSnapPause();
  TScreenSnapPause(const TScreenSnapPause&) = delete;
  TScreenSnapPause& operator=(const TScreenSnapPause&) = delete;
};
