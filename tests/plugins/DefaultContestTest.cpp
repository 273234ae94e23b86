// A configuration that names no plug-in opens the general contest shipped
// with the program.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "contest/ContestCfg.h"
#include "contest/ContestSession.h"
#include "tests/contest/FakeContestLog.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the caption last set by the session and drops the mode box, band box and exchange labels,
// because the test reads the modes through ContestModeList instead.
class TCaptionView : public TContestView {
public:
  void SetContestCaption(const QString& Caption) override { FCaption = Caption; }
  void FillModeBox(const QStringList&) override {}
  void FillBandBox(const QStringList&) override {}
  void SetExchangeLabels(const QString&, const QString&, const QString&) override {}
  QString FCaption;
};

TEST(DefaultContest, AnEmptyPluginNameOpensTheGeneralContest)
{
  PrepareHost();
  QTemporaryDir data;
  SetDataFolder(data.path());
  TCaptionView view;
  TFakeContestLog log;
  {
    // The inner scope ends the session before ContestOpened is read below, while view and log,
    // declared outside it, outlive it.
    TContestSession session(view, log, TestProgramFolder());
    ASSERT_TRUE(session.SetContestCfgName(QStringLiteral("field-day")));
    // Writes the key with an empty value, so the case under test is an empty name and not a name
    // left over in the file.
    session.ContestSetupFile()->WriteString("ContestSetup", "ContestDLL", "");
    // With 0 as the last QSO, the session has to start at number 1, which is checked below.
    session.ContestSetupFile()->WriteInteger("ContestSetup", "LastQSO", 0);
    ASSERT_TRUE(session.OpenContest(false)) << TestMessages().AllText().toStdString();
    EXPECT_EQ(view.FCaption, QStringLiteral("Contest Window - General contest (field-day)"));
    EXPECT_EQ(ContestModeList(), QStringList({"CW", "SSB", "RTTY"}));
    EXPECT_EQ(session.QSONumber(), 1);
    // One kind counted once: a score table of the three fixed columns and it.
    EXPECT_EQ(session.DataModule().StatisticTable().Fields().Count(), 4);
  }
  EXPECT_FALSE(ContestOpened);
  // The temporary folder is deleted when data goes out of scope, so the setting must not go on
  // pointing at it.
  SetDataFolder(QString());
}

}  // namespace
