// The web cluster poller against a real web server: Python's http.server as
// the test's child on a free loopback port serves a canned cluster page; the
// poller files its spots through a real spot sink and reports its
// "WWWSpotCount:" answers.

#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "platform/DateTime.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/SpotFiles.h"
#include "spotserver/SpotFilters.h"
#include "spotserver/SpotSink.h"
#include "spotserver/WWWThread.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "tests/spotserver/WebClusterTestSupport.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 20000;

double UTCSerial(const QDate& Date, int Hour, int Minute)
{
  return DateToSerial(Date) + Hour / 24.0 + Minute / 1440.0;
}

TEST(ParseWebSpotLine, ReadsTheColumnsOfALine)
{
  const QDate today(2026, 3, 14);
  const double now = UTCSerial(today, 0, 30);
  struct TCase {
    const char* Why;
    QString Line;
    bool Parsed;
    quint64 Freq;
    double DateTimeSpot;
  };
  const TCase cases[] = {
      {"a plain line", WebSpotLine("DL1ABC", "14025.5", "K1ABC", "CQ up 2 EU-005", "0012"), true, 14025500,
       UTCSerial(today, 0, 12)},
      {"a blank and a decimal comma in the frequency", WebSpotLine("DL1ABC", "14 025,5", "K1ABC", "cq", "0012"), true,
       14025500, UTCSerial(today, 0, 12)},
      {"hour 23 read at 00:30 lies yesterday", WebSpotLine("DL1ABC", "7010", "K1ABC", "cq", "2359"), true, 7010000,
       UTCSerial(today.addDays(-1), 23, 59)},
      {"one column short of the minute", WebSpotLine("DL1ABC", "7010", "K1ABC", "cq", "2359").left(75), false, 0, 0},
      {"an hour that is no number", WebSpotLine("DL1ABC", "7010", "K1ABC", "cq", "2x59"), false, 0, 0},
      {"an hour out of range", WebSpotLine("DL1ABC", "7010", "K1ABC", "cq", "2459"), false, 0, 0},
      {"no frequency", WebSpotLine("DL1ABC", "kHz", "K1ABC", "cq", "0012"), false, 0, 0},
  };
  for (const TCase& c : cases) {
    TSpot spot;
    spot.SetDXCall(QStringLiteral("OLD"));
    EXPECT_EQ(ParseWebSpotLine(
                  c.Line, TWebClusterColumns(), spot, [](TSpot&, bool) {}, now),
              c.Parsed)
        << c.Why;
    EXPECT_EQ(spot.Freq, c.Freq) << c.Why;
    EXPECT_NEAR(spot.DateTimeSpot, c.DateTimeSpot, 1e-6) << c.Why;
    EXPECT_EQ(spot.GetDXCall(), c.Parsed ? QStringLiteral("K1ABC") : QString()) << c.Why;
  }
  TSpot spot;
  ASSERT_TRUE(ParseWebSpotLine(
      cases[0].Line, TWebClusterColumns(), spot, [](TSpot&, bool) {}, now));
  EXPECT_EQ(spot.GetSpotterCall(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(spot.GetInfo(), QStringLiteral("CQ up 2 EU-005"));
  EXPECT_EQ(spot.GetIOTA(), QStringLiteral("EU-005"));
}

class WebClusterPollerTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid() && Server.Listening);
    Data = FData.path() + u'/';
    // As the spot server's start leaves it.
    ASSERT_TRUE(QDir().mkpath(Data + QStringLiteral("Temp")));
    CreateBandPlanLog(Data, QStringLiteral("spots.qzd2"));
    LoadTestCountryTables();
    FMutex = OpenSpotFileMutex(Data + QStringLiteral("ClusterRelay"));
    ASSERT_TRUE(FMutex);
    FSink = std::make_unique<TSpotSink>(Data, *FMutex, FFilters);
    FSettings.WriteString(QStringLiteral("WWWClusterSetup"), QStringLiteral("ClusterName"), QStringLiteral("Canned"));
    FPoller = std::make_unique<TWebClusterPoller>(*FSink, FSettings, [this](const QString& Text) { Answers << Text; });
  }

  // The cluster's settings file points at Path on the test's server.
  void SetCluster(const QString& Path, const QString& ParseBegin = QString())
  {
    TQZIniFile cluster(WebClusterFile(Data, QStringLiteral("Canned")));
    cluster.WriteString(QString(), QStringLiteral("Address"), Server.Address(Path));
    if (!ParseBegin.isEmpty()) {
      cluster.WriteString(QString(), QStringLiteral("ParseBegin"), ParseBegin);
    }
    ASSERT_TRUE(cluster.SaveAnyWay());
  }

  bool AnswersHold(const QString& Text, int Count = 1)
  {
    return WaitForCondition(WaitMs, [&] { return Answers.count(Text) >= Count; });
  }

  std::vector<TSpot> TakeSpots()
  {
    const TSpotFileLock lock(*FMutex, WaitInfinite);
    return ReadAndDeleteSpotFile(SpotsDataListFile(Data));
  }

  QTemporaryDir FData;
  QString Data;
  TWebClusterServer Server;
  std::unique_ptr<TNamedMutex> FMutex;
  TSpotFilters FFilters;
  std::unique_ptr<TSpotSink> FSink;
  TQZIniFile FSettings{QString()};
  std::unique_ptr<TWebClusterPoller> FPoller;
  QStringList Answers;
};

