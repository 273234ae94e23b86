#pragma once
// The DXCC hint over a spot grid's call cell: the worked/confirmed layer
// above registers the two calls at start-up; an unset hook does nothing.
// Main thread only.

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

struct TDXCCHintHooks {
  // Shows the hint beside CellRect (screen coordinates) for the entity of
  // Text (a call), or of the key Text itself when TextIsKey.
  std::function<void(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey)> ShowDXCCHint;
  std::function<void()> CloseDXCCHint;
};

inline TDXCCHintHooks& DXCCHintHooks()
{
  static TDXCCHintHooks hooks;
  return hooks;
}
