// The solar indices: the report and the XML page served by a real web
// server (python3's http.server, a child of the test on a free port), the
// record's rules for unknown values, and the propagation window's label.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "refdata/SolarIndex.h"
#include "refdata/gui/PropagationForm.h"
#include "refdata/gui/TimeAndSolarWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray Report =
    ":Product: Geophysical Alert Message wwv.txt\n"
    "Solar-terrestrial indices for 15 December follow.\n"
    "Solar flux 166 and estimated planetary A-index 10.\n"
    "The estimated planetary K-index at 0300 UTC on 16 December was 2.00.\n";
// Flux 150 and A 7 differ from the 166 and 10 in Report, so a test can tell whether anything of
// this incomplete report got into the record.
const QByteArray ReportWithoutK =
    "Solar-terrestrial indices for 15 December follow.\n"
    "Solar flux 150 and estimated planetary A-index 7.\n";

TEST(SolarReportTest, ReadsFluxAAndK)
{
  int sfi = -1;
  int a = -1;
  double k = -1;
  ASSERT_TRUE(ParseSolarReport(QString::fromLatin1(Report), sfi, a, k));
  EXPECT_EQ(sfi, 166);
  EXPECT_EQ(a, 10);
  EXPECT_DOUBLE_EQ(k, 2.0);
  // Without a K value the report is refused, although flux and A are there.
  EXPECT_FALSE(ParseSolarReport(QString::fromLatin1(ReportWithoutK), sfi, a, k));
  // Blanks round the number are accepted; text that is no number gives -1, the value for unknown.
  EXPECT_EQ(ParseSunspots(QStringLiteral("<solardata><sunspots> 87 </sunspots></solardata>")), 87);
  EXPECT_EQ(ParseSunspots(QStringLiteral("<solardata><sunspots>n/a</sunspots></solardata>")), -1);
}

// The application state, the main ini file and the solar index are global, so TearDown has to undo
// what SetUp and the test did to them. A test that fetches calls Serve for both files and
// StartServer before its first Fetch.
class TSolarIndexTest : public testing::Test {
protected:
  void SetUp() override
  {
    FAppState = AppState.load();
    AppState = asRunning;
    ResetSolarIndex();
    SetMainIniFile(&FMain);
  }

  void TearDown() override
  {
    // The fetch thread goes first, while the ini file, the record and the server it works with
    // still exist. The ini pointer is then cleared before FMain is destroyed with the fixture.
    FreeGetSolarIndexThread();
    SetMainIniFile(nullptr);
    ResetSolarIndex();
    AppState = FAppState;
    if (FServer.Running()) {
      FServer.Kill();
    }
  }

