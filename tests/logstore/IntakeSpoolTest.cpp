// The intake spool: what the log network takes in while an import holds the
// log is in the spool file before it is queued, so a real kill -9 of the
// process that holds it loses nothing, and the next start writes each QSO
// once.

#include "Utils/SocketThreads.h"
#include "logstore/IntakeSpool.h"
#include "logstore/LogNetwork.h"
#include "tests/logstore/IntakeFixture.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gmock/gmock.h>

namespace {

std::vector<TIntakeEntry> Entries(std::initializer_list<const char*> Data)
{
  std::vector<TIntakeEntry> entries;
  for (const char* data : Data) {
    entries.push_back({0, QStringLiteral("127.0.0.1"), QByteArray(data)});
  }
  return entries;
}

QList<QByteArray> DataOf(const std::vector<TIntakeEntry>& Entries)
{
  QList<QByteArray> data;
  for (const TIntakeEntry& entry : Entries) {
    data << entry.Data;
  }
  return data;
}

class IntakeSpoolTest : public TLogStoreTest {};

// Entries not marked done come back after a restart, once; the tail of an
// append a crash cut short is skipped; when all are done the file is empty.
TEST_F(IntakeSpoolTest, UndoneEntriesSurviveARestartAndADamagedTailIsSkipped)
{
  {
    TIntakeSpool spool(FDir.path(), "Test");
    std::vector<TIntakeEntry> first = Entries({"a", "b", "c"});
    QString error;
    ASSERT_TRUE(spool.Append(first, error)) << error.toStdString();
    spool.MarkDone({first[1].Id});
    EXPECT_EQ(spool.Undone(), 2u);
  }
  {
    QFile file(FDir.path() + "/DATA/Test.spool");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray("\x00\x00\x00\x30partial", 11));
  }
  TIntakeSpool spool(FDir.path(), "Test");
  std::vector<TIntakeEntry> undone = spool.TakeUndone();
  EXPECT_EQ(DataOf(undone), (QList<QByteArray>{"a", "c"}));
  EXPECT_EQ(undone[0].Sender, "127.0.0.1");
  EXPECT_TRUE(spool.TakeUndone().empty());
  // New entries get ids of their own.
  std::vector<TIntakeEntry> more = Entries({"d"});
  QString error;
  ASSERT_TRUE(spool.Append(more, error));
  EXPECT_GT(more[0].Id, undone[1].Id);
  spool.MarkDone({undone[0].Id, undone[1].Id, more[0].Id});
  EXPECT_EQ(QFileInfo(spool.FileName()).size(), 0);
}

class IntakeKillTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Main");
    FModule.reset();
    FPort = FreeUdpPort();
    QDir().mkpath(FDir.path() + "/DATA");
    QFile clients(NetClientsFileName(FDir.path()));
    ASSERT_TRUE(clients.open(QIODevice::WriteOnly));
    clients.write("127.0.0.1;" + QByteArray::number(FPort) + ";False\r\n");
    FSettings->WriteBool("Network", "GetMessages", true);
    FSettings->WriteInteger("Network", "GetPort", FPort);
    FSettings->WriteInteger("Network", "Interface", 1);
    ASSERT_TRUE(FSettings->SaveAnyWay());
  }
  void TearDown() override
  {
    StopLogNetwork();
    AppState = asCreated;
    TLogStoreTest::TearDown();
  }
  // Trial T's N-th QSO: a call of its own, so every QSO sent is distinct.
  static QByteArray QSOOf(int Trial, int N)
  {
    const QByteArray call = "K" + QByteArray::number(Trial % 10) + QByteArray(1, char('A' + N % 26)) +
                            QByteArray(1, char('A' + N / 26 % 26)) + QByteArray(1, char('A' + Trial / 10));
    const QByteArray time = QByteArray::number(N / 60 % 24 * 100 + N % 60).rightJustified(4, '0');
    return "<CALL:" + QByteArray::number(call.size()) + ">" + call + " <QSO_DATE:8>20240315 <TIME_ON:4>" + time +
           " <BAND:3>20M <MODE:2>CW <EOR>";
  }
  void SendTrial(int Trial, int Count)
  {
    for (int n = 0; n < Count; ++n) {
      const QByteArray datagram = LogNetworkDatagram(false, lnmNewQSO, QSOOf(Trial, n));
      SendUDPDatagram("127.0.0.1", FPort, datagram.constData(), int(datagram.size()));
    }
  }
  std::unique_ptr<TPeerProcess> StartPeer(bool Hold)
  {
    QStringList args{FDir.path(), QStringLiteral(ZELQO_SOURCE_DIR "/data/")};
    if (Hold) {
      args << "hold";
    }
    auto peer = std::make_unique<TPeerProcess>(QStringLiteral(ZELQO_INTAKE_PEER), args);
    EXPECT_FALSE(peer->WaitForLine("LISTENING", 20000).isNull());
    return peer;
  }

  quint16 FPort = 0;
};

// Trials killed while an import holds the log (every QSO waits behind it)
// and while the queued QSOs are being written after it: the next start
// stores every QSO any trial received, each once.
TEST_F(IntakeKillTest, KilledWhileQSOsWaitLosesNoneAndStoresNoneTwice)
{
  constexpr int PerTrial = 60;
  int sent = 0;
  int trial = 0;
  for (const int releaseDelayMs : {-1, -1, 0, 1, 3, 6, 10, 20, 40}) {
    std::unique_ptr<TPeerProcess> peer = StartPeer(true);
    SendTrial(trial, PerTrial);
    sent += PerTrial;
    const QString received = QStringLiteral("RECEIVED %1 ").arg(PerTrial);
    ASSERT_FALSE(peer->WaitForLine(received, 20000).isNull()) << peer->Lines.join('\n').toStdString();
    if (releaseDelayMs >= 0) {
      peer->Send("release");
      QThread::msleep(releaseDelayMs);
    }
    peer->Kill();
    ++trial;
  }
  // The next start, in this process.
  TIntakeWatch watch;
  FModule = NewModule();
  ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
  ASSERT_TRUE(FModule->SetLogName("Main"));
  AppState = asRunning;
  const auto count = [this](const char* Sql) { return FModule->LogConnection.QueryValue(Sql).toLongLong(); };
  // A last trial may write everything before its kill, and then the spool
  // may hold nothing to replay.
  const bool leftOver = count("SELECT COUNT(*) FROM Main") < sent;
  StartLogNetwork(*FModule);
  QDeadlineTimer deadline(30000);
  while (count("SELECT COUNT(*) FROM Main") < sent && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_TRUE(WaitForCondition(10000, [this] { return LogNetworkCounters().Waiting == 0; }));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), sent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT DISTINCT Call, TimeQSO FROM Main)"), sent);
  EXPECT_EQ(QFileInfo(LogNetworkSpoolFileName(FDir.path())).size(), 0);
  if (leftOver) {
    EXPECT_TRUE(watch.AllLines().contains("received before the program ended are written now"));
  }
}

}  // namespace
