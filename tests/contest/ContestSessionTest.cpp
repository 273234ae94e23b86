// Opening and closing a contest configuration through the plug-in host:
// the order of calls, the refusals (names, versions, band count), the
// messages of missing exports, and the tables kept between runs.

#include "contest/ContestCfg.h"
#include "contest/ContestSession.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "contest/PluginHost.h"
#include "tests/contest/FakeContestLog.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

using testing::HasSubstr;

namespace {

// Drives a TContestSession against real test plug-ins, loaded as shared libraries, with a
// recording view, a fake log and a temporary data folder in place of the program. A test usually
// picks a configuration and its plug-in with Configure, calls OpenContest, and then compares what
// reached the view, the signals, the message sink and the global contest tables. RecordedCalls
// asks the loaded plug-in itself which entry points ran. One test skips the session and calls the
// wrappers of a bare plug-in directly. The data folder is global too, so SetUp sets it and
// TearDown clears it after dropping the session.
class TRecordingView : public TContestView {
public:
  void SetContestCaption(const QString& Caption) override { FCaption = Caption; }
  void FillModeBox(const QStringList& Modes) override { FModes = Modes; }
  void FillBandBox(const QStringList& Bands) override { FBands = Bands; }
  void SetExchangeLabels(const QString& Sent, const QString& Rcv1, const QString& Rcv2) override
  {
    FLabels = {Sent, Rcv1, Rcv2};
  }

  QString FCaption;
  QStringList FModes;
  QStringList FBands;
  QStringList FLabels;
};

const QString TestPluginFolder = QStringLiteral(ZELQO_TEST_PLUGIN_DIR);

QString TestPluginPath(const QString& Name)
{
  return TestPluginFolder + QStringLiteral("/Contests/") + Name + QStringLiteral(".so");
}

// The calls a test plug-in recorded, read through our own reference to the
// library the host has loaded.
QString RecordedCalls(const QString& Name)
{
  // RTLD_NOLOAD maps nothing: it yields a handle only if the library is already in the process, so
  // null means that the host has let go of it. A plain dlopen would load the plug-in afresh and
  // hide an unload.
  void* handle = dlopen(TestPluginPath(Name).toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return QStringLiteral("(not loaded)");
  }
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "TestPluginCalls"));
  // fromLatin1 copies the text, which must happen before dlclose, as the characters may lie in the
  // library. A plug-in without TestPluginCalls gives an empty string, distinct from "(not
  // loaded)".
  const QString text = calls != nullptr ? QString::fromLatin1(calls()) : QString();
  // A successful dlopen adds a reference even with RTLD_NOLOAD. Left open, it would keep the
  // plug-in mapped after CloseContest and the "(not loaded)" check would fail.
  dlclose(handle);
  return text;
}

class ContestSessionTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid());
    SetDataFolder(FData.path());
    InitHostFunctions();
    QObject::connect(FSession.get(), &TContestSession::SpotServerCommand,
                     [this](const QString& Command) { FSpotServer << Command; });
  }
  void TearDown() override
  {
    // The session goes while the data folder is still set, and before the view, the log and
    // FSpotServer are destroyed with the fixture.
    FSession.reset();
    SetDataFolder(QString());
  }

  // Selects Name and writes its plug-in into its Contest.ini.
  void Configure(const QString& Name, const QString& Plugin)
  {
    ASSERT_TRUE(FSession->SetContestCfgName(Name));
    // ContestSetupFile belongs to the selected name, so the name has to be set first, and the
    // plug-in has to be written before OpenContest needs it.
    FSession->ContestSetupFile()->WriteString(QStringLiteral("ContestSetup"), QStringLiteral("ContestDLL"), Plugin);
  }

  QTemporaryDir FData;
  TRecordingView FView;
  TFakeContestLog FLog;
  QStringList FSpotServer;
  // Must stay below FView and FLog, which it is handed at construction, and above the two spies,
  // which connect to it. Members are built in this order and destroyed in reverse.
  std::unique_ptr<TContestSession> FSession = std::make_unique<TContestSession>(FView, FLog, TestPluginFolder);
  QSignalSpy FOpened{FSession.get(), &TContestSession::Opened};
  QSignalSpy FClosing{FSession.get(), &TContestSession::Closing};
};

