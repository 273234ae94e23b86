#pragma once
// The hint window: one tool-tip window placed beside a point, closed by a
// timer or as soon as the mouse leaves the widget that asked for it. The
// cluster, map and award windows show their hints with ShowHintAt; the text
// of the DX-station hint comes from Utils/HintText.h. Main thread only; there
// is at most one hint window.

#include <QLabel>
#include <QPointer>
#include <QTimer>

class THintWindowQZ : public QLabel {
public:
  // TimeToClose -1: close when the mouse leaves Owner (checked every 100 ms);
  // otherwise close after TimeToClose ms.
  THintWindowQZ(QWidget* Owner, int TimeToClose);
  ~THintWindowQZ() override;

  QWidget* OwnerHandle() const { return FOwnerHandle; }
  bool FollowMode() const { return FCloseHintTimer.property("Tag").toInt() == 1; }
  // The size the window takes for Text, at most MaxWidth wide.
  QSize HintSize(const QString& Text, int MaxWidth) const;

private:
  void CloseTimerTick();

  QPointer<QWidget> FOwnerHandle;
  QTimer FCloseHintTimer;
};

// Shows Text beside Point (screen coordinates) by Placement (0 above left,
// 1 above right, 2 below left, 3 below right). The same text again does not
// move the hint.
void ShowHintAt(QWidget* OwnerHandle, const QPoint& Point, const QString& Text, int Placement, int TimeToClose);
void HideHintWindow();
// The current hint window, or null.
THintWindowQZ* HintWindow();
