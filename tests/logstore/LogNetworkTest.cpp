// The log network on the loopback: a station listed in DATA/NetClients.txt
// sends a new QSO and a refresh request through real UDP datagrams to a
// receiving log; datagrams of unlisted senders and of other programs change
// nothing.

#include "Utils/SocketThreads.h"
#include "Utils/ThreadHelper.h"
#include "logstore/LogNetwork.h"
#include "tests/logstore/IntakeFixture.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gmock/gmock.h>

#include <thread>

namespace {

const QByteArray NewQSO = "<CALL:5>K1ABC <QSO_DATE:8>20240315 <TIME_ON:4>1000 <BAND:3>20M <MODE:2>CW <EOR>";

// The N-th of a run of distinct QSOs, a minute apart.
QByteArray QSOOf(int N)
{
  const QByteArray time = QByteArray::number(N / 60 % 24 * 100 + N % 60).rightJustified(4, '0');
  const QByteArray date = "202403" + QByteArray::number(10 + N / 1440);
  return "<CALL:5>K1ABC <QSO_DATE:8>" + date + " <TIME_ON:4>" + time + " <BAND:3>20M <MODE:2>CW <EOR>";
}

class LogNetworkTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    AppState = asRunning;
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Main");
    ASSERT_TRUE(FModule->SetLogName("Main"));
    FPort = FreeUdpPort();
  }
  void TearDown() override
  {
    StopLogNetwork();
    AppState = asCreated;
    TLogStoreTest::TearDown();
  }
  void WriteClients(const QByteArray& Lines)
  {
    QDir().mkpath(FDir.path() + "/DATA");
    QFile file(NetClientsFileName(FDir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Lines);
  }
  qint64 QSOCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Main").toLongLong(); }
  // Runs the main thread's events until the log holds Count QSOs or 10 s passed.
  void WaitForCount(qint64 Count)
  {
    QDeadlineTimer deadline(10000);
    while (QSOCount() != Count && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  }

  void StartListening()
  {
    WriteClients("127.0.0.1;" + QByteArray::number(FPort) + ";False\r\n");
    FSettings->WriteBool("Network", "GetMessages", true);
    FSettings->WriteInteger("Network", "GetPort", FPort);
    FSettings->WriteInteger("Network", "Interface", 1);
    StartLogNetwork(*FModule);
    ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkListening(); }));
  }
  void SendQSO(const QByteArray& Record)
  {
    const QByteArray datagram = LogNetworkDatagram(false, lnmNewQSO, Record);
    SendUDPDatagram("127.0.0.1", FPort, datagram.constData(), int(datagram.size()));
  }

  quint16 FPort = 0;
  TIntakeWatch FWatch;
};

TEST_F(LogNetworkTest, StationListLines)
{
  WriteClients("10.0.0.5;3701;True\r\nhost.example;3702;False\r\n10.0.0.6;3703\r\n10.0.0.7;port;True\r\n");
  const TLogNetworkClients clients = ReadNetClients(NetClientsFileName(FDir.path()));
  EXPECT_EQ(clients, (TLogNetworkClients{{"10.0.0.5", 3701, true}, {"host.example", 3702, false}}));
  ASSERT_TRUE(WriteNetClients(NetClientsFileName(FDir.path()), {}));
  EXPECT_FALSE(QFile::exists(NetClientsFileName(FDir.path())));
}

// An Interface value that names no interface listens on loopback, and says so.
TEST_F(LogNetworkTest, AnInvalidInterfaceListensOnLoopback)
{
  FSettings->WriteBool("Network", "GetMessages", true);
  FSettings->WriteInteger("Network", "GetPort", FPort);
  FSettings->WriteInteger("Network", "Interface", 7);
  StartLogNetwork(*FModule);
  ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkListening(); }));
  EXPECT_TRUE(TestMessages().AllText().contains("Interface=7 is not valid; listening on 127.0.0.1 only"));
  QProcess ss;
  ss.start("ss", {"-uln", QStringLiteral("sport = :%1").arg(FPort)});
  ASSERT_TRUE(ss.waitForFinished(10000));
  const QString sockets = QString::fromUtf8(ss.readAllStandardOutput());
  EXPECT_TRUE(sockets.contains(QStringLiteral("127.0.0.1:%1").arg(FPort))) << sockets.toStdString();
  StopLogNetwork();
}