// LoadOnce: one CONNECT_WWW, one fetch and one parse, then the poller rests.
// Lines of 60 characters and the heading are no spots.
TEST_F(WebClusterPollerTest, PageGivesItsSpotsOnceWithLoadOnce)
{
  Server.Page(QStringLiteral("cluster.html"),
              {WebSpotLine("DL1ABC", "14 025,5", "OH2BH", "CQ & up", "1200"), QString(60, u'x'),
               WebSpotLine("G4XYZ", "7010.0", "K1ABC", "cq", "1201")});
  SetCluster(QStringLiteral("cluster.html"));
  FPoller->Setup = {true, true, 1};
  FPoller->StartWebPoll();
  ASSERT_TRUE(AnswersHold(QStringLiteral("WWWSpotCount:End get spots [Canned]")));
  EXPECT_EQ(Answers, QStringList({"WWWSpotCount:Begin get spots [Canned]", "WWWSpotCount:Parse spot 1 [Canned]",
                                  "WWWSpotCount:Parse spot 2 [Canned]", "WWWSpotCount:End get spots [Canned]"}));
  EXPECT_FALSE(FPoller->TimerActive());

  const std::vector<TSpot> spots = TakeSpots();
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[0].GetDXCall(), QStringLiteral("OH2BH"));
  EXPECT_EQ(spots[0].Freq, 14025500u);
  EXPECT_EQ(spots[0].GetInfo(), QStringLiteral("CQ & up"));
  EXPECT_EQ(spots[0].GetBandADIF(), QStringLiteral("20M"));
  EXPECT_EQ(spots[0].GetCountry(), QStringLiteral("OH"));
  EXPECT_EQ(spots[0].SpotSource, ssWWWCluster);
  EXPECT_FALSE(spots[0].Skimmer);
  EXPECT_EQ(spots[1].GetDXCall(), QStringLiteral("K1ABC"));
  EXPECT_EQ(FFilters.Filter(ssWWWCluster)->ActiveSpotters.ToStringList(), QStringList({"DL1ABC", "G4XYZ"}));
}

// Use on, LoadOnce off: the next fetch follows the period after the parse.
TEST_F(WebClusterPollerTest, PollIsRearmedForThePeriod)
{
  Server.Page(QStringLiteral("cluster.html"), {WebSpotLine("DL1ABC", "14025", "OH2BH", "cq", "1200")});
  SetCluster(QStringLiteral("cluster.html"));
  FPoller->Setup = {true, false, 2};
  FPoller->MinuteMs = 150;
  FPoller->StartWebPoll();
  ASSERT_TRUE(AnswersHold(QStringLiteral("WWWSpotCount:End get spots [Canned]")));
  EXPECT_TRUE(FPoller->TimerActive());
  EXPECT_EQ(FPoller->TimerInterval(), 300);
  ASSERT_TRUE(AnswersHold(QStringLiteral("WWWSpotCount:End get spots [Canned]"), 2));
  EXPECT_EQ(TakeSpots().size(), 2u);

  // A period below one minute would poll without pause: one minute it is.
  FPoller->Setup.Minutes = 0;
  FPoller->RearmWebPoll();
  EXPECT_EQ(FPoller->TimerInterval(), 150);
}

TEST_F(WebClusterPollerTest, FailuresAreAnswered)
{
  // A page without the begin marker.
  Server.Page(QStringLiteral("cluster.html"), {WebSpotLine("DL1ABC", "14025", "OH2BH", "cq", "1200")});
  SetCluster(QStringLiteral("cluster.html"), QStringLiteral("<pre id=spots>"));
  FPoller->Setup = {true, true, 1};
  FPoller->StartWebPoll();
  ASSERT_TRUE(AnswersHold(QStringLiteral("WWWSpotCount:Can not parse rcvd str! [Canned]")));
  EXPECT_EQ(Answers.first(), QStringLiteral("WWWSpotCount:Begin get spots [Canned]"));

  // An error page is no page.
  Answers.clear();
  SetCluster(QStringLiteral("status/404"));
  FPoller->StartWebPoll();
  ASSERT_TRUE(AnswersHold(QStringLiteral("WWWSpotCount:Nothing received! [Canned]")));
  EXPECT_EQ(Answers.size(), 1);
  EXPECT_TRUE(TakeSpots().empty());
}

// DISCONNECT_WWW while the server keeps the request waiting breaks it off
// without an answer.
TEST_F(WebClusterPollerTest, StopBreaksOffARunningFetch)
{
  SetCluster(QStringLiteral("stall"));
  FPoller->Setup = {true, false, 1};
  FPoller->StartWebPoll();
  ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return FPoller->TimerInterval() == 1000; }));
  FPoller->StopWebPoll();
  EXPECT_FALSE(FPoller->TimerActive());
  SleepWithMessages(300);
  EXPECT_TRUE(Answers.isEmpty());
}

}  // namespace
