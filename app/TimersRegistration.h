#pragma once
// The program timers (Utils/TimersUnit.h) wired into Zelqo3: what they ask
// (the open windows, the callbooks' and Club Log's request threads, the
// modifier keys, the active radio's transmit frequency, the open log) is
// answered by TProgramTimersQuestions, and what they want done reaches the
// callbook and DX-information windows, the start-up window, the service
// users' and previous-QSO windows, the macro buttons, the active radio, the
// time sync and the solar-index fetch (ConnectProgramTimers). Main thread
// only.

#include "Utils/TimersUnit.h"

class TProgramTimersQuestions : public TTimersQuestions {
public:
  bool IsFormOpen(const QString& FormName) const override;
  std::unique_ptr<TThread> CreateRequestThread(const QString& Service, const QString& Call, bool ShowError) override;
  int ModifierKeys() const override;
  quint64 TxFreq() const override;
  QString OpenLogFile() const override;
};

// True while a top-level window named FormName ("ContestForm") is shown.
bool IsTopLevelFormOpen(const QString& FormName);

// Hands Timers its questions and connects its signals (the focus, which the
// active call's registration connects, aside).
void ConnectProgramTimers(TTimersZelqo& Timers);
