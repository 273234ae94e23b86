// The WSJT-X link over real datagrams on a loopback port, into a real log.
#include "digital/WSJTUnit.h"
#include "logstore/IntakeSpool.h"
#include "logstore/LogWriteQueue.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/digital/WSJTDatagram.h"
#include "tests/logstore/IntakeFixture.h"
#include "tests/support/PeerProcess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

QByteArray Heartbeat()
{
  return WSJTDatagram(wmtHeartbeat, [](QDataStream& O) { O << quint32(3) << QByteArray("2.6.1") << QByteArray("x"); });
}

QByteArray Status(const char* DxCall = "DL1ABC", const char* Report = "-5")
{
  return WSJTDatagram(wmtStatus, [=](QDataStream& O) {
    O << quint64(14074000) << QByteArray("FT8") << QByteArray(DxCall) << QByteArray(Report) << QByteArray("FT8") << true
      << false << true << qint32(1200) << qint32(1500) << QByteArray("K1ABC") << QByteArray("FN42")
      << QByteArray("JO62") << false << QByteArray() << false << false;
  });
}

const QDateTime LoggedOn(QDate(2024, 3, 1), QTime(12, 29, 15), Qt::UTC);

QByteArray QSOLogged(const QByteArray& DxCall, const QByteArray& Comment = "tnx", int MinutesLater = 0)
{
  return WSJTDatagram(wmtQSOLogged, [=](QDataStream& O) {
    O << LoggedOn.addSecs(60 + MinutesLater * 60) << DxCall << QByteArray("JO62") << quint64(7074000)
      << QByteArray("FT8") << QByteArray("-05") << QByteArray("-12") << QByteArray("100") << Comment
      << QByteArray("Hans") << LoggedOn << QByteArray() << QByteArray("K1ABC") << QByteArray("FN42") << QByteArray()
      << QByteArray() << QByteArray();
  });
}

// The N-th of a run of distinct calls.
QByteArray CallOf(int N)
{
  return "DL" + QByteArray::number(N % 10) + QByteArray(1, char('A' + N / 10 % 26)) +
         QByteArray(1, char('A' + N / 260 % 26)) + QByteArray(1, char('A' + N / 6760 % 26));
}

quint32 TypeOf(const QByteArray& Datagram)
{
  quint32 type = 0xFFFF;
  ReadWSJTMessageType(Datagram, type);
  return type;
}

class WSJTLinkTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    FPort = FreeUdpPort();
    FSettings->WriteInteger("WSJT", "Port", FPort);
  }
  void TearDown() override
  {
    FLink.reset();
    TDigitalTest::TearDown();
  }
  void StartLink()
  {
    FLink = std::make_unique<TWSJT_ExtProg>(epWSJT, FLinks);
    FLink->BeforeRunExtProg();
    FLink->Start();
    ASSERT_TRUE(WaitForCondition(5000, [this] { return FLink->Listening(); }));
  }

  QString SpoolFile() const { return FDir.path() + "/DATA/WSJT.spool"; }

  quint16 FPort = 0;
  TIntakeWatch FWatch;
  std::unique_ptr<TWSJT_ExtProg> FLink;
};

}  // namespace

TEST_F(WSJTLinkTest, QSOLoggedInsertsOneRowWithTheLinksFrequencyAndMode)
{
  StartLink();
  Send(Status(), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FLink->Freq() == 14074000; }));
  EXPECT_EQ(FLink->Tx_DeltaFreq(), 1500);
  EXPECT_EQ(FLink->SelectedDXCall(), "DL1ABC");
  EXPECT_EQ(FLink->MyCall(), "K1ABC");
  Send(QSOLogged("DL1ABC"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();

  const TLogRecord qso = Stored(1);
  EXPECT_EQ(At(qso, "Call").toString(), "DL1ABC");
  EXPECT_EQ(At(qso, "WWLoc").toString(), "JO62");
  // The dial frequency of the Status plus the audio offsets, not the record's own.
  EXPECT_DOUBLE_EQ(At(qso, "Freq").toDouble(), 14.0755);
  EXPECT_DOUBLE_EQ(At(qso, "Freq_Rx").toDouble(), 14.0752);
  EXPECT_EQ(At(qso, "BandADIF").toString(), "20M");
  EXPECT_EQ(At(qso, "Mode").toString(), "FT8");
  EXPECT_EQ(At(qso, "RSTS").toString(), "-05");
  EXPECT_EQ(At(qso, "RSTR").toString(), "-12");
  EXPECT_EQ(At(qso, "MyPower").toString(), "100");
  EXPECT_EQ(At(qso, "Info").toString(), "tnx");
  EXPECT_NEAR(At(qso, "DateQSO").toDouble() + At(qso, "TimeQSO").toDouble(), 45352 + (12 * 3600 + 29 * 60) / 86400.0,
              1 / 86400.0);
  EXPECT_NEAR(At(qso, "TimeQSO_Off").toDouble() * 1440, 12 * 60 + 30, 0.02);

  // The same QSO Logged again is a duplicate: reported, not stored twice.
  Send(QSOLogged("DL1ABC"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return !FMessages.filter("already holds").isEmpty(); }));
  EXPECT_EQ(StoredCount(), 1);
}

