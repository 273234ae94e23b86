#pragma once
// `TFreqLEDLabel`, the seven-segment display of the frequency window: a
// value in kHz drawn as lit segments over unlit ones (or none) on a solid
// background, in the digit pattern of its number of digits, the last three
// digits drawn at 0.7 of the others. It tells its owner where a mouse
// button went down and which way the wheel turned. Main thread only.

#include "Utils/ColorFontText.h"

#include <QWidget>

#include <functional>

class TFreqLEDLabel : public QWidget {
  Q_OBJECT
public:
  explicit TFreqLEDLabel(QWidget* Parent = nullptr);

  double Value() const { return FValueKHz; }
  void SetValue(double KHz);
  int Digits() const { return FDigits; }
  // Also sets the digit pattern (FreqDisplayFormat).
  void SetDigits(int Digits);
  QString DisplayFormat() const { return FFormat; }
  void SetColors(TColor Lit, TColor Unlit, TColor Back);
  TColor LitColor() const { return FLit; }
  // clNone: unlit segments are not drawn.
  TColor UnlitColor() const { return FUnlit; }
  TColor BackColor() const { return FBack; }

  std::function<void(TFreqLEDLabel* Sender, Qt::MouseButton Button, int X)> OnMouseDown;
  // Up: the wheel turned away from the operator.
  std::function<void(TFreqLEDLabel* Sender, bool Up)> OnMouseWheel;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  // The digits of the value, most significant first, Digits long.
  QString DigitText() const;
  void DrawDigit(QPainter& Painter, const QRectF& Box, int Digit, bool PointAfter);

  double FValueKHz = 0;
  int FDigits = 9;
  QString FFormat;
  TColor FLit = 0x0000FF;
  TColor FUnlit = 0xC0C0C0;
  TColor FBack = 0;
};
