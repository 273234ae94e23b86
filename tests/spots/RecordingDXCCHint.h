#pragma once
// A DXCC hint that records what the grids show in it: the call of each hint
// shown, and "closed" for each close.

#include "spots/DXCCHint.h"

#include <QRect>
#include <QStringList>

class TRecordingDXCCHint final : public TDXCCHint {
public:
  void ShowDXCCHint(QWidget*, const QRect&, const QString& Text, bool) override { Hints << Text; }
  void CloseDXCCHint() override { Hints << QStringLiteral("closed"); }

  QStringList Hints;
};
