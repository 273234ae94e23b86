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

// Where the hint goes: the window layer registers the main window's hint at
// start-up; tests record it. Main thread.
std::function<void(const QString& Text)>& TimeSyncHintHook();

class TSynchronizeTimeThread : public TThread {
public:
  explicit TSynchronizeTimeThread(const QString& TimeServer);
  ~TSynchronizeTimeThread() override;

  QString FTimeServer;
  // Set once Execute has ended.
  TSNTPResult Result() const { return FResult; }

protected:
  void Execute() override;

private:
  TSNTPResult FResult;
};

// Starts a synchronisation with Server unless Server is empty or one is
// still running (a finished one is freed first). Main thread.
void SynchronizeTimeWithServer(const QString& Server);
// The running or last finished synchronisation; null when none.
TSynchronizeTimeThread* SynchronizeTimeThread();
// Ends and frees it (program end).
void FreeSynchronizeTimeThread();
