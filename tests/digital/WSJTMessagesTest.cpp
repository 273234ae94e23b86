// The data-stream readers and writers against datagrams written by Qt's own
// QDataStream, as WSJT-X writes them (Qt_5_4).
#include "digital/WSJTMessages.h"
#include "tests/digital/WSJTDatagram.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace {

void StatusUpToFastMode(QDataStream& Out)
{
  Out << quint64(14074000) << QByteArray("FT8") << QByteArray("DL1ABC") << QByteArray("-5") << QByteArray("FT8") << true
      << false << true << quint32(1200) << quint32(1500) << QByteArray("K1ABC") << QByteArray("FN42")
      << QByteArray("JO62") << false << QByteArray() << false;
}

void QSOLoggedUpToDateOn(QDataStream& Out)
{
  const QDateTime off(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC);
  Out << off << QByteArray("DL1ABC") << QByteArray("JO62") << quint64(14074000) << QByteArray("FT8")
      << QByteArray("-05") << QByteArray("-12") << QByteArray("100") << QByteArray("tnx") << QByteArray("Hans")
      << off.addSecs(-60);
}

}  // namespace

TEST(WSJTMessagesTest, HeaderNeedsTwelveBytes)
{
  quint32 type = 0;
  EXPECT_FALSE(ReadWSJTMessageType(WSJTDatagram(wmtStatus).left(11), type));
  ASSERT_TRUE(ReadWSJTMessageType(WSJTDatagram(wmtStatus).left(12), type));
  EXPECT_EQ(type, quint32(wmtStatus));
  // The magic is not examined.
  QByteArray other = WSJTDatagram(wmtDecode);
  other[0] = 0;
  ASSERT_TRUE(ReadWSJTMessageType(other, type));
  EXPECT_EQ(type, quint32(wmtDecode));
}

TEST(WSJTMessagesTest, ByteArraysAndDateTimesAsQtWritesThem)
{
  struct TCase {
    const char* Why;
    QByteArray Bytes;
    int Size;  // bytes read; -1 incomplete
    QString Text;
  };
  const TCase texts[] = {
      {"null array", Stream([](QDataStream& O) { O << QByteArray(); }), 4, ""},
      {"empty array", Stream([](QDataStream& O) { O << QByteArray(""); }), 4, ""},
      {"text", Stream([](QDataStream& O) { O << QByteArray("CQ DL1ABC JO62"); }), 18, "CQ DL1ABC JO62"},
      {"length past the end", Stream([](QDataStream& O) { O << QByteArray("CQ"); }).left(5), -1, ""},
  };
  for (const TCase& c : texts) {
    QString value = "old";
    EXPECT_EQ(ReadQByteArray(c.Bytes, 0, value), c.Size) << c.Why;
    EXPECT_EQ(value, c.Text) << c.Why;
  }

  const QDate date(2024, 3, 1);
  const QTime time(12, 30, 15);
  struct TDateCase {
    const char* Why;
    QDateTime Value;
    int Size;
  };
  const TDateCase dates[] = {
      {"UTC: 13 bytes", QDateTime(date, time, Qt::UTC), 13},
      {"offset from UTC: 17 bytes, offset ignored", QDateTime(date, time, Qt::OffsetFromUTC, 3600), 17},
      {"time zone block: incomplete", QDateTime(date, time, QTimeZone("Europe/Berlin")), -1},
  };
  for (const TDateCase& c : dates) {
    double serial = 0;
    const QByteArray bytes = Stream([&](QDataStream& O) { O << c.Value; });
    EXPECT_EQ(ReadQDateTime(bytes, 0, serial), c.Size) << c.Why;
    if (c.Size > 0) {
      EXPECT_DOUBLE_EQ(serial, 45352.0 + (12 * 3600 + 30 * 60 + 15) / 86400.0) << c.Why;
    }
  }
  double epoch = -1;
  const QByteArray unix0 = Stream([](QDataStream& O) { O << qint64(2440588) << quint32(0) << quint8(1); });
  EXPECT_EQ(ReadQDateTime(unix0, 0, epoch), 13);
  EXPECT_DOUBLE_EQ(epoch, 25569.0);  // 1 January 1970 00:00
  const QByteArray farFuture = Stream([](QDataStream& O) { O << qint64(9999999) << quint32(0) << quint8(1); });
  EXPECT_THROW(ReadQDateTime(farFuture, 0, epoch), EWSJTDateError);
  // Days at the ends of the 64-bit range are refused, not wrapped around.
  for (const qint64 day : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
    const QByteArray crafted = Stream([day](QDataStream& O) { O << day << quint32(0) << quint8(1); });
    EXPECT_THROW(ReadQDateTime(crafted, 0, epoch), EWSJTDateError) << day;
  }
}

TEST(WSJTMessagesTest, EmptyTextIsWrittenNull)
{
  QByteArray buff;
  WriteQByteArray(buff, QString());
  EXPECT_EQ(buff, QByteArray("\xFF\xFF\xFF\xFF"));
}

