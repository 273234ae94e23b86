#pragma once
// `TDXCCHintForm`: the borderless pop-up that shows the DXCC frame of a call
// beside a spot grid's cell while the mouse rests on it. One exists for the
// whole run; it hides when the mouse leaves the window it belongs to.

#include "contest/gui/WkdCfmFrame.h"

#include <QPointer>
#include <QWidget>

class QTimer;

// Where the hint goes beside CellRect on a work area: right of the cell and
// below it, or left of it / above it when it would leave the area.
QPoint DXCCHintPosition(const QRect& CellRect, const QSize& HintSize, const QRect& WorkArea);

class TDXCCHintForm : public QWidget {
public:
  explicit TDXCCHintForm(TWkdCfmPeer& Peer);
  ~TDXCCHintForm() override;

  void ShowDXCCHint(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey);
  void CloseDXCCHint();
  TWkdCfmFrame* DXCCFrame() const { return FDXCCFrame; }

private:
  void CloseTimerTick();
  void FitWidth();

  QPointer<QWidget> FOwnerHandle;
  TWkdCfmFrame* FDXCCFrame;
  QTimer* FCloseTimer;
};
