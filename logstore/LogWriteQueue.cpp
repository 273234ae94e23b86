#include "logstore/LogWriteQueue.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"

#include <deque>
#include <exception>

namespace {

struct TLogWriteQueue {
  std::deque<TLogWrite> Pending;
  int Holds = 0;
  bool Running = false;
};

TLogWriteQueue& Queue()
{
  static TLogWriteQueue queue;
  return queue;
}

// Runs the waiting writes in order until none is left or a hold begins. A
// write asked by a write that runs is queued behind it.
void RunPending()
{
  TLogWriteQueue& queue = Queue();
  if (queue.Running) {
    return;
  }
  queue.Running = true;
  while (queue.Holds == 0 && !queue.Pending.empty()) {
    const TLogWrite write = std::move(queue.Pending.front());
    queue.Pending.pop_front();
    try {
      // Every write behind this one waits for it: nothing it does may wait
      // on a person.
      const TNoPersonWaitScope noWait;
      write();
    } catch (const std::exception& E) {
      // Writes report their own errors; anything else still must not stop
      // the writes behind it.
      WriteProgramLog(TextWithCause(QStringLiteral("A write into the log failed"), E));
    }
  }
  queue.Running = false;
}

}  // namespace

void RunLogWrite(TLogWrite Write)
{
  Queue().Pending.push_back(std::move(Write));
  RunPending();
}

bool LogWriteRunning()
{
  return Queue().Running;
}

int PendingLogWrites()
{
  return int(Queue().Pending.size());
}

TLogWriteHold::TLogWriteHold()
{
  ++Queue().Holds;
}

TLogWriteHold::~TLogWriteHold()
{
  --Queue().Holds;
  RunPending();
}
