#pragma once
// The horizontal band maps of radio 1 and 2: the spots packed into rows
// above a frequency scale at the bottom of a wide, low window, lower
// frequencies always on the left. Everything else is as on the vertical map
// (spots/gui/BandMapForm.h). Main thread only.

#include "spots/gui/BandMapForm.h"

class THorizontalBandMapForm : public TBandMapBaseForm {
public:
  explicit THorizontalBandMapForm(TBandMapContext Context, QWidget* Parent = nullptr);

  int ButtonCount() const { return FButtonCount; }
  // False (after a message) for a value outside 1..18.
  bool SetButtonCount(int Value);

protected:
  THorizontalBandMapForm(TBandMapContext Context, int TrxIndex, const QString& Name, QWidget* Parent);
  void DrawMap(QPainter& Canvas, const TBandMapRadio& Radio, const std::vector<TBand>& Segments) override;
  int MapLength() const override { return BitMap.width(); }
  int AxisPos(QPoint Point) const override { return Point.x(); }
  bool InScaleClickArea(QPoint Point) const override;
  bool InScaleHoverArea(QPoint Point) const override;
  const TCall* CallUnder(QPoint Point) const override;
  void LayoutButtons() override;
  void SetVisibleButtons() override;

private:
  int StripTop() const { return BitMap.height() - PositionLineDivision; }
};

class THorizontalBandMap2Form : public THorizontalBandMapForm {
public:
  explicit THorizontalBandMap2Form(TBandMapContext Context, QWidget* Parent = nullptr);
};
