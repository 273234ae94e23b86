// The broadcast listener over real datagrams on a loopback port, with
// samples in the N1MM logger's published UDP format, into a real log.
#include "digital/BroadcastDataUnit.h"
#include "logstore/IntakeSpool.h"
#include "tests/digital/DigitalFixture.h"

namespace {

const QByteArray RadioInfo = R"(<?xml version="1.0" encoding="utf-8"?>
<RadioInfo>
  <app>N1MM</app>
  <StationName>CW-STATION</StationName>
  <RadioNr>1</RadioNr>
  <Freq>1402500</Freq>
  <TXFreq>1402600</TXFreq>
  <Mode>CW</Mode>
  <OpCall>K1ABC</OpCall>
  <IsRunning>False</IsRunning>
  <ActiveRadioNr>1</ActiveRadioNr>
  <IsTransmitting>False</IsTransmitting>
</RadioInfo>)";

QByteArray ContactInfo(const char* Call, const char* Timestamp)
{
  return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<contactinfo>
  <app>N1MM</app>
  <contestname>CWOPS</contestname>
  <contestnr>73</contestnr>
  <timestamp>)") +
         Timestamp + R"(</timestamp>
  <mycall>K1ABC</mycall>
  <band>7</band>
  <rxfreq>705010</rxfreq>
  <txfreq>705000</txfreq>
  <operator></operator>
  <mode>CW</mode>
  <call>)" +
         Call + R"(</call>
  <snt>599</snt>
  <sntnr>5</sntnr>
  <rcv>579</rcv>
  <rcvnr>0</rcvnr>
  <gridsquare>JO62</gridsquare>
  <comment>nice sig</comment>
  <qth></qth>
  <name>HANS</name>
</contactinfo>)";
}

QByteArray Spot(const char* DxCall, const char* Action)
{
  return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
<spot>
  <app>N1MM</app>
  <stationname>CW-STATION</stationname>
  <dxcall>)") +
         DxCall + R"(</dxcall>
  <frequency>14025.5</frequency>
  <spottercall>K1ABC</spottercall>
  <comment>up 2 &amp; QRZ</comment>
  <action>)" +
         Action + R"(</action>
  <mode>USB</mode>
  <timestamp>2024-03-01 12:00:00</timestamp>
</spot>)";
}

const QByteArray ADIFRecord =
    "<CALL:5>G4ABC <QSO_DATE:8>20240301 <TIME_ON:4>1200 <BAND:3>20M <FREQ:6>14.025 "
    "<MODE:2>CW <EOR>";

class BroadcastDataTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    FLinksPeer.EntryOpen = true;
    QObject::connect(&FLinks, &TDigitalLinks::RadioFreqReceived, &FLinks,
                     [this](quint64 Freq) { FRadio << QStringLiteral("freq %1").arg(Freq); });
    QObject::connect(&FLinks, &TDigitalLinks::RadioModeReceived, &FLinks,
                     [this](const QString& Mode) { FRadio << "mode " + Mode; });
    QObject::connect(
        &FLinks, &TDigitalLinks::SpotReceived, &FLinks,
        [this](const QString& Call, const QString& Mode, quint8 Source, const QString& Info, const QString& Spotter,
               quint64 Freq) {
          FSpots << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(Call, Mode).arg(Source).arg(Info, Spotter).arg(Freq);
        });
  }
  void TearDown() override
  {
    FServer.reset();
    TDigitalTest::TearDown();
  }
  void Listen(TAcceptBroadcastData Accept)
  {
    if (FPort == 0) {
      FPort = FreeUdpPort();
    }
    FServer =
        std::make_unique<TBroadcastDataServer>(FLinks, Accept | bstRadio_N1MM, QString::number(FPort), liLocalhost);
    ASSERT_TRUE(WaitForCondition(5000, [this] { return FServer->Listening(); }));
  }
  // Sends Datagram, then a radio datagram as a marker, and waits for the
  // marker: the socket hands datagrams over in order, so whatever Datagram
  // did is done (the listener takes radio datagrams in every test).
  void SendAndSettle(const QByteArray& Datagram)
  {
    Send(Datagram, FPort);
    const QString marker = QString::number(++FMarker);
    Send("<RadioInfo><Freq>" + marker.toUtf8() + "</Freq></RadioInfo>", FPort);
    ASSERT_TRUE(WaitForCondition(3000, [&] { return FRadio.contains("freq " + marker + "0"); }));
  }

  quint16 FPort = 0;
  int FMarker = 0;
  std::unique_ptr<TBroadcastDataServer> FServer;
  QStringList FRadio;
  QStringList FSpots;
};

}  // namespace

TEST_F(BroadcastDataTest, RadioInfoTunesTheRadioInTenHzUnits)
{
  Listen(bstRadio_N1MM);
  Send(RadioInfo, FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FRadio.size() == 2; }));
  EXPECT_EQ(FRadio, QStringList({"freq 14025000", "mode CW"}));
  FRadio.clear();
  FServer->SocketData("<RadioInfo><Freq>0</Freq><Mode>USB</Mode></RadioInfo>");
  FServer->SocketData("<RadioInfo><Freq>14.0x</Freq></RadioInfo>");
  EXPECT_EQ(FRadio, QStringList({"mode USB"}));
}

