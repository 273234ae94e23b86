#pragma once
// The web cluster poller of the spot server: fetches the page named by the
// main settings' WWWClusterSetup/ClusterName (DATA/WWWClusterSetup/<name>.ini
// holds its address, the markers around its spot list and the columns of each
// field), once per CONNECT_WWW or again after every period, reads the spots
// out of it as source 4 into the spot sink and reports "WWWSpotCount:"
// answers. The poll timer, the parse step and the answers run on the main
// thread; only the request runs on the fetch thread (`TWWWThread`), which
// hands the page over through a locked string.

#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"
#include "spots/ClusterParsing.h"
#include "spots/Spot.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class TQZIniFile;
class TSpotSink;

// The character columns of one spot line, counted from 1, both ends included.
struct TWebClusterColumns {
  int SpotterBegin = 1, SpotterEnd = 10;
  int FreqBegin = 12, FreqEnd = 22;
  int DXCallBegin = 24, DXCallEnd = 36;
  int InfoBegin = 37, InfoEnd = 70;
  int HourBegin = 72;
  int MinBegin = 74;
};

// One web cluster's settings file, with the poller's defaults for what it
// does not hold.
struct TWebClusterSetup {
  QString Address;
  QString ParseBegin = QStringLiteral("<pre><br>");
  QString ParseEnd = QStringLiteral("</pre>");
  TWebClusterColumns Columns;
};

// The web poll's settings from SETUP_WWWCLUSTER.
struct TWWWClusterSetup {
  bool Use = false;
  bool LoadOnce = false;
  int Minutes = 60000;
};

// The cluster name used while the main settings name none.
extern const QString DefaultWebClusterName;

// The keys of the section without a name; missing ones give the defaults.
TWebClusterSetup ReadWebClusterSetup(const TQZIniFile& File);

// The spot list of a page: the text behind the first ParseBegin through the
// first character of the first ParseEnd, without HTML tags, as lines. False
// when the page holds no ParseBegin.
bool CutWebSpotList(const QString& Page, const QString& ParseBegin, const QString& ParseEnd, QStringList& Lines);

// Reads one line by its columns into Spot (cleared first), completes it with
// Complete and takes the IOTA reference from the comment. Now (a UTC day
// serial) dates the spot's hour and minute. False, with Spot cleared, when
// the line is too short for the columns or a value does not convert.
bool ParseWebSpotLine(const QString& Line, const TWebClusterColumns& Columns, TSpot& Spot,
                      const TCompleteSpot& Complete, double Now);

// One request for the page; stores the page's text in Page when it ends (an
// empty text on failure or break). Freed by its owner, which waits for it.
class TWWWThread : public TThread {
public:
  TWWWThread(const QString& Address, bool ShowError, TThreadsafeString& Page);
  ~TWWWThread() override;

  QString FAddress;
  // Set to break the request off.
  std::atomic<bool> DoBreakReceive{false};

protected:
  void Execute() override;

private:
  const bool FShowError;
  TThreadsafeString& FPage;
};

class TWebClusterPoller : public QObject {
public:
  using TAnswer = std::function<void(const QString& Text)>;

  // Settings is the main settings store; all three outlive the poller.
  TWebClusterPoller(TSpotSink& Sink, const TQZIniFile& Settings, TAnswer Answer);
  ~TWebClusterPoller() override;

  // Taken at the next re-arm.
  TWWWClusterSetup Setup;
  // Milliseconds of one minute of the period (tests shorten it).
  qint64 MinuteMs = 60000;

  // CONNECT_WWW: the poll timer fires after 100 ms.
  void StartWebPoll();
  // DISCONNECT_WWW and shutdown: timer off, a running fetch broken off.
  void StopWebPoll();
  // After every poll: the next one after the period when Use is on and
  // LoadOnce off; otherwise idle.
  void RearmWebPoll();
  // The poll timer's event.
  void WWWClusterTimerTimer();

  bool TimerActive() const { return FTimer.isActive(); }
  int TimerInterval() const { return FTimer.interval(); }

private:
  QString ClusterName() const;
  void ParsePage(const QString& Name, const TWebClusterSetup& Setup);
  void StartTimer(int Milliseconds);
  void SendAnswer(const QString& Text, const QString& Name);

  TSpotSink& FSink;
  const TQZIniFile& FSettings;
  TAnswer FAnswer;
  QTimer FTimer;
  std::unique_ptr<TWWWThread> FThread;
  int FCounter = 0;
  TThreadsafeString FReceivedPage;
};
