// The outside program's start: its parameters, adopting a running copy
// versus starting one, and the watch that ends the link with the program.
#include "Utils/IniFile.h"
#include "Utils/RunUtils.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgQSO.h"
#include "digital/UseExtPrograms.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/digital/DigitalPeerFake.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ExtProgTest, ExeParamPlaceholdersPerArgumentWithoutAShell)
{
  const TExeParamValues values{"K1ABC", "New York", "FN31", "Log 2024"};
  struct TCase {
    const char* Why;
    const char* Params;
    QStringList Arguments;
  };
  const TCase cases[] = {
      {"no parameters", "", {}},
      {"every placeholder",
       "--call=[MYCALL] --loc [MYLOC] --log [LOGNAME]",
       {"--call=K1ABC", "--loc", "FN31", "--log", "Log 2024"}},
      {"a QTH with a blank stays one argument", "-q [MYQTH]", {"-q", "New York"}},
      {"quotes group before the values go in", "\"[MYCALL] at [MYQTH]\"", {"K1ABC at New York"}},
      {"every occurrence", "[MYCALL][MYCALL]", {"K1ABCK1ABC"}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ExpandExeParams(c.Params, values), c.Arguments) << c.Why;
  }
  // A value that looks like shell syntax is only text.
  const TExeParamValues hostile{"K1ABC", "x\"; rm -rf ~; \"", "", ""};
  EXPECT_EQ(ExpandExeParams("-q [MYQTH]", hostile), QStringList({"-q", "x\"; rm -rf ~; \""}));
}

TEST(ExtProgTest, RadioModeCodes)
{
  EXPECT_EQ(RadioModeForExtProgCode("DIGI_U"), 0x08000000u);
  EXPECT_EQ(RadioModeForExtProgCode("BANDMAP"), 0x90000000u);
  EXPECT_EQ(RadioModeForExtProgCode("Not change"), ModeTrxNotChange);
  EXPECT_EQ(RadioModeForExtProgCode("usb"), ModeTrxNotChange);
}

namespace {

class ExtProgProcessTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    // A program of our own name, so no other process matches it.
    FExe = FDir.filePath("fakedecoder");
    ASSERT_TRUE(QFile::copy("/bin/sleep", FExe));
    FIni = std::make_unique<TQZIniFile>(FDir.filePath("zelqo.ini"));
    FIni->WriteString("WSJT", "ExePath", FExe);
    FIni->WriteString("WSJT", "ExeParam", "30");
  }
  QTemporaryDir FDir;
  TFakeDigitalPeer FLinksPeer;
  TDigitalLinks FLinks{FLinksPeer};
  QString FExe;
  std::unique_ptr<TQZIniFile> FIni;
};

}  // namespace

TEST_F(ExtProgProcessTest, ARunningCopyIsAdoptedElseOneIsStartedInItsFolder)
{
  QProcess running;
  running.start(FExe, {"30"});
  ASSERT_TRUE(running.waitForStarted());
  {
    TExtProgData link(epWSJT, FLinks);
    ASSERT_TRUE(link.RunExtProg(*FIni));
    EXPECT_EQ(link.PID(), quint32(running.processId()));
  }
  running.kill();
  running.waitForFinished();

  TExtProgData link(epWSJT, FLinks);
  ASSERT_TRUE(link.RunExtProg(*FIni));
  const quint32 started = link.PID();
  ASSERT_NE(started, 0u);
  EXPECT_NE(started, quint32(running.processId()));
  EXPECT_TRUE(ExtProgProcessLives(started));
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(started)).symLinkTarget(), FDir.path());
  CloseProcessWindow(started);
  EXPECT_FALSE(ExtProgProcessLives(started));
}

TEST_F(ExtProgProcessTest, TheLinkEndsWithItsProgram)
{
  QSignalSpy ended(&FLinks, &TDigitalLinks::LinkEnded);
  QPointer<TExtProgData> link = new TExtProgData(epWSJT, FLinks);
  ASSERT_TRUE(link->RunExtProg(*FIni));
  SetActiveExtProg(link);
  EXPECT_TRUE(link->CheckPID());
  CloseProcessWindow(link->PID());
  EXPECT_FALSE(link->CheckPID());
  ASSERT_TRUE(WaitForCondition(3000, [&] { return link.isNull(); }));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(ActiveExtProg(), nullptr);
}

TEST_F(ExtProgProcessTest, AMissingFileIsReportedAndNothingStarts)
{
  FIni->WriteString("WSJT", "ExePath", FDir.filePath("missing"));
  TExtProgData link(epWSJT, FLinks);
  EXPECT_FALSE(link.RunExtProg(*FIni));
  EXPECT_EQ(link.PID(), 0u);
  EXPECT_TRUE(TestMessages().AllText().contains("File not exists: \r\n" + FDir.filePath("missing")));
  EXPECT_TRUE(TestMessages().AllText().contains("Can't run WSJT"));
  // An empty path starts nothing and watches nothing.
  FIni->WriteString("WSJT", "ExePath", "");
  EXPECT_TRUE(link.RunExtProg(*FIni));
  EXPECT_FALSE(link.ProcessWatched());
  EXPECT_TRUE(link.CheckPID());
}