// Before any Status the record's own dial frequency and mode stand.
TEST_F(WSJTLinkTest, QSOLoggedBeforeAnyStatusTakesTheRecordsFrequencyAndMode)
{
  StartLink();
  Send(QSOLogged("DL1ABC"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();
  const TLogRecord qso = Stored(1);
  EXPECT_DOUBLE_EQ(At(qso, "Freq").toDouble(), 7.074);
  EXPECT_EQ(At(qso, "BandADIF").toString(), "40M");
  EXPECT_EQ(At(qso, "Mode").toString(), "FT8");
}

TEST_F(WSJTLinkTest, QSOWithABadCallOrTooLongTextIsRefusedAndReported)
{
  StartLink();
  Send(Status(), FPort);
  Send(QSOLogged("NOT A CALL"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return !FMessages.isEmpty(); }));
  EXPECT_THAT(FMessages.join("\n").toStdString(), HasSubstr("not a valid call"));
  Send(QSOLogged("DL1ABC", QByteArray(300, 'x')), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FMessages.size() == 2; }));
  EXPECT_THAT(FMessages.last().toStdString(), HasSubstr("longer than the log takes"));
  EXPECT_EQ(StoredCount(), 0);
}

TEST_F(WSJTLinkTest, ForwardingPassesStatusUnchangedAndNeverAHeartbeat)
{
  QUdpSocket listener;
  ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
  FSettings->WriteBool("WSJT", "RebroadcastUDP", true);
  FSettings->WriteInteger("WSJT", "RebroadcastUDPPort", listener.localPort());
  StartLink();
  Send(Heartbeat(), FPort);
  Send(Status(), FPort);
  EXPECT_EQ(ReceiveOn(listener), Status());
  EXPECT_EQ(ReceiveOn(listener, 300), QByteArray());
}

TEST_F(WSJTLinkTest, HeartbeatAnswerAndHaltTxGoToTheLinkedSenderOnly)
{
  QUdpSocket other;
  ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
  StartLink();
  // Before any Status the Id is unknown: no answer, but the link is active.
  Send(Heartbeat(), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FLink->Activated(); }));
  EXPECT_EQ(ReceiveOn(FSender, 300), QByteArray());

  Send(Status(), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FLink->Id() == "WSJT-X"; }));
  Send(Heartbeat(), FPort);
  EXPECT_EQ(TypeOf(ReceiveOn(FSender)), quint32(wmtHeartbeat));

  FLink->HaltTx();
  const QByteArray halt = ReceiveOn(FSender);
  EXPECT_EQ(halt, WSJTHaltTx("WSJT-X"));
  EXPECT_FALSE(other.hasPendingDatagrams());
}

TEST_F(WSJTLinkTest, StatusFillsTheEntryWithTheFormattedReport)
{
  QStringList entry;
  FLinksPeer.EntryOpen = true;
  RecordEntryFields(entry);
  StartLink();
  Send(Status("DL1ABC", "-5"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [&] { return entry.size() == 2; }));
  EXPECT_EQ(entry, QStringList({"RSTS=-05", "WWLoc=JO62"}));
  // The same values again change nothing in the entry.
  Send(Status("DL1ABC", "-5"), FPort);
  Send(Status("DL1ABC", "7"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [&] { return entry.size() == 3; }));
  EXPECT_EQ(entry.last(), "RSTS=+07");
}

// A QSO logged while an import holds the log is in the link's spool before
// it waits, and stored when the import ends; the spool is empty then.
TEST_F(WSJTLinkTest, QSOLoggedDuringAnImportIsSpooledThenStored)
{
  StartLink();
  {
    const TLogWriteHold import;
    Send(QSOLogged("DL1ABC"), FPort);
    ASSERT_TRUE(WaitForCondition(3000, [] { return PendingLogWrites() > 0; }));
    EXPECT_GT(QFileInfo(SpoolFile()).size(), 0);
    EXPECT_EQ(StoredCount(), 0);
  }
  EXPECT_EQ(StoredCount(), 1);
  EXPECT_EQ(QFileInfo(SpoolFile()).size(), 0);
}

