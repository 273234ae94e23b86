#pragma once
// The DXCC hint over a spot grid's call cell: the start-up sets the two
// calls to the worked/confirmed statistic's hint window; an unset hook does
// nothing. Main thread only.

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