TEST_F(ContestSessionTest, OpenCallsThePluginInOrderAndDescribesTheContest)
{
  Configure(QStringLiteral("test"), QStringLiteral("contest_test_full"));
  ASSERT_TRUE(FSession->OpenContest(false));
  // The record starts with loading, so the text is the whole open sequence; the calls made later
  // in this test are appended behind it.
  EXPECT_EQ(RecordedCalls(QStringLiteral("contest_test_full")),
            QStringLiteral("InitZelqoFunctions;SetContestData;ContestName;GetModesName;GetBandsName;GetMultsCount;"
                           "GetMultsName;GetMultsList;GetLabelsCaption;"));
  EXPECT_TRUE(ContestOpened);
  EXPECT_EQ(FView.FCaption, QStringLiteral("Contest Window - Test contest (test)"));
  // CR LF breaks and a trailing empty line.
  EXPECT_EQ(FView.FModes, QStringList({"CW", "SSB"}));
  EXPECT_EQ(ContestModeList(), QStringList({"CW", "SSB"}));
  EXPECT_EQ(FView.FBands, QStringList({"B1", "B2", "B3"}));
  // A band's mask is one bit at its place in the plug-in's list: B3 is third, so its number is 2
  // and its mask 1 << 2 = 4. The lookup is case-sensitive, and "b3" gives -1.
  EXPECT_EQ(BandMaskOf(QStringLiteral("B3")), 4);
  EXPECT_EQ(BandNumberOf(QStringLiteral("B3")), 2);
  EXPECT_EQ(BandMaskOf(QStringLiteral("b3")), -1);
  ASSERT_EQ(ContestCfg().Mults.size(), 1u);
  EXPECT_EQ(ContestCfg().Mults[0].MultName, QStringLiteral("Zone"));
  EXPECT_EQ(ContestCfg().Mults[0].MultType, 3);
  EXPECT_EQ(ContestCfg().Mults[0].MultsList, QStringList({"01", "02"}));
  EXPECT_EQ(FView.FLabels, QStringList({"Nr", "Zone", ""}));
  EXPECT_EQ(FSpotServer, QStringList({"CONTEST_ON", "CONTEST_MODES=CW\r\nSSB"}));
  EXPECT_EQ(FOpened.count(), 1);
  EXPECT_EQ(FClosing.count(), 0);
  EXPECT_EQ(FSession->QSONumber(), 1);

  QString received;
  QString mults;
  EXPECT_EQ(FSession->Plugin().PluginGetFrom_Call("DL1AA", "B1", "CW", true, received, mults), 3);
  EXPECT_EQ(received, QStringLiteral("<LAST_NR>14"));
  EXPECT_EQ(FSession->Plugin().PluginCheckNr("DL1AA", "14", "", true), 2);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();

  NotifyPlugins(4);
  EXPECT_TRUE(RecordedCalls(QStringLiteral("contest_test_full")).endsWith(QStringLiteral("CheckNr;Notify4;")));

  FSession->CloseContest();
  // The unloaded plug-in's handler is forgotten, not called into unmapped code.
  NotifyPlugins(4);
  // Proves the unload: the host has dropped its last reference, and RecordedCalls has returned
  // those it took above.
  EXPECT_EQ(RecordedCalls(QStringLiteral("contest_test_full")), QStringLiteral("(not loaded)"));
  EXPECT_FALSE(ContestOpened);
  EXPECT_TRUE(ContestModeList().isEmpty());
  EXPECT_EQ(FSpotServer.last(), QStringLiteral("CONTEST_OFF"));
  EXPECT_EQ(FClosing.count(), 1);
  FSession->CloseContest();
  EXPECT_EQ(FClosing.count(), 1);
}

