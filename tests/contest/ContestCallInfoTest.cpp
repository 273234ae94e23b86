// The contest window's call information: its texts for a call of the real
// country file, and the runner's one pending call and stale answers.

#include "contest/ContestCallInfo.h"

#include "refdata/CountryLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

using testing::HasSubstr;

namespace {

TEST(ContestCallInfoTest, CountryBeamAndServicesOfACall)
{
  ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
  TContestInfoSources sources;
  sources.MyLat = 50;  // central Europe
  sources.MyLon = 10;
  sources.MyPositionKnown = true;
  const QDateTime now(QDate(2025, 6, 21), QTime(12, 0), Qt::UTC);
  const TContestCallInfo info = ContestCallInfo("W1AW", {true, false, true}, sources, now);
  EXPECT_EQ(info.Info.toStdString(), "K: United States of America (NA) WAZ:5/ITU:8(LoTW, Hamlog)");
  EXPECT_THAT(info.AzDist.toStdString(), testing::MatchesRegex("[0-9]+°/[0-9]+°, [0-9]+ km\\."));
  EXPECT_THAT(info.LatLon.toStdString(), HasSubstr("°N  "));
  EXPECT_THAT(info.SunsetSunRise.toStdString(), testing::EndsWith(" Loc.time"));
  // A call of no country: only the services and UTC as local time.
  const TContestCallInfo unknown = ContestCallInfo("Q1XYZ", {}, sources, now);
  EXPECT_EQ(unknown.Info, "");
  EXPECT_EQ(unknown.AzDist, "");
  EXPECT_THAT(unknown.SunsetSunRise.toStdString(), testing::EndsWith(" Loc.time"));
}

// A worker that holds each call until the test lets it go.
class ContestInfoRunnerTest : public testing::Test {
protected:
  TContestCallInfo Work(const QString& Call)
  {
    std::unique_lock<std::mutex> lock(FLock);
    FStarted << Call;
    FWake.notify_all();
    FWake.wait(lock, [this] { return FRelease > 0; });
    --FRelease;
    return {Call + " info", {}, {}, {}};
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(FLock);
    ++FRelease;
    FWake.notify_all();
  }
  void WaitUntil(const std::function<bool()>& Done)
  {
    QElapsedTimer waited;
    waited.start();
    while (!Done() && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
  }
  QStringList Started()
  {
    std::lock_guard<std::mutex> lock(FLock);
    return FStarted;
  }

  std::mutex FLock;
  std::condition_variable FWake;
  int FRelease = 0;
  QStringList FStarted;
  QObject FContext;
  QStringList FShown;
};

TEST_F(ContestInfoRunnerTest, SecondCallWaitsAndStaleAnswersAreDropped)
{
  TContestInfoRunner runner(
      &FContext, [this](const QString& Call) { return Work(Call); },
      [this](const QString& Call, const TContestCallInfo& Info) { FShown << Call + "=" + Info.Info; });
  runner.StartContestInfoThread("DL1");
  WaitUntil([this] { return Started().size() == 1; });
  runner.StartContestInfoThread("DL1A");
  runner.StartContestInfoThread("DL1AB");  // replaces the pending call
  EXPECT_EQ(runner.PendingCall(), "DL1AB");
  Release();
  WaitUntil([this] { return Started().size() == 2; });
  // The first answer came after a newer call: not shown.
  EXPECT_TRUE(FShown.isEmpty());
  EXPECT_EQ(Started(), QStringList({"DL1", "DL1AB"}));
  Release();
  WaitUntil([this] { return !FShown.isEmpty(); });
  EXPECT_EQ(FShown, QStringList{"DL1AB=DL1AB info"});
  EXPECT_FALSE(runner.Running());

  // Stopping waits for the thread; its answer never shows.
  runner.StartContestInfoThread("F5X");
  WaitUntil([this] { return Started().size() == 3; });
  Release();
  runner.StopContestInfoThread();
  QCoreApplication::processEvents();
  EXPECT_EQ(FShown.size(), 1);
}

}  // namespace
