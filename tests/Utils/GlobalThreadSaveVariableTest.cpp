// The settings shared with worker threads: defaults, write-through rules, the
// logs to search, and reads from several threads while the main thread writes
// (run under ThreadSanitizer with -DZELQO_SANITIZE=thread).

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "tests/Utils/FakeContestQuestions.h"
#include "tests/support/FakeLogStoreServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(GlobalThreadSaveVariable, DefaultsAndStoredLifetimes)
{
  TQZIniFile ini{QString()};
  TGlobalThreadSaveVariable defaults(ini);
  // Lifetimes are held as fractions of a day, while the settings hold minutes: 30 minutes is 30 /
  // 1440.
  EXPECT_DOUBLE_EQ(defaults.BandMapTimeLifeSpot(), 30 / 1440.0);
  EXPECT_DOUBLE_EQ(defaults.ClusterTimeLifeSpot(), 30 / 1440.0);
  EXPECT_DOUBLE_EQ(defaults.AlarmTimeLifeSpot(), 30 / 1440.0);
  EXPECT_DOUBLE_EQ(defaults.ExtProgTimeLifeSpot(), 30 / 1440.0);
  EXPECT_EQ(defaults.FreqSpotDelta(), 100u);
  EXPECT_FALSE(defaults.HideBeaconSpots() || defaults.HideDupeAlarmSpots() || defaults.HideDupeGeneralSpots() ||
               defaults.OneSpotForMode() || defaults.ExtProgShowOnlyAlarmedSpots());

  ini.WriteInteger(QStringLiteral("BandMapSetup"), QStringLiteral("TimeLifeSpots"), 90);
  ini.WriteInteger(QStringLiteral("ClusterSetup"), QStringLiteral("AlarmTimeLifeSpots"), 60);
  ini.WriteBool(QStringLiteral("SpotData"), QStringLiteral("HideBeaconSpots"), true);
  ini.WriteInteger(QStringLiteral("SpotData"), QStringLiteral("FreqDelta"), 500);
  // Reads the settings again, which brings in the values written directly to the ini file above.
  // 90 minutes becomes 90 / 1440 = 0.0625.
  defaults.InitVariable();
  EXPECT_DOUBLE_EQ(defaults.BandMapTimeLifeSpot(), 0.0625);
  EXPECT_DOUBLE_EQ(defaults.AlarmTimeLifeSpot(), 60 / 1440.0);
  EXPECT_TRUE(defaults.HideBeaconSpots());
  EXPECT_EQ(defaults.FreqSpotDelta(), 500u);
}

TEST(GlobalThreadSaveVariable, WritesGoThroughToTheMainSettingsByTheirRules)
{
  TQZIniFile ini{QString()};
  TGlobalThreadSaveVariable shared(ini);
  const QString spotData = QStringLiteral("SpotData");
  auto stored = [&](const QString& Section, const char* Key) {
    return ini.ReadString(Section, QString::fromLatin1(Key), QStringLiteral("<none>"));
  };

  // Unchanged values: the Boolean switches write anyway, the tolerance and
  // the outside-program switch do not.
  shared.SetHideBeaconSpots(false);
  shared.SetOneSpotForMode(false);
  // 100 is already the default, so this call must leave the key unwritten.
  shared.SetFreqSpotDelta(100);
  shared.SetExtProgShowOnlyAlarmedSpots(false);
  EXPECT_EQ(stored(spotData, "HideBeaconSpots"), QStringLiteral("False"));
  EXPECT_EQ(stored(spotData, "OneSpotForMode"), QStringLiteral("False"));
  EXPECT_EQ(stored(spotData, "FreqDelta"), QStringLiteral("<none>"));
  EXPECT_EQ(stored(QStringLiteral("ExtProgSpotsSetup"), "ShowOnlyAlarmedSpots"), QStringLiteral("<none>"));

  // From here the values differ from the current ones, so each call must reach the ini file.
  shared.SetFreqSpotDelta(250);
  shared.SetExtProgShowOnlyAlarmedSpots(true);
  shared.SetHideDupeAlarmSpots(true);
  shared.SetHideDupeGeneralSpots(true);
  EXPECT_EQ(stored(spotData, "FreqDelta"), QStringLiteral("250"));
  EXPECT_EQ(stored(QStringLiteral("ExtProgSpotsSetup"), "ShowOnlyAlarmedSpots"), QStringLiteral("True"));
  EXPECT_EQ(stored(QStringLiteral("ColorOfCountryStatus"), "HideDupeAlarmSpots"), QStringLiteral("True"));
  EXPECT_EQ(stored(QStringLiteral("ColorOfCountryStatus"), "HideDupeGeneralSpots"), QStringLiteral("True"));
  EXPECT_EQ(shared.FreqSpotDelta(), 250u);

  // A negative stored tolerance is rewritten even by the same value.
  ini.WriteInteger(spotData, QStringLiteral("FreqDelta"), -1);
  shared.InitVariable();
  ini.DeleteString(spotData, QStringLiteral("FreqDelta"));
  // The stored -1 reads as 0xFFFFFFFF when unsigned, so this sets the value already held. Unlike
  // the 100 above it is written, and as the signed number -1.
  shared.SetFreqSpotDelta(0xFFFFFFFF);
  EXPECT_EQ(stored(spotData, "FreqDelta"), QStringLiteral("-1"));
}