TEST_F(ContestSessionTest, RefusedPluginsLeaveTheContestClosed)
{
  struct TCase {
    const char* Plugin;
    const char* Message;
  };
  const TCase cases[] = {
      {"contest_test_oldabi", "has interface version"},
      {"../contest_test_full", "The contest plug-in name \"../contest_test_full\" is not allowed"},
      {"contest_missing", "not found!"},
      {"contest_test_bands", "names 17 bands; a contest can have at most 16"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Plugin);
    // Messages and commands are emptied for each case so that an earlier refusal cannot satisfy
    // the checks of a later one. FOpened is left to run on, since its count must stay 0 over all
    // cases.
    TestMessages().Clear();
    FSpotServer.clear();
    Configure(QStringLiteral("refused"), QString::fromLatin1(c.Plugin));
    EXPECT_FALSE(FSession->OpenContest(false));
    EXPECT_FALSE(ContestOpened);
    EXPECT_EQ(FView.FCaption, QStringLiteral("Contest Window - No contest selected"));
    EXPECT_TRUE(ContestCfg().Band.empty());
    EXPECT_TRUE(ContestModeList().isEmpty());
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(c.Message));
    // A plug-in refused after CONTEST_ON takes it back.
    EXPECT_TRUE(FSpotServer.isEmpty() || FSpotServer.last() == QStringLiteral("CONTEST_OFF"));
    EXPECT_EQ(FOpened.count(), 0);
  }
  // The version message names the file.
  Configure(QStringLiteral("refused"), QStringLiteral("contest_test_oldabi"));
  FSession->OpenContest(false);
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr(TestPluginPath(QStringLiteral("contest_test_oldabi")).toStdString()));
}

TEST_F(ContestSessionTest, ConfigurationNamesStayInsideTheirFolder)
{
  // Covers both separators, a way up, a leading dot and blanks at either end. A lone blank is
  // refused, unlike the empty name below.
  for (const char* name : {"../escape", "a/b", "a\\b", ".hidden", " lead", "trail ", " "}) {
    SCOPED_TRACE(name);
    TestMessages().Clear();
    EXPECT_FALSE(FSession->SetContestCfgName(QString::fromLatin1(name)));
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("is not allowed"));
  }
  // "../escape" taken from Contests would have created this folder directly in the data folder.
  EXPECT_FALSE(QDir(FData.filePath(QStringLiteral("escape"))).exists());
  // An empty name is the default configuration.
  EXPECT_TRUE(FSession->SetContestCfgName(QString()));
  EXPECT_EQ(FSession->ContestCfgName(), QStringLiteral("contest_default"));
  EXPECT_TRUE(QDir(FData.filePath(QStringLiteral("Contests/contest_default"))).exists());
  // Blanks inside a name are kept: multiplier kinds such as "LZ District".
  EXPECT_TRUE(IsValidContestFileName(QStringLiteral("LZ District")));
  EXPECT_TRUE(FSession->SetContestCfgName(QStringLiteral("CQ WW 2026")));
  EXPECT_TRUE(QDir(FData.filePath(QStringLiteral("Contests/CQ WW 2026"))).exists());
}

