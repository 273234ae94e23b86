// The WSJT-X link over real datagrams on a loopback port, into a real log.
#include "digital/WSJTUnit.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/digital/WSJTDatagram.h"

#include <QDateTime>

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

QByteArray QSOLogged(const char* DxCall, const QByteArray& Comment = "tnx")
{
  return WSJTDatagram(wmtQSOLogged, [=](QDataStream& O) {
    O << LoggedOn.addSecs(60) << QByteArray(DxCall) << QByteArray("JO62") << quint64(7074000) << QByteArray("FT8")
      << QByteArray("-05") << QByteArray("-12") << QByteArray("100") << Comment << QByteArray("Hans") << LoggedOn
      << QByteArray() << QByteArray("K1ABC") << QByteArray("FN42") << QByteArray() << QByteArray() << QByteArray();
  });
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
    FLink = std::make_unique<TWSJT_ExtProg>(epWSJT);
    FLink->BeforeRunExtProg();
    FLink->Start();
    ASSERT_TRUE(WaitForCondition(5000, [this] { return FLink->Listening(); }));
  }

  quint16 FPort = 0;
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
  DigitalHooks().QSOEntryOpen = [] { return true; };
  DigitalHooks().SetEntryField = [&](const QString& Field, const QString& Text) { entry << Field + "=" + Text; };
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
