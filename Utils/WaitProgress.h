#pragma once
// The arithmetic of the wait window (Utils/gui/WaitForm.h): the 500 ms
// throttle of progress updates on a replaceable millisecond clock, the
// percentage and the texts of the progress line, the step counter of
// StartWaitProgress/StepWaitProgress, and the window width for a text. Main
// thread only, like the wait window; tests replace the clock.

#include <QString>

#include <functional>

// The tick count in milliseconds the wait window measures with.
qint64 WaitTickCount();
// Replaces the clock; an empty function restores the steady clock.
void SetWaitClock(std::function<qint64()> Clock);

// Updates closer together than this are dropped.
constexpr qint64 cWaitUpdateInterval = 500;
// Between shown updates a long loop still dispatches the main thread's
// events this often, so the window repaints and "Break" answers.
constexpr qint64 cWaitDispatchInterval = 100;

// The throttle and step counter of the one wait window.
struct TWaitProgressState {
  qint64 LastUpdate = 0;
  qint64 LastDispatch = 0;
  int Step = 0;
  int StepTotal = 0;

  // True when more than cWaitUpdateInterval ms passed since LastUpdate.
  bool UpdateDue() const;
  void Touch() { LastUpdate = LastDispatch = WaitTickCount(); }
  // True when at least cWaitDispatchInterval ms passed since the last
  // update or dispatch.
  bool DispatchDue() const;
};

// Position / Total x 100 in floating point, truncated.
int WaitPercent(qint64 Position, qint64 Total);
// "512 of 2048 bytes".
QString WaitProgressLine(qint64 Position, qint64 Total, const QString& UnitText);
// A count without end: Position with the system's thousands separators and no
// decimals, a blank and UnitText ("1,234,567 bytes").
QString WaitCountLine(qint64 Position, const QString& UnitText);
// "25 %".
QString WaitPercentText(int Percent);

// The window width for a text TextWidth pixels wide: 333 below 324, else
// text width + 10.
int WaitFormWidthForText(int TextWidth);
// Left of a button of ButtonWidth centred in a window of FormWidth, rounded.
int CentredLeft(int FormWidth, int ButtonWidth);
