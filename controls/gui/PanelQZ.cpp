#include "controls/gui/PanelQZ.h"

#include <QPainter>

TPanelQZ::TPanelQZ(QWidget* Parent) : QFrame(Parent)
{
  // The handler covers every pixel, so Qt must not fill the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TPanelQZ::paintEvent(QPaintEvent* Event)
{
  QPainter painter(this);
  if (OnPaint) {
    OnPaint(this, painter);
    return;
  }
  painter.fillRect(rect(), palette().window());
  painter.end();
  QFrame::paintEvent(Event);
}
