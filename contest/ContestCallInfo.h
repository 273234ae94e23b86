#pragma once
// The contest window's information about the typed call: services it uses,
// its country with zones, beam and distance, position, sun times and local
// time; and the runner that computes it off the main thread, one call at a
// time with one pending call beside it. Results reach the main thread by a
// queued call and are shown only while the call edit still holds the call.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct TContestCallInfo {
  QString Info;           // country, zones and services
  QString AzDist;         // short and long path, distance
  QString LatLon;         // the country's position
  QString SunsetSunRise;  // sun times and the station's local time
};

// Which online services' user lists hold a call.
struct TCallServices {
  bool LoTW = false;
  bool EQSL = false;
  bool Hamlog = false;
};
// The lists of the reference database, when one is open (any thread).
TCallServices CallServicesOf(const QString& Call);

struct TContestInfoSources {
  // The own station's position; Known false when it has none.
  double MyLat = 0;
  double MyLon = 0;
  bool MyPositionKnown = false;
  // The computer's offset from UTC in whole hours.
  int LocalOffsetHours = 0;
};

// The own station's position and the computer's offset now (main thread).
TContestInfoSources StationInfoSources();

// The information for Call, a user of Services, at NowUTC.
TContestCallInfo ContestCallInfo(const QString& Call, const TCallServices& Services, const TContestInfoSources& Sources,
                                 const QDateTime& NowUTC);

// Runs ContestCallInfo for one call after another on a thread of its own.
// Main thread only; Show runs on the main thread in Context's life.
class TContestInfoRunner {
public:
  using TShow = std::function<void(const QString& Call, const TContestCallInfo& Info)>;
  using TWork = std::function<TContestCallInfo(const QString& Call)>;
  TContestInfoRunner(QObject* Context, TWork Work, TShow Show);
  ~TContestInfoRunner();

  // A running thread: Call becomes the pending call and the running one is
  // asked to stop; else a thread starts for Call.
  void StartContestInfoThread(const QString& Call);
  // Clears the pending call, stops the running thread and waits for it.
  void StopContestInfoThread();
  bool Running() const { return FWorker.joinable(); }
  QString PendingCall() const { return FPendingCall; }

private:
  void Start(const QString& Call);
  void Finished(const QString& Call, const TContestCallInfo& Info, const std::shared_ptr<std::atomic<bool>>& Stop);

  QPointer<QObject> FContext;
  TWork FWork;
  TShow FShow;
  std::thread FWorker;
  std::shared_ptr<std::atomic<bool>> FStop;
  QString FPendingCall;
};