TEST_F(ContestSessionTest, MissingExportsReportThemselvesAndAnswerEmpty)
{
  TContestPluginLibrary plugin;
  QString error;
  ASSERT_TRUE(plugin.Load(TestPluginPath(QStringLiteral("contest_test_bare")), error)) << error.toStdString();
  // Filled beforehand so that a wrapper which leaves its outputs alone is noticed:
  // PluginGetFrom_Call would then sum to 0 + 3 + 3 = 6 and not 0.
  QString text = QStringLiteral("old");
  QString second = QStringLiteral("old");
  QString third = QStringLiteral("old");
  struct TCase {
    const char* Message;
    std::function<int()> Call;  // the number answered, or 0 for a text answer that must be empty
  };
  const TCase cases[] = {
      {"PSetContestData = nil",
       [&] {
         plugin.PluginSetContestData("a", "b", "c");
         return 0;
       }},
      {"PGetContestName = nil", [&] { return int(plugin.PluginGetContestName().size()); }},
      {"PGetFrom_Call = nil",
       [&] {
         return plugin.PluginGetFrom_Call("K1A", "20M", "CW", true, text, second) + int(text.size() + second.size());
       }},
      {"PGetFrom_Call_Nr = nil",
       [&] { return plugin.PluginGetFrom_Call_Nr("K1A", "5", "20M", "CW", true, text) + int(text.size()); }},
      {"PGetLabelsCaption = nil",
       [&] {
         plugin.PluginGetLabelsCaption(text, second, third, true);
         return int(text.size() + second.size() + third.size());
       }},
      {"PGetMultsCount = nil", [&] { return plugin.PluginGetMultsCount(true); }},
      {"PGetMultsName = nil", [&] { return plugin.PluginGetMultsName(0, text, true) + int(text.size()); }},
      {"PGetMultsList = nil", [&] { return int(plugin.PluginGetMultsList(0, true).size()); }},
      {"PGetBandsName = nil", [&] { return int(plugin.PluginGetBandsName(true).size()); }},
      {"PGetModesName = nil", [&] { return int(plugin.PluginGetModesName(true).size()); }},
      {"PCheckNr = nil", [&] { return plugin.PluginCheckNr("K1A", "5", "", true); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TestMessages().Clear();
    EXPECT_EQ(c.Call(), 0);
    ASSERT_EQ(TestMessages().Count(), 1u);
    // The box shows the program's path first.
    EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith(c.Message));
    EXPECT_EQ(TestMessages().Messages()[0].Caption.toStdString(), "Error ContestMainWindow");
  }
  // A missing GetSendNr leaves the template empty without a box.
  TestMessages().Clear();
  EXPECT_TRUE(plugin.BuildSentExchange("K1A", "20M", "CW", true).isEmpty());
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(ContestSessionTest, TablesAreSavedAtCloseAndRestoredAtOpen)
{
  Configure(QStringLiteral("keep"), QStringLiteral("contest_test_full"));
  ASSERT_TRUE(FSession->OpenContest(false));
  // Two QSOs on B1 CW, each with a new value: the column counts multipliers.
  for (const char* zone : {"01", "02"}) {
    // The second argument picks the multiplier by its place in ContestCfg().Mults, here Zone. The
    // answer is true for a value not yet worked there, and the call records it, so the same zone
    // gives false next time.
    const bool isNew = AddWkdMult(QString::fromLatin1(zone), 0, "B1", "CW");
    FSession->DataModule().AddToScoreTable("B1", "CW", {isNew ? 1 : 0}, 3);
  }
  const bool again = AddWkdMult("01", 0, "B1", "CW");
  // A repeated zone brings a QSO and its point but no multiplier: 3 QSOs, 3 + 3 + 1 = 7 points and
  // 1 + 1 + 0 = 2 zones, the row expected after reopening.
  FSession->DataModule().AddToScoreTable("B1", "CW", {again ? 1 : 0}, 1);
  FSession->SetQSONumber(4);
  FSession->CloseContest();
  EXPECT_TRUE(QFile::exists(FData.filePath(QStringLiteral("Contests/keep/Zone.qzd"))));
  EXPECT_TRUE(QFile::exists(FData.filePath(QStringLiteral("Contests/keep/StatisticTable.qzd"))));

  ASSERT_TRUE(FSession->OpenContest(true));
  EXPECT_EQ(FSession->QSONumber(), 4);
  EXPECT_FALSE(IsNewMult("01", 0, "B1", "CW"));
  EXPECT_FALSE(IsNewMult("02", 0, "B1", "CW"));
  // Worked values count per band: zone 01 was added on B1 only and is still new on B2.
  EXPECT_TRUE(IsNewMult("01", 0, "B2", "CW"));
  TQZTable& score = FSession->DataModule().StatisticTable();
  ASSERT_EQ(score.RecordCount(), 1);
  score.First();
  EXPECT_EQ(score.FieldByName("BandMode")->AsString(), QStringLiteral("B1 CW"));
  EXPECT_EQ(score.FieldByName("QSO")->AsInteger(), 3);
  EXPECT_EQ(score.FieldByName("Points")->AsInteger(), 7);
  EXPECT_EQ(score.FieldByName("Zone")->AsInteger(), 2);
}

TEST_F(ContestSessionTest, DamagedTableFileIsReportedAndStartsEmpty)
{
  Configure(QStringLiteral("damaged"), QStringLiteral("contest_test_full"));
  // Configure has created Contests/damaged by now; QFile makes the file but no missing folders.
  QFile file(FData.filePath(QStringLiteral("Contests/damaged/Zone.qzd")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a table");
  file.close();
  // A table that cannot be read does not refuse the contest; opening goes on with that table
  // empty.
  ASSERT_TRUE(FSession->OpenContest(false));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not load mult table: \r\n"));
  // IsNewMult only asks. Had it recorded the zone, AddWkdMult below would answer false.
  EXPECT_TRUE(IsNewMult("01", 0, "B1", "CW"));
  EXPECT_TRUE(AddWkdMult("01", 0, "B1", "CW"));
}

}  // namespace
