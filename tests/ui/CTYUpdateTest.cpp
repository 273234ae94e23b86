// The country-file update against a real web server (python3's http.server
// on a free loopback port) serving a download page with the two markers and
// ZIP archives made with ziptool: a good archive replaces cty.dat; a
// truncated archive or a cty.dat that does not load leaves the old file; at
// start-up an archive no newer than the file is not even fetched.

#include "tests/refdata/CountryTestData.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/CTYUpdate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool Accepts(quint16 Port)
{
  const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return connected;
}

QByteArray ReadFile(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
  QDir().mkpath(QFileInfo(FileName).path());
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

class CTYUpdateTest : public testing::Test {
protected:
  void SetUp() override
  {
    Port = FreeTcpPort();
    ASSERT_TRUE(Server.Start(
        QStandardPaths::findExecutable(QStringLiteral("python3")),
        {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(Port), QStringLiteral("--bind"),
         QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), Site.path()},
        true));
    ASSERT_TRUE(WaitForCondition(10000, [this] { return Accepts(Port); }));
    Params.PageURL = QStringLiteral("http://127.0.0.1:%1/").arg(Port);
    Params.ProgramFolder = Program.path();
    Params.DataFolder = Data.path();
    OldCty = ReadFile(CountryFixture(QStringLiteral("cty.dat")));
    WriteFile(CtyFile(), OldCty);
    NewCty = ReadFile(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"));
    ASSERT_GT(NewCty.size(), 10000);
  }

  QString CtyFile() const { return Program.filePath(QStringLiteral("CountryData/cty.dat")); }

  // The download page linking ArchiveName, padded past 1000 characters.
  void ServePage(const QString& ArchiveName)
  {
    const QString link = Params.PageURL + QStringLiteral("bigcty/download/") + ArchiveName;
    const QString page = QStringLiteral("<html><body>") + QString(1200, u' ') + QStringLiteral("<p><a href=\"") + link +
                         QStringLiteral("\">[download]</a></p></body></html>");
    WriteFile(Site.filePath(QStringLiteral("index.html")), page.toUtf8());
  }

  // A ZIP made by ziptool holding cty.dat with Cty, served as ArchiveName.
  QByteArray ServeArchive(const QString& ArchiveName, const QByteArray& Cty)
  {
    const QString source = Work.filePath(QStringLiteral("cty.dat"));
    WriteFile(source, Cty);
    const QString archive = Work.filePath(ArchiveName);
    QFile::remove(archive);
    EXPECT_EQ(QProcess::execute(QStringLiteral("ziptool"),
                                {QStringLiteral("-n"), archive, QStringLiteral("add_file"), QStringLiteral("cty.dat"),
                                 source, QStringLiteral("0"), QStringLiteral("0")}),
              0);
    const QByteArray bytes = ReadFile(archive);
    WriteFile(Site.filePath(QStringLiteral("bigcty/download/") + ArchiveName), bytes);
    return bytes;
  }

  QTemporaryDir Site;
  QTemporaryDir Program;
  QTemporaryDir Data;
  QTemporaryDir Work;
  TChildProcess Server;
  quint16 Port = 0;
  TCTYUpdateParams Params;
  QByteArray OldCty;
  QByteArray NewCty;
};

TEST_F(CTYUpdateTest, AGoodArchiveReplacesTheCountryFileWithOneThatLoads)
{
  ServePage(QStringLiteral("bigcty-20991231.zip"));
  ServeArchive(QStringLiteral("bigcty-20991231.zip"), NewCty);
  // The check of the new file leaves the tables the program looks up in.
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  const size_t liveCountries = CountryTables().Countries.size();
  QStringList steps;
  EXPECT_EQ(UpdateCountryFileAndReport(Params, [&](const QString& Step) { steps << Step; }), cuUpdated);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(ReadFile(CtyFile()), NewCty);
  QStringList problems;
  EXPECT_TRUE(CheckCountryFile(CtyFile(), problems));
  EXPECT_EQ(steps, QStringList{QStringLiteral("Download cty.dat")});
  EXPECT_EQ(CountryTables().Countries.size(), liveCountries);
  // Neither the temporary files nor the download are left behind.
  EXPECT_EQ(QDir(Program.filePath(QStringLiteral("CountryData"))).entryList(QDir::Files), QStringList{"cty.dat"});
  EXPECT_TRUE(QDir(Data.filePath(QStringLiteral("Temp"))).isEmpty());
}

TEST_F(CTYUpdateTest, ABrokenArchiveOrCountryFileLeavesTheOldFile)
{
  struct TCase {
    const char* Name;
    bool Truncate;
    QByteArray Cty;
    const char* Reason;
  };
  const TCase cases[] = {
      {"bigcty-20991230.zip", true, NewCty, "Can not open"},
      {"bigcty-20991231.zip", false, QByteArray("this is not a country file\n"), "does not load"},
  };
  for (const TCase& test : cases) {
    TestMessages().Clear();
    ServePage(QLatin1String(test.Name));
    const QByteArray archive = ServeArchive(QLatin1String(test.Name), test.Cty);
    if (test.Truncate) {
      WriteFile(Site.filePath(QStringLiteral("bigcty/download/") + QLatin1String(test.Name)),
                archive.left(archive.size() / 2));
    }
    EXPECT_EQ(UpdateCountryFileAndReport(Params), cuFailed) << test.Name;
    EXPECT_EQ(ReadFile(CtyFile()), OldCty) << test.Name;
    ASSERT_EQ(TestMessages().Count(), 1u) << test.Name;
    const TRecordedMessage box = TestMessages().Messages().front();
    EXPECT_EQ(box.Caption, QStringLiteral("Error!"));
    EXPECT_TRUE(box.Text.contains(QStringLiteral("Error update CTY.dat:\r\n"))) << box.Text.toStdString();
    EXPECT_TRUE(box.Text.contains(QLatin1String(test.Reason))) << box.Text.toStdString();
  }
}

TEST_F(CTYUpdateTest, AtStartupAnArchiveNoNewerThanTheFileDoesNothing)
{
  // Dated the day the local file was written: not newer than file + 1 day.
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  ServePage(QStringLiteral("bigcty-") + today + QStringLiteral(".zip"));
  Params.AtStartup = true;
  EXPECT_EQ(UpdateCountryFileAndReport(Params), cuNothingToDo);
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_EQ(ReadFile(CtyFile()), OldCty);
}

TEST_F(CTYUpdateTest, PageErrorsAreReportedFromTheMenuOnly)
{
  struct TCase {
    const char* Page;  // index.html; null: no server on the port
    const char* Reason;
  };
  const TCase cases[] = {
      {nullptr, "127.0.0.1"},
      {"", "Received data too small"},
      {"<html>no link here</html>", "Not found: <p><a href=\""},
  };
  const QString servedURL = Params.PageURL;
  for (const TCase& test : cases) {
    Params.PageURL = test.Page == nullptr ? QStringLiteral("http://127.0.0.1:%1/").arg(FreeTcpPort()) : servedURL;
    if (test.Page != nullptr) {
      WriteFile(Site.filePath(QStringLiteral("index.html")),
                QByteArray(test.Page) + QByteArray(test.Page[0] ? 2000 : 0, ' '));
    }
    for (const bool atStartup : {false, true}) {
      TestMessages().Clear();
      Params.AtStartup = atStartup;
      const TCTYUpdateResult result = UpdateCountryFileAndReport(Params);
      if (atStartup && test.Page != nullptr && test.Page[0] != 0) {
        // A page without the link is reported at start-up too.
        EXPECT_EQ(result, cuFailed);
      } else if (atStartup) {
        EXPECT_EQ(result, cuNothingToDo) << test.Reason;
        EXPECT_EQ(TestMessages().Count(), 0u) << test.Reason;
        continue;
      } else {
        EXPECT_EQ(result, cuFailed) << test.Reason;
      }
      EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Error update CTY.dat:\r\n")));
      EXPECT_TRUE(TestMessages().AllText().contains(QLatin1String(test.Reason)))
          << TestMessages().AllText().toStdString();
    }
    EXPECT_EQ(ReadFile(CtyFile()), OldCty);
  }
}

TEST(CTYLinkTest, ArchiveDates)
{
  const QDateTime file(QDate(2024, 3, 10), QTime(12, 0));
  EXPECT_TRUE(IsCTYArchiveNewer(QStringLiteral("bigcty-20240312.zip"), file));
  EXPECT_FALSE(IsCTYArchiveNewer(QStringLiteral("bigcty-20240311.zip"), file));
  EXPECT_FALSE(IsCTYArchiveNewer(QStringLiteral("bigcty-20240310.zip"), file));
  EXPECT_FALSE(IsCTYArchiveNewer(QStringLiteral("cty.zip"), file));
}

}  // namespace