TEST(GlobalThreadSaveVariable, LogsForSearchComeFromTheViewForTheOpenLog)
{
  TQZIniFile main{QString()};
  TQZIniFile view{QString()};
  // The view file and the services set below are registered globally by address, though they are
  // locals of this test. They must be unregistered before it returns.
  SetViewIniFile(&view);
  TFakeLogStoreServices logStore;
  logStore.FBaseName = QStringLiteral("Base");
  logStore.FLogName = QStringLiteral("Log1");
  // Logs named here count as missing, so they are dropped from the lists that are read.
  logStore.FGoneLogs = {QStringLiteral("Gone")};
  SetLogStoreServices(&logStore);
  const QStringList prev{QStringLiteral("Log2"), QStringLiteral("Gone")};
  // The key is made of the open base and log, so another log has its own list.
  view.WriteList(QStringLiteral("PrevQSOLogs"), QStringLiteral("Logs_Base_Log1"), prev);
  view.WriteList(QStringLiteral("AwardLogs"), QStringLiteral("Logs_Base_Log1"), {QStringLiteral("Gone")});
  QStringList frame1;
  // The old entry shows that reading replaces a frame's list and does not append to it.
  QStringList frame2{QStringLiteral("stale")};
  QStringList award;
  TFakeContestQuestions contest;
  // The fake keeps pointers to the local lists, so the read below fills them directly.
  contest.FFrameLogs = {&frame1, &frame2};
  contest.FAwardLogs = &award;
  SetContestQuestions(&contest);

  TGlobalThreadSaveVariable shared(main);
  shared.ReadLogsForSearch();
  // Two logs were stored, but Gone is missing, so only Log2 remains.
  EXPECT_EQ(shared.LogsForSearchCount(), 1);
  EXPECT_EQ(shared.LogsForSearchAtIndex(0), QStringLiteral("Log2"));
  // An index past the end gives an empty string.
  EXPECT_EQ(shared.LogsForSearchAtIndex(5), QString());
  EXPECT_EQ(frame1, QStringList{QStringLiteral("Log1")});  // nothing stored: the current log
  EXPECT_EQ(frame2, QStringList{QStringLiteral("Log1")});
  EXPECT_EQ(award, QStringList{QStringLiteral("Log1")});  // only a missing log was stored

  shared.LogsForSearchAdd(QStringLiteral("Log3"));
  EXPECT_EQ(shared.LogsForSearchCount(), 2);
  // Loads the list from the view again. Log3 was added only in memory, so the count falls from 2
  // back to 1.
  shared.ReadPrevQSOLogsForSearch();
  EXPECT_EQ(shared.LogsForSearchCount(), 1);
  SetViewIniFile(nullptr);
  ClearNeighbourServices();
}

TEST(GlobalThreadSaveVariable, WorkersReadWhileTheMainThreadWrites)
{
  TQZIniFile ini{QString()};
  TGlobalThreadSaveVariable shared(ini);
  // The flags shared with the workers are atomic, so the test adds no data race of its own to what
  // ThreadSanitizer sees.
  std::atomic<bool> stop{false};
  std::atomic<int> badReads{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    // The workers capture locals by reference, so they must be joined before this function
    // returns.
    workers.emplace_back([&] {
      while (!stop) {
        // Read once into a local, so both comparisons test the same value. Only 100, the default,
        // and 200 are ever set.
        const quint32 delta = shared.FreqSpotDelta();
        if (delta != 100 && delta != 200) {
          ++badReads;
        }
        shared.HideBeaconSpots();
        shared.BandMapTimeLifeSpot();
        // May run before the first log is added, so reading from an empty list has to work too.
        shared.LogsForSearchAtIndex(0);
        shared.LogsForSearchCount();
      }
    });
  }
  for (int i = 0; i < 500; ++i) {
    // Even rounds set 200 and odd rounds 100. The last round, 499, is odd and leaves 100 and a
    // hidden beacon switch of true.
    shared.SetFreqSpotDelta(i % 2 ? 100 : 200);
    shared.SetHideBeaconSpots(i % 2);
    shared.LogsForSearchAdd(QStringLiteral("Log%1").arg(i));
    if (i % 50 == 0) {
      // Runs in even rounds, just after 200 was written through, so it reads 200 back. It must
      // also leave the added logs alone, as 500 are expected at the end.
      shared.InitVariable();
    }
  }
  stop = true;
  // Joining comes before the checks, so the counter is final. Destroying a thread that is still
  // joinable would end the program.
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_EQ(badReads, 0);
  EXPECT_EQ(shared.LogsForSearchCount(), 500);
  EXPECT_EQ(ini.ReadBool(QStringLiteral("SpotData"), QStringLiteral("HideBeaconSpots"), false), true);
}

}  // namespace
