#pragma once
// The one serialised way into the active log for QSOs that arrive from
// outside while the program runs (decoder programs, broadcast listeners, the
// log network). A write runs at once when the log is free; while an import
// holds the log (TLogWriteHold) or while another write runs, it waits in
// order and runs as soon as the log is free again, so nothing that arrives
// during an import is lost or mixed into the import's transaction. Each
// write reports its own errors, never through a box that waits: a write runs
// inside a TNoPersonWaitScope. Main thread only.

#include <functional>

using TLogWrite = std::function<void()>;

// Runs Write now, or queues it behind the writes and the hold before it.
void RunLogWrite(TLogWrite Write);
// A write runs now.
bool LogWriteRunning();
// Writes waiting for the log.
int PendingLogWrites();

// Holds the log for the object's life (an import's one transaction); the
// writes asked meanwhile run when the last hold ends.
class TLogWriteHold {
public:
  TLogWriteHold();
  ~TLogWriteHold();
  TLogWriteHold(const TLogWriteHold&) = delete;
  TLogWriteHold& operator=(const TLogWriteHold&) = delete;
};
