// The host callbacks of the contest plug-ins: window callbacks answer only
// on the main thread and queue their actions from workers; event handlers
// are called in registration order, once per registration.

#include "contest/PluginHost.h"
#include "contest/PluginString.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> GEvents;

void FirstHandler(std::int32_t Code)
{
  GEvents.push_back(Code);
}

void SecondHandler(std::int32_t Code)
{
  GEvents.push_back(100 + Code);
}

// An entry with the call "DL1AA" whose calls are all of status 7; it notes
// the calls set and whether each came on the main thread.
class TFakeHostPeer : public TPluginHostPeer {
public:
  QString QSOEntryCall() override { return QStringLiteral("DL1AA"); }
  void SetQSOEntryCall(const QString& Call) override
  {
    FSetCalls << Call;
    FOnMainThread = FOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  QString LogFieldText(const QString&) override { return QString(); }
  void SetLogFieldText(const QString&, const QString&, bool, bool) override {}
  void SaveQSO() override {}
  QString ActiveCall() override { return QString(); }
  int CallStatus(const QString&, const QString&, const QString&) override { return 7; }
  void InsertSpot(const QString&, const QString&, qint64, const QString&, bool) override {}

  QStringList FSetCalls;
  bool FOnMainThread = true;
};

class PluginHostTest : public testing::Test {
protected:
  void SetUp() override
  {
    InitHostFunctions(&FPeer);
    GEvents.clear();
  }
  void TearDown() override
  {
    InitHostFunctions(nullptr);
    FinalizePluginHost();
  }

  TFakeHostPeer FPeer;
};

TEST_F(PluginHostTest, WindowCallbacksAnswerOnlyOnTheMainThread)
{
  const THostFunctions& host = HostFunctions();
  TWideOut onMain;
  host.HostGetQSOEntryCall(onMain.Ptr());
  EXPECT_EQ(onMain.Text(), QStringLiteral("DL1AA"));
  EXPECT_EQ(host.HostGetCallStatus(TWideArg("DL1AA"), TWideArg("20M"), TWideArg("CW")), 7);

  QString fromWorker = QStringLiteral("unset");
  int statusFromWorker = -1;
  std::thread worker([&] {
    TWideOut call;
    host.HostGetQSOEntryCall(call.Ptr());
    fromWorker = call.Text();
    statusFromWorker = host.HostGetCallStatus(TWideArg("DL1AA"), TWideArg("20M"), TWideArg("CW"));
    host.HostSetQSOEntryCall(TWideArg("K1AR"));
  });
  worker.join();
  EXPECT_TRUE(fromWorker.isEmpty());
  EXPECT_EQ(statusFromWorker, 0);
  // The action waits for the main thread's event loop.
  EXPECT_TRUE(FPeer.FSetCalls.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(FPeer.FSetCalls, QStringList({"K1AR"}));
  EXPECT_TRUE(FPeer.FOnMainThread);
}

TEST_F(PluginHostTest, HandlersRunInRegistrationOrderOncePerRegistration)
{
  const THostFunctions& host = HostFunctions();
  host.HostRegisterNotify(FirstHandler);
  host.HostRegisterNotify(SecondHandler);
  host.HostRegisterNotify(FirstHandler);
  NotifyPlugins(4);
  EXPECT_EQ(GEvents, std::vector<int>({4, 104, 4}));
  FinalizePluginHost();
  NotifyPlugins(5);
  EXPECT_EQ(GEvents.size(), 3u);
}

TEST_F(PluginHostTest, LocatorCallbacksFollowTheLocatorRules)
{
  const THostFunctions& host = HostFunctions();
  double lat = 1;
  double lon = 1;
  EXPECT_EQ(host.HostLocatorToLatLon(TWideArg("ZZ99"), &lat, &lon, 1), 0);
  EXPECT_EQ(lat, 0);
  EXPECT_EQ(lon, 0);
  ASSERT_EQ(host.HostLocatorToLatLon(TWideArg("JO62"), &lat, &lon, 1), 1);
  EXPECT_EQ(host.HostIsValidLocator(TWideArg("JO62qm")), 1);
  EXPECT_EQ(host.HostGetDistance(lat, lon, lat, lon), 0);
  TWideOut locator;
  host.HostLatLonToLocator(locator.Ptr(), lat, lon, 4);
  EXPECT_EQ(locator.Text(), QStringLiteral("JO62"));
}

}  // namespace