  // The web server reads the file anew for a request, so a second Serve changes the page without a
  // restart.
  void Serve(const QString& Name, const QByteArray& Bytes)
  {
    QFile file(FSite.filePath(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
  }

  void StartServer()
  {
    FPort = FreeTcpPort();
    ASSERT_TRUE(FServer.Start(
        QStandardPaths::findExecutable(QStringLiteral("python3")),
        {"-m", "http.server", QString::number(FPort), "--bind", "127.0.0.1", "--directory", FSite.path()}, true));
    // A started process is not yet a listening server. The probe repeats until the port accepts a
    // connection; otherwise the first fetch could be refused.
    ASSERT_TRUE(WaitForCondition(10000, [this] {
      QTcpSocket probe;
      probe.connectToHost(QStringLiteral("127.0.0.1"), FPort);
      return probe.waitForConnected(200);
    }));
    // The URLs contain the port chosen above, so they can be written to the ini file only now, and
    // Fetch has to come after StartServer.
    const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(FPort);
    FMain.WriteString("SolarIndex", "ReportURL", site + "wwv.txt");
    FMain.WriteString("SolarIndex", "XmlURL", site + "solarxml.xml");
  }

  // A fetch followed as the program follows it: the window shows the
  // report's values, the sunspot numbers go to HamCAP (here FHamCAP).
  void Fetch()
  {
    // A start returns null while a fetch is under way, as the third check shows. A finished fetch
    // does not block the next one, so a test can call Fetch twice.
    TGetSolarIndexThread* fetch = StartGetSolarIndexThread();
    ASSERT_NE(fetch, nullptr);
    ASSERT_EQ(fetch, GetSolarIndexThread());
    ASSERT_EQ(StartGetSolarIndexThread(), nullptr) << "one fetch at a time";
    // The thread object is the context of both connections, so Qt drops them when it is destroyed.
    QObject::connect(fetch, &TGetSolarIndexThread::IndexLoaded, fetch, ShowSolarIndex);
    QObject::connect(fetch, &TGetSolarIndexThread::SunspotsLoaded, fetch, [this](int SSN) { FHamCAP << SSN; });
    ASSERT_TRUE(WaitUntil(20000, [fetch] { return fetch->Finished(); }));
  }

  // FMain takes its path from FFolder, and members are built in the order of their declaration, so
  // FFolder has to stand before it.
  QTemporaryDir FFolder;
  QTemporaryDir FSite;
  TQZIniFile FMain{FFolder.filePath("zelqo.ini")};
  TChildProcess FServer;
  quint16 FPort = 0;
  // Holds the numbers in order of arrival and not just the last one, so a repeated or unwanted
  // delivery shows up.
  QList<int> FHamCAP;
  TAppState FAppState = asCreated;
};

TEST_F(TSolarIndexTest, TheFetchedReportAndPageFillTheRecordAndTheWindow)
{
  RegisterTimeAndSolarWindows(FFolder.path(), [] { return nullptr; });
  TPropagationForm window(nullptr);
  EXPECT_EQ(window.SunIndexLabel->text(), QStringLiteral("Solar indexes are not loaded!"));
  // With nothing loaded yet, showing the index has to leave the message and the empty hint as they
  // are.
  ShowSolarIndex();
  EXPECT_EQ(window.SunIndexLabel->text(), QStringLiteral("Solar indexes are not loaded!"));
  EXPECT_TRUE(window.SunIndexLabel->toolTip().isEmpty());

  Serve("wwv.txt", Report);
  Serve("solarxml.xml", "<?xml version=\"1.0\"?><solar><solardata><sunspots>87</sunspots></solardata></solar>");
  StartServer();
  Fetch();
  const TSolarIndex index = SolarIndex();
  EXPECT_EQ(index.FSFI, 166);
  EXPECT_EQ(index.FA, 10);
  EXPECT_DOUBLE_EQ(index.FK, 2.0);
  EXPECT_EQ(index.FSSN, 87);
  EXPECT_EQ(FHamCAP, QList<int>({87}));
  EXPECT_EQ(index.FUpdatedBy, QStringLiteral("http://127.0.0.1:%1/wwv.txt").arg(FPort));
  // The report's 2.00 is shown as 2, without trailing zeros.
  EXPECT_EQ(window.SunIndexLabel->text(), QStringLiteral("SFI=166 A=10 K=2"));
  EXPECT_TRUE(window.SunIndexLabel->toolTip().startsWith(QStringLiteral("Updated: ")));
  EXPECT_TRUE(window.SunIndexLabel->toolTip().endsWith(QStringLiteral("\r\nUpdated by: ") + index.FUpdatedBy));

  // A report without K and a sunspot value that is no number change nothing.
  Serve("wwv.txt", ReportWithoutK);
  Serve("solarxml.xml", "<?xml version=\"1.0\"?><solar><solardata><sunspots>n/a</sunspots></solardata></solar>");
  Fetch();
  EXPECT_EQ(SolarIndex().FSFI, 166);
  EXPECT_EQ(SolarIndex().FSSN, 87);
  // Still the single 87 of the first fetch: "n/a" sends no number on.
  EXPECT_EQ(FHamCAP, QList<int>({87}));
}

TEST_F(TSolarIndexTest, UnknownValuesChangeNothing)
{
  // An unknown A of -1 rejects the whole call, so SFI stays at -1 although 120 was given.
  SetSolarIndex(120, -1, QStringLiteral("X"), 3);
  EXPECT_EQ(SolarIndex().FSFI, -1);
  EXPECT_FALSE(SetSSN(-1));
  EXPECT_EQ(SolarIndex().FSSN, -1);
  SetSolarIndex(120, 5, QStringLiteral("WWV"), 3.33);
  QString text;
  QString hint;
  SolarIndexLabel(SolarIndex(), text, hint);
  EXPECT_EQ(text, QStringLiteral("SFI=120 A=5 K=3.33"));
  // SFI and A keep their defaults here. The label leaves out unknown values, so K=2 stands alone.
  TSolarIndex index;
  index.FK = 2;
  index.FUpdated = QDateTime(QDate(2024, 12, 16), QTime(3, 5));
  index.FUpdatedBy = QStringLiteral("WWV");
  SolarIndexLabel(index, text, hint);
  EXPECT_EQ(text, QStringLiteral("K=2"));
  EXPECT_EQ(hint, QStringLiteral("Updated: 16-Dec-2024 at 03:05\r\nUpdated by: WWV"));
}

}  // namespace
