#pragma once
// A contest "ww" run with the CQ WW (CW) plug-in over a fixture log in
// SQLite: the data folder with its Contest.ini (a station in Germany), the
// real country file, the open log "Log1" with its QSO save, and the contest
// logic wired to them.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "contest/ContestCfg.h"
#include "contest/ContestMain.h"
#include "contest/PluginHost.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "tests/contest/FakeContestLog.h"
#include "tests/logstore/LogStoreFixture.h"

class TSilentContestView : public TContestView {
public:
  void SetContestCaption(const QString&) override {}
  void FillModeBox(const QStringList&) override {}
  void FillBandBox(const QStringList&) override {}
  void SetExchangeLabels(const QString&, const QString&, const QString&) override {}
};

class TContestLogTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    // Other suites of this program free the tables when they are done.
    if (LastCountryIndex() < 0) {
      ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
    }
    SetDataFolder(FDir.path());
    InitHostFunctions();
    ASSERT_TRUE(OpenLog1());
    FSave = std::make_unique<TQSOSave>(*FModule, TQSOSaveSettings());
    FLog.FModule = FModule.get();
    FLog.FSave = FSave.get();
    WriteConfiguration();
    FSession = std::make_unique<TContestSession>(FView, FLog, QStringLiteral(ZELQO_BUILT_PROGRAM_DIR));
    ASSERT_TRUE(FSession->SetContestCfgName(QStringLiteral("ww")));
    ASSERT_TRUE(FSession->OpenContest(false));
    FContest = std::make_unique<TContestMain>(*FSession);
    FContest->RefreshLogLocation();
  }
  void TearDown() override
  {
    FContest.reset();
    FSession.reset();
    FSave.reset();
    TLogStoreTest::TearDown();
    SetDataFolder(QString());
  }

  QString ConfigurationFile() const { return FDir.path() + QStringLiteral("/Contests/ww/Contest.ini"); }

  void WriteConfiguration()
  {
    QDir().mkpath(FDir.path() + QStringLiteral("/Contests/ww"));
    TQZIniFile ini(ConfigurationFile());
    ini.WriteString(QStringLiteral("ContestSetup"), QStringLiteral("ContestDLL"), QStringLiteral("contest_ww_cw"));
    ini.WriteInteger(QStringLiteral("ContestSetup"), QStringLiteral("DupeAfter"), FDupeAfter);
    const QString station = QStringLiteral("StationSetup");
    ini.WriteString(station, QStringLiteral("Call"), QStringLiteral("DL1AAA"));
    ini.WriteString(station, QStringLiteral("Country"), QStringLiteral("DL"));
    ini.WriteString(station, QStringLiteral("Continent"), QStringLiteral("EU"));
    ini.WriteString(station, QStringLiteral("WAZ"), QStringLiteral("14"));
    ini.SaveAnyWay();
  }

  // A QSO on 20 m CW as the contest window hands it over.
  static TContestQSO QSOWith(const QString& Call, const QString& Received, const QString& Band = QStringLiteral("20M"))
  {
    TContestQSO qso;
    qso.Call = Call;
    qso.RSTS = QStringLiteral("599");
    qso.RSTR = QStringLiteral("599");
    qso.Sent = QStringLiteral("14");
    qso.Received = Received;
    qso.Note = QStringLiteral("fixture");
    qso.TxBand = Band;
    qso.RxBand = Band;
    qso.TxFreqHz = Band == QLatin1String("20M") ? 14025000 : 7025000;
    qso.RxFreqHz = qso.TxFreqHz + 1000;
    qso.Mode = QStringLiteral("CW");
    return qso;
  }

  // Logs Call as the window does: status first, then the QSO.
  qint64 LogCall(const QString& Call, const QString& Band = QStringLiteral("20M"))
  {
    QStringList mults;
    int points = 0;
    QString received;
    FContest->GetCountryStatusContest(Call, Band, QStringLiteral("CW"), mults, points, received);
    QString error;
    const qint64 key = FContest->AppendQSOInLog(QSOWith(Call, received, Band), mults, points, error);
    EXPECT_NE(key, 0) << error.toStdString();
    return key;
  }

  int FDupeAfter = 0;
  TSilentContestView FView;
  // The open log; its recalculation logs are the test's to set.
  TFakeContestLog FLog;
  std::unique_ptr<TQSOSave> FSave;
  std::unique_ptr<TContestSession> FSession;
  std::unique_ptr<TContestMain> FContest;
};
