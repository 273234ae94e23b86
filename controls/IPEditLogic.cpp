#include "controls/IPEditLogic.h"

#include <QStringList>

#include <algorithm>

QString NormalizeIPByteText(const QString& Text)
{
  bool ok = false;
  const qlonglong value = Text.toLongLong(&ok);
  if (!ok) {
    return QStringLiteral("0");
  }
  if (value >= 256) {
    return QStringLiteral("255");
  }
  if (value < 0) {
    return QStringLiteral("0");
  }
  return Text;
}

void SetIPBoxTexts(const QString& Text, TIPBoxTexts& Boxes)
{
  // The appended dot ends the last piece; what follows it is no piece.
  const QString text = Text.trimmed() + QLatin1Char('.');
  QStringList pieces = text.split(QLatin1Char('.'));
  pieces.removeLast();
  const int count = std::min<int>(pieces.size(), 4);
  for (int i = 0; i < count; ++i) {
    Boxes[i] = NormalizeIPByteText(pieces[i]);
  }
}

QString IPBoxesText(const TIPBoxTexts& Boxes)
{
  return QStringList(Boxes.begin(), Boxes.end()).join(QLatin1Char('.'));
}

quint32 IPBoxesValue(const TIPBoxTexts& Boxes)
{
  quint32 value = 0;
  for (const QString& box : Boxes) {
    value = (value << 8) | (box.toUInt() & 0xFF);
  }
  return value;
}

TIPBoxTexts IPBoxesFromValue(quint32 Value)
{
  TIPBoxTexts boxes;
  for (int i = 3; i >= 0; --i) {
    boxes[i] = QString::number(Value & 0xFF);
    Value >>= 8;
  }
  return boxes;
}

TIPEditLayout LayoutIPEdit(const TIPEditMetrics& M)
{
  TIPEditLayout layout;
  const int border = M.Width - M.ClientWidth;
  const int boxWidth = std::max((M.Width - border - 3 * M.DotWidth) / 4, M.ThreeDigits);
  const int boxHeight = M.DigitHeight;
  if (M.Height < boxHeight + border) {
    layout.NewHeight = boxHeight + border;
    return layout;
  }
  if (M.Width < border + 4 * boxWidth + 3 * M.DotWidth) {
    layout.NewWidth = border + 4 * boxWidth + 3 * M.DotWidth;
    return layout;
  }
  const int top = (M.ClientHeight - boxHeight) / 2;
  for (int i = 0; i < 4; ++i) {
    const int left = i * (M.DotWidth + boxWidth);
    layout.Boxes[i] = QRect(left, top, boxWidth, boxHeight);
    layout.Dots[i] = QRect(left + boxWidth, top, M.DotWidth, boxHeight);
  }
  return layout;
}
