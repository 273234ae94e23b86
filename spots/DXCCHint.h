#pragma once
// `TDXCCHint`: the worked/confirmed hint of a call's country that the spot
// grids show over their cells; the program hands its one hint window to the
// grids that show it. Main thread only.

class QRect;
class QString;
class QWidget;

class TDXCCHint {
public:
  virtual ~TDXCCHint() = default;
  // Shows the hint beside CellRect (screen coordinates) for the entity of
  // Text (a call), or of the key Text itself when TextIsKey.
  virtual void ShowDXCCHint(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey) = 0;
  virtual void CloseDXCCHint() = 0;
};