// What a run killed before its writes left in the spool is stored when the
// link starts again with a log open.
TEST_F(WSJTLinkTest, TheSpoolOfAKilledRunIsStoredAtTheNextStart)
{
  {
    TIntakeSpool spool(FDir.path(), "WSJT");
    std::vector<TIntakeEntry> entries{{0, QString(), QSOLogged("DL1ABC")}, {0, QString(), QSOLogged("DL2ABC")}};
    QString error;
    ASSERT_TRUE(spool.Append(entries, error)) << error.toStdString();
  }
  StartLink();
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 2; })) << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(2), "Call").toString(), "DL2ABC");
  EXPECT_EQ(QFileInfo(SpoolFile()).size(), 0);
  EXPECT_THAT(FMessages.join("\n").toStdString(), HasSubstr("2 QSO(s) from WSJT received before the program ended"));
}

// A burst sent at once is read on the listener's thread without waiting for
// the main thread, and every QSO stored once.
TEST_F(WSJTLinkTest, ABurstOfQSOsLoggedIsStoredWhole)
{
  constexpr int Burst = 1000;
  StartLink();
  Send(Status(), FPort);
  for (int i = 0; i < Burst; ++i) {
    Send(QSOLogged(CallOf(i), "tnx", i % 600), FPort);
  }
  ASSERT_TRUE(WaitForCondition(60000, [this] { return StoredCount() >= Burst; })) << StoredCount() << "\n"
                                                                                  << FMessages.join("\n").toStdString();
  EXPECT_EQ(StoredCount(), Burst);
  EXPECT_EQ(FLink->KernelDrops(), 0);
  EXPECT_TRUE(FMessages.filter("not logged").isEmpty()) << FMessages.join("\n").toStdString();
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

// A real kill -9 of a process whose link has QSOs waiting behind an import,
// or being written after it: the next start of the link stores every QSO
// any run received, each once.
TEST_F(WSJTLinkTest, KilledWhileQSOsWaitLosesNoneAndStoresNoneTwice)
{
  constexpr int PerTrial = 40;
  QTemporaryDir folder;
  QDir().mkpath(folder.path() + "/INI");
  TQZIniFile settings(folder.path() + "/INI/zelqo.ini");
  TQZIniFile view(folder.path() + "/INI/view.ini");
  settings.WriteInteger("WSJT", "Port", FPort);
  ASSERT_TRUE(settings.SaveAnyWay());
  {
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), folder.path());
    TLogDataModule module(folder.path(), &settings, &view);
    ASSERT_TRUE(OpenDefaultLog(module, QString(), QString()));
    module.CreateTable("Main");
  }
  int sent = 0;
  int trial = 0;
  for (const int releaseDelayMs : {-1, -1, 0, 2, 5, 10, 30}) {
    TPeerProcess peer(QStringLiteral(ZELQO_INTAKE_PEER),
                      {folder.path(), QStringLiteral(ZELQO_SOURCE_DIR "/data/"), "hold"});
    ASSERT_FALSE(peer.WaitForLine("LISTENING", 20000).isNull()) << peer.Lines.join('\n').toStdString();
    // The writes waiting: what the run before left, then one more for each
    // QSO sent now (the writes marking them done come on top).
    ASSERT_FALSE(peer.WaitForLine("RECEIVED", 20000).isNull());
    const auto waiting = [&peer] { return peer.Lines.filter("RECEIVED").last().section(' ', 5, 5).toInt(); };
    const int before = waiting();
    for (int n = 0; n < PerTrial; ++n) {
      Send(QSOLogged(CallOf(trial * PerTrial + n), "tnx", n), FPort);
    }
    sent += PerTrial;
    while (waiting() < before + PerTrial && !peer.WaitForLine("RECEIVED", 20000).isNull()) {
    }
    ASSERT_GE(waiting(), before + PerTrial) << peer.Lines.join('\n').toStdString();
    if (releaseDelayMs >= 0) {
      peer.Send("release");
      QThread::msleep(releaseDelayMs);
    }
    peer.Kill();
    ++trial;
  }
  // The next start, in this process, on that folder.
  TLogDataModule module(folder.path(), &settings, &view);
  ASSERT_TRUE(OpenDefaultLog(module, QString(), QString()));
  ASSERT_TRUE(module.SetLogName("Main"));
  TQSOSave save(module, TQSOSaveSettings());
  FLinksPeer.Module = &module;
  FLinksPeer.Save = &save;
  SetMainIniFile(&settings);
  StartLink();
  const auto count = [&module](const char* Sql) { return module.LogConnection.QueryValue(Sql).toLongLong(); };
  ASSERT_TRUE(WaitForCondition(60000, [&] { return count("SELECT COUNT(*) FROM Main") >= sent; }))
      << count("SELECT COUNT(*) FROM Main") << " of " << sent;
  ASSERT_TRUE(WaitForCondition(10000, [] { return PendingLogWrites() == 0; }));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), sent);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT Call) FROM Main"), sent);
  EXPECT_EQ(QFileInfo(folder.path() + "/DATA/WSJT.spool").size(), 0);
  FLink.reset();
  FLinksPeer.Module = FModule.get();
  FLinksPeer.Save = FSave.get();
  SetMainIniFile(FSettings.get());
}