// A listed station's new QSO is inserted once (sent again, it is a
// duplicate); a refresh to a station that is no common base, a datagram of
// an unlisted sender and one of another program change nothing. A station
// that cannot be reached is reported and the next one still gets the QSO.
TEST_F(LogNetworkTest, ListedStationsWriteOthersDoNot)
{
  WriteClients("255.255.255.255;3701;False\r\n127.0.0.1;" + QByteArray::number(FPort) + ";False\r\n");
  FSettings->WriteBool("Network", "GetMessages", true);
  FSettings->WriteInteger("Network", "GetPort", FPort);
  FSettings->WriteInteger("Network", "Interface", 1);
  StartLogNetwork(*FModule);
  ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkListening(); }));

  SendLogNetworkMessage(lnmNewQSO, NewQSO);
  WaitForCount(1);
  EXPECT_EQ(QSOCount(), 1);
  EXPECT_TRUE(TestMessages().AllText().contains("255.255.255.255"));
  SendLogNetworkMessage(lnmNewQSO, NewQSO);
  ASSERT_TRUE(WaitForCondition(10000, [] { return LogNetworkCounters().Dupes == 1; }));
  EXPECT_EQ(QSOCount(), 1);

  const QByteArray datagram = LogNetworkDatagram(false, lnmNewQSO, NewQSO);
  EXPECT_FALSE(LogNetworkReadSynch(*FModule, LogNetworkAllowedSenders(), "192.0.2.7", datagram));
  SendUDPDatagram("127.0.0.1", FPort, "hello", 5);
  SendUDPDatagram("127.0.0.1", FPort, "", 0);
  EXPECT_FALSE(LogNetworkReadSynch(*FModule, LogNetworkAllowedSenders(), "127.0.0.1", "hello"));
  // The listener still takes the listed station's QSOs after those.
  SendLogNetworkMessage(lnmNewQSO, QSOOf(1));
  WaitForCount(2);
  EXPECT_EQ(QSOCount(), 2);
}

// A burst of datagrams sent while the log writes is read off the socket at
// once and every QSO stored, in small transactions; a QSO without a valid
// call is counted as refused and reported, not dropped without a word.
TEST_F(LogNetworkTest, BurstIsStoredWholeAndRefusalsAreCounted)
{
  constexpr int Burst = 3000;
  WriteClients("127.0.0.1;" + QByteArray::number(FPort) + ";False\r\n");
  FSettings->WriteBool("Network", "GetMessages", true);
  FSettings->WriteInteger("Network", "GetPort", FPort);
  FSettings->WriteInteger("Network", "Interface", 1);
  StartLogNetwork(*FModule);
  ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkListening(); }));

  // The sender goes on while the main thread writes; it only lets the
  // listener's reading fall no more than 100 datagrams behind, which any
  // socket buffer holds, so the count below does not hang on how busy the
  // machine is.
  std::thread sender([this] {
    for (int i = 0; i < Burst; ++i) {
      const QByteArray datagram = LogNetworkDatagram(false, lnmNewQSO, QSOOf(i));
      SendUDPDatagram("127.0.0.1", FPort, datagram.constData(), int(datagram.size()));
      if (i % 100 == 99) {
        WaitForCondition(10000, [i] { return LogNetworkCounters().Received >= i + 1 - 100; });
      }
    }
    const QByteArray bad =
        LogNetworkDatagram(false, lnmNewQSO, "<CALL:3>??? <QSO_DATE:8>20240315 <TIME_ON:4>1000 <EOR>");
    SendUDPDatagram("127.0.0.1", FPort, bad.constData(), int(bad.size()));
  });
  QDeadlineTimer deadline(60000);
  while (LogNetworkCounters().Stored + LogNetworkCounters().Refused < Burst + 1 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  sender.join();
  EXPECT_EQ(QSOCount(), Burst);
  EXPECT_EQ(LogNetworkCounters().Refused, 1);
  EXPECT_EQ(LogNetworkCounters().KernelDrops, 0);
  EXPECT_THAT(FWatch.AllLines().toStdString(), testing::HasSubstr("??? on 20240315 at 1000 was not logged"));
}

