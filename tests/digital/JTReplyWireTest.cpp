// The automatic call on the wire: a decode comes in over the link's socket
// from a loopback socket standing in for WSJT-X, and the Reply goes back to
// that socket, read with Qt's own QDataStream as WSJT-X reads it.
#include "tests/digital/JTActiveCallsFixture.h"
#include "tests/digital/WSJTDatagram.h"

namespace {

QByteArray DecodeDatagram(const QByteArray& Message)
{
  return WSJTDatagram(wmtDecode, [&](QDataStream& O) {
    O << true << quint32(45015000) << qint32(-7) << 0.3 << quint32(1520) << QByteArray("~") << Message << true << false;
  });
}

}  // namespace

TEST_F(TJTActiveCallsTest, AutoCallReplyReachesTheLinkedProgramOnly)
{
  FStations[QStringLiteral("ZZ9CTY")] = {0x2000};
  const quint16 port = FreeUdpPort();
  FSettings->WriteInteger("WSJT", "Port", port);
  FLink = std::make_unique<TWSJT_ExtProg>(epWSJT, FLinks);
  FLink->BeforeRunExtProg();
  FLink->Start();
  ASSERT_TRUE(WaitForCondition(5000, [this] { return FLink->Listening(); }));
  FLink->SetMode(QStringLiteral("FT8"));
  FLink->SetFreq(14074000);
  SetActiveExtProg(FLink.get());
  FCalls = std::make_unique<TJTActiveCalls>(FLookups);
  FCalls->Filters().UseAutoCall = true;
  QUdpSocket other;
  ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));

  Send(DecodeDatagram("CQ ZZ9CTY JO62"), port);
  ASSERT_TRUE(WaitForCondition(3000, [this] { return FCalls->Table().Count() == 1; }));
  FCalls->EndDecode();

  // The decode's sender gets the Reply (after any heartbeat answer).
  QByteArray reply;
  quint32 replyType = 0xFFFF;
  for (int i = 0; i < 5 && replyType != wmtReply; ++i) {
    reply = ReceiveOn(FSender);
    replyType = 0xFFFF;
    ReadWSJTMessageType(reply, replyType);
  }
  ASSERT_FALSE(reply.isEmpty());
  QDataStream in(reply);
  in.setVersion(QDataStream::Qt_5_4);
  quint32 magic = 0, schema = 0, type = 0, time = 0, deltaFreq = 0;
  qint32 snr = 0;
  double deltaTime = 0;
  QByteArray id, mode, message;
  bool lowConfidence = false;
  in >> magic >> schema >> type >> id >> time >> snr >> deltaTime >> deltaFreq >> mode >> message >> lowConfidence;
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(magic, WSJTMagic);
  EXPECT_EQ(type, quint32(wmtReply));
  EXPECT_EQ(id, "WSJT-X");
  EXPECT_EQ(time, 45015000u);
  EXPECT_EQ(snr, -7);
  EXPECT_DOUBLE_EQ(deltaTime, 0.3);
  EXPECT_EQ(deltaFreq, 1520u);
  EXPECT_EQ(mode, "~");
  EXPECT_EQ(message, "CQ ZZ9CTY JO62");
  EXPECT_TRUE(lowConfidence);
  // Nobody else hears it.
  EXPECT_TRUE(ReceiveOn(other, 300).isEmpty());
}
