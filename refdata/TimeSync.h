#pragma once
// Time synchronisation: an SNTP client of our own (one request over UDP, as
// RFC 4330 describes) that measures how far the computer's clock is from a
// time server, and `TSynchronizeTimeThread`, which runs it on a worker and
// shows the result as a hint on the main window. The program measures and
// shows the offset only: setting the clock is the system time service's job
// (it needs root, and a single unauthenticated reply is no ground for it).

#include "Utils/ThreadHelper.h"

#include <QString>

#include <functional>
#include <memory>

// The result of one SNTP request.
struct TSNTPResult {
  bool Ok = false;
  // Server time minus local time, in seconds.
  double OffsetSeconds = 0;
  QString Error;
};

// Asks Server ("host" or "host:port", port 123 by default) for the time and
// waits at most TimeoutMs for the answer. A reply is taken only from the
// server asked, when it is a server answer to this very request (its
// originate time is our transmit time), synchronised (stratum 1 to 15, no
// alarm) and carries a transmit time.
TSNTPResult QuerySNTPServer(const QString& Server, int TimeoutMs = 3000);

// The hint texts after a request to Server.
QString TimeSyncSuccessHint(const QString& Server, double OffsetSeconds);
QString TimeSyncFailureHint(const QString& Server);

// Where a synchronisation's hint goes; called on the main thread.
using TTimeSyncHint = std::function<void(const QString& Text)>;

class TSynchronizeTimeThread : public TThread {
public:
  TSynchronizeTimeThread(const QString& TimeServer, TTimeSyncHint ShowHint);
  ~TSynchronizeTimeThread() override;

  QString FTimeServer;
  // Set once Execute has ended.
  TSNTPResult Result() const { return FResult; }

protected:
  void Execute() override;

private:
  TTimeSyncHint FShowHint;
  TSNTPResult FResult;
};

// Starts a synchronisation with Server unless Server is empty or one is
// still running (a finished one is freed first); its hint goes to ShowHint.
// Main thread.
void SynchronizeTimeWithServer(const QString& Server, TTimeSyncHint ShowHint);
// The running or last finished synchronisation; null when none.
TSynchronizeTimeThread* SynchronizeTimeThread();
// Ends and frees it (program end).
void FreeSynchronizeTimeThread();