TEST_F(BroadcastDataTest, ContactIsLoggedAtItsTimestamp)
{
  Listen(bstContact_N1MM);
  Send(ContactInfo("W1AW", "2020-01-17 16:43:38"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();
  const TLogRecord qso = Stored(1);
  EXPECT_EQ(At(qso, "Call").toString(), "W1AW");
  EXPECT_DOUBLE_EQ(At(qso, "Freq").toDouble(), 7.05);
  EXPECT_DOUBLE_EQ(At(qso, "Freq_Rx").toDouble(), 7.0501);
  EXPECT_EQ(At(qso, "BandADIF").toString(), "40M");
  EXPECT_EQ(At(qso, "BandADIF_Rx").toString(), "40M");
  EXPECT_EQ(At(qso, "Mode").toString(), "CW");
  EXPECT_EQ(At(qso, "RSTS").toString(), "599");
  EXPECT_EQ(At(qso, "RSTR").toString(), "579");
  EXPECT_EQ(At(qso, "WWLoc").toString(), "JO62");
  EXPECT_EQ(At(qso, "Name").toString(), "HANS");
  EXPECT_EQ(At(qso, "Info").toString(), "nice sig");
  // 17 January 2020 is day 43847.
  EXPECT_DOUBLE_EQ(At(qso, "DateQSO").toDouble(), 43847);
  // The log keeps whole minutes.
  EXPECT_NEAR(At(qso, "TimeQSO").toDouble() * 1440, 16 * 60 + 43, 1e-6);
  // The contact ends when it starts.
  EXPECT_DOUBLE_EQ(At(qso, "DateQSO_Off").toDouble(), 43847);
  EXPECT_NEAR(At(qso, "TimeQSO_Off").toDouble() * 1440, 16 * 60 + 43, 1e-6);

  // The same contact again is a duplicate: reported, not stored twice.
  Send(ContactInfo("W1AW", "2020-01-17 16:43:38"), FPort);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return !FMessages.filter("already holds").isEmpty(); }));
  EXPECT_EQ(StoredCount(), 1);
}

TEST_F(BroadcastDataTest, ContactsThatTheLogCannotTakeOrNoEntryWindow)
{
  Listen(bstContact_N1MM);
  SendAndSettle(ContactInfo("NOT A CALL", "2020-01-17 16:43:38"));
  EXPECT_EQ(StoredCount(), 0);
  EXPECT_EQ(FMessages.size(), 1);
  FLinksPeer.EntryOpen = false;
  SendAndSettle(ContactInfo("W1AW", "2020-01-17 16:43:38"));
  EXPECT_EQ(StoredCount(), 0);
}

TEST_F(BroadcastDataTest, SpotsAreAddedAndDeletionsAreNot)
{
  Listen(bstSpots_N1MM | bstContact_ADIF);
  SendAndSettle(Spot("DL1ABC", "add"));
  EXPECT_EQ(FSpots, QStringList({"DL1ABC SSB 1 up 2 & QRZ K1ABC 14025500"}));
  SendAndSettle(Spot("DL1ABC", "delete"));
  EXPECT_EQ(FSpots.size(), 1);
  // A spot without a call ends the datagram: its ADIF part is not read.
  SendAndSettle(Spot("", "add") + ADIFRecord);
  EXPECT_EQ(FSpots.size(), 1);
  EXPECT_EQ(StoredCount(), 0);
}

TEST_F(BroadcastDataTest, ADIFBehindTheCommandHeaderAndTwoKindsInOneDatagram)
{
  Listen(bstContact_ADIF | bstContact_N1MM);
  const QByteArray command = "<command:3>Log<parameters:" + QByteArray::number(ADIFRecord.size()) + ">" + ADIFRecord;
  SendAndSettle(command + "trailing text that is not read");
  ASSERT_EQ(StoredCount(), 1);
  EXPECT_EQ(At(Stored(1), "Call").toString(), "G4ABC");
  SendAndSettle("<CALL:1>X");  // ten characters or fewer: ignored
  EXPECT_EQ(StoredCount(), 1);
  // The contact is new; the ADIF record, sent again, is a duplicate.
  SendAndSettle(ContactInfo("W1AW", "not a time") + ADIFRecord);
  EXPECT_EQ(StoredCount(), 2);
}

// While a person keeps a box open on the main thread, the listener still
// reads every contact and makes it safe in its spool; each is logged once
// the box is closed, and the spool is empty then.
TEST_F(BroadcastDataTest, ContactsArrivingWhileABoxIsOpenAreSpooledThenLogged)
{
  Listen(bstContact_N1MM);
  const QString spool = "Broadcast" + QString::number(FPort);
  const QList<const char*> calls{"DL1ABC", "DL2ABC", "DL3ABC", "DL4ABC"};
  QList<QByteArray> contacts;
  for (const char* call : calls) {
    contacts << ContactInfo(call, "2024-03-01 12:00:00");
  }
  EXPECT_TRUE(SpooledWhileABoxIsOpen(spool, contacts, FPort));
  ASSERT_TRUE(WaitForCondition(3000, [&] { return StoredCount() == int(calls.size()); }))
      << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(4), "Call").toString(), "DL4ABC");
  ASSERT_TRUE(WaitForCondition(3000, [&] { return SpoolSize(spool) == 0; }));
}

// What a run that ended before its writes left in the spool is logged when
// the listener starts again; radio datagrams are never spooled.
TEST_F(BroadcastDataTest, TheSpoolOfAnEndedRunIsLoggedAtTheNextStart)
{
  FPort = FreeUdpPort();
  {
    TIntakeSpool spool(FDir.path(), "Broadcast" + QString::number(FPort));
    std::vector<TIntakeEntry> entries{{0, "127.0.0.1", ContactInfo("W1AW", "2020-01-17 16:43:38")}};
    QString error;
    ASSERT_TRUE(spool.Append(entries, error)) << error.toStdString();
  }
  Listen(bstContact_N1MM);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return StoredCount() == 1; })) << FMessages.join("\n").toStdString();
  EXPECT_EQ(At(Stored(1), "Call").toString(), "W1AW");
  SendAndSettle(RadioInfo);
  EXPECT_EQ(SpoolSize("Broadcast" + QString::number(FPort)), 0);
}