TEST(WSJTMessagesTest, StatusNeedsAByteAfterFastMode)
{
  const TWSJTData_Status cut = ReadWSJTStatus(WSJTDatagram(wmtStatus, StatusUpToFastMode));
  EXPECT_FALSE(cut.Complete);
  // What arrived is still there for the link (Id, the calls, transmitting).
  EXPECT_EQ(cut.FieldsRead, 17);
  EXPECT_EQ(cut.DX_call, "DL1ABC");
  EXPECT_EQ(cut.DE_call, "K1ABC");

  const TWSJTData_Status whole = ReadWSJTStatus(WSJTDatagram(wmtStatus, [](QDataStream& O) {
    StatusUpToFastMode(O);
    O << false << QByteArray("newer field");
  }));
  ASSERT_TRUE(whole.Complete);
  EXPECT_EQ(whole.Id, "WSJT-X");
  EXPECT_EQ(whole.Dial_Frequency, 14074000u);
  EXPECT_EQ(whole.Report, "-5");
  EXPECT_EQ(whole.Tx_Mode, "FT8");
  EXPECT_TRUE(whole.Decoding);
  EXPECT_EQ(whole.Rx_DF, 1200);
  EXPECT_EQ(whole.Tx_DF, 1500);
  EXPECT_EQ(whole.DX_grid, "JO62");
}

TEST(WSJTMessagesTest, DecodeAsWrittenAndReplyAsReadByQt)
{
  const QByteArray datagram = WSJTDatagram(wmtDecode, [](QDataStream& O) {
    O << true << quint32(45000000) << qint32(-12) << 0.3 << quint32(1234) << QByteArray("~")
      << QByteArray("CQ DL1ABC JO62") << false << false;
  });
  const TWSJTData_Decode decode = ReadWSJTDecode(datagram);
  ASSERT_TRUE(decode.Complete);
  EXPECT_TRUE(decode.New);
  EXPECT_EQ(decode.Time, 45000000u);
  EXPECT_EQ(decode.snr, -12);
  EXPECT_DOUBLE_EQ(decode.Delta_time, 0.3);
  EXPECT_EQ(decode.Delta_frequency, 1234u);
  EXPECT_EQ(decode.Message, "CQ DL1ABC JO62");
  EXPECT_FALSE(ReadWSJTDecode(datagram.left(datagram.size() - 1)).Complete);

  QDataStream in(WSJTReply("WSJT-X", decode));
  in.setVersion(QDataStream::Qt_5_4);
  quint32 magic, schema, type, time, deltaFrequency;
  QByteArray id, mode, message;
  qint32 snr;
  double deltaTime;
  bool lowConfidence = true;
  in >> magic >> schema >> type >> id >> time >> snr >> deltaTime >> deltaFrequency >> mode >> message >> lowConfidence;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(magic, WSJTMagic);
  EXPECT_EQ(schema, 2u);
  EXPECT_EQ(type, quint32(wmtReply));
  EXPECT_EQ(id, "WSJT-X");
  EXPECT_EQ(time, 45000000u);
  EXPECT_EQ(snr, -12);
  EXPECT_DOUBLE_EQ(deltaTime, 0.3);
  EXPECT_EQ(message, "CQ DL1ABC JO62");
  EXPECT_FALSE(lowConfidence);
}

TEST(WSJTMessagesTest, QSOLoggedOptionalTail)
{
  EXPECT_FALSE(ReadWSJTQSOLogged(WSJTDatagram(wmtQSOLogged, QSOLoggedUpToDateOn)).Complete);

  const TWSJTData_QSOLogged logged = ReadWSJTQSOLogged(WSJTDatagram(wmtQSOLogged, [](QDataStream& O) {
    QSOLoggedUpToDateOn(O);
    O << QByteArray("OP") << QByteArray("K1ABC");
  }));
  ASSERT_TRUE(logged.Complete);
  EXPECT_EQ(logged.DX_call, "DL1ABC");
  EXPECT_EQ(logged.Report_received, "-12");
  EXPECT_EQ(logged.My_call, "K1ABC");
  EXPECT_EQ(logged.My_grid, "");
  EXPECT_EQ(logged.ADIF_Propagation_mode, "");
  EXPECT_NEAR(logged.Date_Time_Off - logged.Date_Time_On, 60 / 86400.0, 1e-9);
}

TEST(WSJTMessagesTest, HeartbeatAndHaltTxAsReadByQt)
{
  QDataStream heartbeat(WSJTHeartbeatAnswer("JTDX"));
  quint32 magic, schema, type, maxSchema;
  QByteArray id;
  heartbeat >> magic >> schema >> type >> id >> maxSchema;
  EXPECT_TRUE(heartbeat.atEnd());
  EXPECT_EQ(type, quint32(wmtHeartbeat));
  EXPECT_EQ(id, "JTDX");
  EXPECT_EQ(maxSchema, 2u);

  QDataStream halt(WSJTHaltTx(QString()));
  bool autoOnly = true;
  halt >> magic >> schema >> type >> id >> autoOnly;
  EXPECT_TRUE(halt.atEnd());
  EXPECT_EQ(type, quint32(wmtHaltTx));
  EXPECT_TRUE(id.isNull());
  EXPECT_FALSE(autoOnly);
}
