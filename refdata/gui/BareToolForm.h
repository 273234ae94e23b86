#pragma once
// `TBareToolForm`, the base of the small borderless windows of this folder
// (the clock and the propagation window): no caption or frame, a press of
// any mouse button but the right one drags the window, the right button
// opens its pop-up menu, and while the main window's "Lock windows" is
// checked it neither moves nor resizes. The place and the "on top" state are
// kept in the view settings. The window frees itself when closed.

#include <QWidget>

class QMenu;
class TQZIniFile;

class TBareToolForm : public QWidget {
public:
  TBareToolForm(const QString& Name, TQZIniFile* ViewSettings, QWidget* Parent);
  ~TBareToolForm() override;

  QMenu* PopupMenu;

protected:
  // Restores the place and properties; the derived window calls it last in
  // its constructor, once its children exist.
  void RestoreState(const QStringList& PropList);
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // A child (a label) passes its mouse presses on to the window.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  bool HandleMouse(QMouseEvent* Event);

  TQZIniFile* FViewSettings;
  QStringList FPropList;
  QPoint FDragOffset;
  bool FDragging = false;
};

// True while the main window's "Lock windows" item is checked.
bool ToolWindowsLocked();
