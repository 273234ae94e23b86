#pragma once
// The contest window as the CW window and its one-key styles see it: its
// fields, its run state, its function keys and its speed box. Every answer
// is "closed" while the window is not open. Main thread only.

#include "station/CWModes.h"

class TContestCWMode : public TCWModeContest {
public:
  bool ESMode() const override;
  bool RunState() const override;
  QString Call() const override;
  QString ReceivedNumber() const override;
  bool Visible() const override;
  void FocusCall() override;
  void FocusNumber() override;
};

// The contest window is open and its key handler took the key.
bool ContestWindowKeyDown(int& Key, Qt::KeyboardModifiers Shift);
// The contest window's speed box shows Speed.
void ShowContestCWSpeed(int Speed);