TEST(ExtProgLinkTest, ValuesFromTheProgramGoToTheEntryOnceEach)
{
  TFakeDigitalPeer peer;
  peer.EntryOpen = true;
  TDigitalLinks links(peer);
  QStringList entry;
  QStringList captions;
  QObject::connect(&links, &TDigitalLinks::EntryFieldReceived, &links,
                   [&](const QString& Field, const QString& Text) { entry << Field + "=" + Text; });
  QObject::connect(&links, &TDigitalLinks::DecodesCaptionChanged, &links,
                   [&](const QString& Caption) { captions << Caption; });
  TExtProgData link(epWSJT, links);
  link.Start(true, "Not change", "", "", "", false, "");

  link.SetField_QSOEntry("Locator", "JO62");
  link.SetField_QSOEntry("Locator", "JO62");  // a repeat
  link.SetField_QSOEntry("Name", "Hans");
  link.SetField_QSOEntry("Freq", "14.074");  // no entry line of a link
  EXPECT_EQ(entry, QStringList({"WWLoc=JO62", "Name=Hans"}));

  // The operator's own value for the line is kept until the program sends
  // a new one.
  SendFieldToExtProg("Name", "HANS");
  EXPECT_EQ(link.Field("Name"), "Hans");  // no link is active yet
  SetActiveExtProg(&link);
  SendFieldToExtProg("Name", "HANS");
  EXPECT_EQ(link.Field("Name"), "HANS");
  link.SetField_QSOEntry("Name", "Hans");  // equal to the last received: ignored
  EXPECT_EQ(entry.size(), 2);

  SendFieldToExtProg("Mode", "FT8");
  SendFieldToExtProg("Mode", "FT8");
  EXPECT_EQ(captions, QStringList({"Mode: FT8"}));
  EXPECT_EQ(link.Mode(), "FT8");
  SetActiveExtProg(nullptr);
}

TEST(ExtProgLinkTest, AProblemIsReportedOncePerKindWithinTenSeconds)
{
  TFakeDigitalPeer peer;
  TDigitalLinks links(peer);
  QStringList messages;
  QObject::connect(&links, &TDigitalLinks::Message, &links, [&](const QString& Text) { messages << Text; });
  links.ReportProblem("DataFromWSJT", "bad 1");
  links.ReportProblem("DataFromWSJT", "bad 2");
  links.ReportProblem("Broadcast ADIF", "other kind");
  EXPECT_EQ(messages, QStringList({"bad 1", "other kind"}));
}

// The mode names decoder programs report (fldigi's modem names, WSJT-X's
// and the other programs' mode texts) reach the log as a pair that exports
// as ADIF 3.1.6's mode and sub-mode, with the shipped mode tables.
TEST(ExtProgModeTest, DecoderModesAreLoggedAsADIFModeAndSubMode)
{
  QTemporaryDir folder;
  CreateBandPlanLog(folder.path() + u'/', QStringLiteral("modes.qzd2"));
  QSet<QString> adifModes;
  QHash<QString, QString> parentOfSubMode;
  for (const QStringList& row : ReadTestTable(QStringLiteral("adif/ADIF_316_modes_submodes.tsv"))) {
    if (row[0] == QLatin1String("MODE") && (row.size() < 4 || row[3] != QLatin1String("true"))) {
      adifModes << row[1];
    } else if (row[0] == QLatin1String("SUBMODE")) {
      parentOfSubMode[row[1]] = row[2];
    }
  }
  struct TCase {
    const char* Program;
    const char* Mode;
    const char* SubMode;
  };
  const TCase cases[] = {
      {"BPSK31", "PSK", "PSK31"},
      {"BPSK63", "PSK", "PSK63"},
      {"QPSK31", "PSK", "QPSK31"},
      {"PSK31", "PSK", "PSK31"},
      {"MFSK16", "MFSK", "MFSK16"},
      {"OLIVIA-8/250", "OLIVIA", "OLIVIA 8/250"},
      {"OLIVIA 8/250", "OLIVIA", "OLIVIA 8/250"},
      {"FT8", "FT8", ""},
      {"FT4", "FT4", ""},
      {"JS8", "JS8", ""},
      {"Q65", "Q65", ""},
      {"MSK144", "MSK144", ""},
      {"JT65", "JT65", ""},
      {"WSPR", "WSPR", ""},
      {"RTTY", "RTTY", ""},
      {"CW", "CW", ""},
      {"USB", "SSB", "USB"},
      {"THOR22", "THOR", ""},
      {"PACKET", "PKT", ""},
      {"HELL80", "HELL", "HELL80"},
      {"MT63-2KL", "MT63", ""},
  };
  for (const TCase& c : cases) {
    QString mode, subMode;
    DecoderModeToLogMode(QLatin1String(c.Program), mode, subMode);
    EXPECT_EQ(mode, QLatin1String(c.Mode)) << c.Program;
    EXPECT_EQ(subMode, QLatin1String(c.SubMode)) << c.Program;
    QByteArray adifMode, adifSubMode;
    LogModeToADIFMode(mode, subMode, adifMode, adifSubMode);
    EXPECT_TRUE(adifModes.contains(QString::fromLatin1(adifMode))) << c.Program << " exports MODE " << adifMode.data();
    if (!adifSubMode.isEmpty()) {
      EXPECT_EQ(parentOfSubMode.value(QString::fromLatin1(adifSubMode)), QString::fromLatin1(adifMode))
          << c.Program << " exports SUBMODE " << adifSubMode.data();
    }
  }
  // The link keeps the pair for the QSO entry.
  TFakeDigitalPeer peer;
  TDigitalLinks links(peer);
  TExtProgData link(epFldigi, links);
  link.Start(true, "Not change", "", "", "", false, "");
  link.SetMode(QStringLiteral("BPSK31"));
  EXPECT_EQ(link.Mode(), QStringLiteral("PSK"));
  EXPECT_EQ(link.SubMode(), QStringLiteral("PSK31"));
  FreeBandModeTables();
}