// A record the log refuses is told in the messages window and kept in the
// error file, with its sender and the reason, and never by a box that would
// hold the writes behind it until someone presses OK: the QSOs after it are
// stored at once, and the listener's spool is empty once they are.
TEST_F(LogNetworkTest, ARefusedRecordIsReportedAndTheWritesBehindItGoOn)
{
  StartListening();
  SendQSO("<CALL:7>LISTED1 <QSO_DATE:8>20240315 <TIME_ON:4>1000 <BAND:3>20M <MODE:2>CW <EOR>");
  for (int i = 0; i < 20; ++i) {
    SendQSO(QSOOf(i));
  }
  WaitForCount(20);
  EXPECT_EQ(QSOCount(), 20);
  ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkCounters().Refused == 1; }));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  const QStringList refused = FWatch.Lines().filter("LISTED1");
  ASSERT_EQ(refused.size(), 1) << FWatch.AllLines().toStdString();
  EXPECT_THAT(refused[0].toStdString(),
              testing::AllOf(testing::HasSubstr("from 127.0.0.1"), testing::HasSubstr("no valid call")));
  QFile errors(LogNetworkErrorFileName(FDir.path()));
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  const QByteArray entry = errors.readAll();
  EXPECT_TRUE(entry.contains("From 127.0.0.1: the record has no valid call")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("<CALL:7>LISTED1")) << entry.toStdString();
  EXPECT_EQ(QFileInfo(LogNetworkSpoolFileName(FDir.path())).size(), 0);
}

// The other station logged the same QSO (same call, band and mode in the
// same minute): it is not stored twice, and the operator is told who sent
// which QSO.
TEST_F(LogNetworkTest, ADuplicateIsReportedWithItsSenderCallAndTime)
{
  StartListening();
  SendQSO(NewQSO);
  WaitForCount(1);
  SendQSO("<CALL:5>K1ABC <QSO_DATE:8>20240315 <TIME_ON:6>100030 <BAND:3>20M <MODE:2>CW <EOR>");
  ASSERT_TRUE(WaitForCondition(5000, [] { return LogNetworkCounters().Dupes == 1; }));
  EXPECT_EQ(QSOCount(), 1);
  const QStringList dupes = FWatch.Lines().filter("already in the log");
  ASSERT_EQ(dupes.size(), 1) << FWatch.AllLines().toStdString();
  EXPECT_EQ(dupes[0],
            "Log network: the QSO from 127.0.0.1 with K1ABC on 20240315 at 100030 is already in the log "
            "and was not logged again");
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

// A write that asks a question never holds the writes behind it: the box
// waits for the main thread's event loop, after the queue ran dry.
TEST_F(LogNetworkTest, ABoxAskedInsideAWriteHoldsNoWriteBehindIt)
{
  int answer = -1;
  bool secondRan = false;
  {
    const TLogWriteHold import;
    RunLogWrite([&answer] { answer = MSG("Sure?", "Question", mbYesNo | mbIconQuestion, true); });
    RunLogWrite([&secondRan] { secondRan = true; });
  }
  EXPECT_EQ(answer, idNone);
  EXPECT_TRUE(secondRan);
  EXPECT_EQ(TestMessages().Count(), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(TestMessages().Count(), 1u);
}

TEST_F(LogNetworkTest, DatagramLayout)
{
  const QByteArray refresh = LogNetworkDatagram(true, lnmRefresh, QByteArray());
  EXPECT_EQ(refresh.toHex(), QByteArray("00000005") + QByteArray("Zelqo").toHex() + "00000001" + "00000002");
  const TLogNetworkMessage message = ParseLogNetworkDatagram(LogNetworkDatagram(false, lnmNewQSO, NewQSO));
  EXPECT_TRUE(message.Valid);
  EXPECT_FALSE(message.Common);
  EXPECT_EQ(message.MessageType, lnmNewQSO);
  EXPECT_EQ(message.Text, NewQSO);
}

}  // namespace
