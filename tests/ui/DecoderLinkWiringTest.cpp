// The WSJT-X link in the real main form: chosen in the decoder menu, a QSO
// Logged from a loopback sender lands in the open log at once.
#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "app/DigitalRegistration.h"
#include "digital/UseExtPrograms.h"
#include "logstore/LogDataModule.h"
#include "station/Trx.h"
#include "tests/digital/WSJTDatagram.h"
#include "tests/support/RigctldPeer.h"
#include "tests/ui/MainFormFixture.h"
#include "tests/ui/WiringRuns.h"
#include "ui/EntryRadio.h"
#include "ui/ExtProgChoice.h"
#include "ui/gui/ExtProgMenu.h"

#include <QAction>
#include <QDateTime>
#include <QHostAddress>
#include <QUdpSocket>

namespace {

class DecoderLinkWiring : public TDecoderLinkRun {
protected:
  void SetUp() override
  {
    TDecoderLinkRun::SetUp();
    StartWithLinks();
  }
};

}  // namespace

TEST_F(DecoderLinkWiring, AQSOLoggedByWSJTXAppearsInTheLog)
{
  auto* choose = FForm->findChild<QAction*>(QStringLiteral("UseWSJT2Menu"));
  ASSERT_NE(choose, nullptr);
  choose->trigger();
  ASSERT_NE(ActiveExtProg(), nullptr);
  TLogDataModule* module = FForm->LogDataModule();
  ASSERT_NE(module, nullptr);
  const int before = module->RecordCount();
  // The link listens once its socket is bound; a datagram sent before would
  // be lost, as it would be by the real program.
  ASSERT_TRUE(WaitForCondition(10000, [this] {
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, FPort, QAbstractSocket::DontShareAddress);
  }));

  QUdpSocket sender;
  ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
  const QDateTime on(QDate(2024, 3, 1), QTime(12, 29), Qt::UTC);
  sender.writeDatagram(WSJTDatagram(wmtQSOLogged,
                                    [&](QDataStream& O) {
                                      O << on.addSecs(60) << QByteArray("DL1ABC") << QByteArray("JO62")
                                        << quint64(14074000) << QByteArray("FT8") << QByteArray("-05")
                                        << QByteArray("-12") << QByteArray("100") << QByteArray() << QByteArray() << on
                                        << QByteArray() << QByteArray("K1ABC");
                                    }),
                       QHostAddress::LocalHost, FPort);
  EXPECT_TRUE(WaitForCondition(15000, [&] { return module->RecordCount() == before + 1; }));

  // Stopping in the menu frees the link.
  FForm->findChild<QAction*>(QStringLiteral("StartStopUseExtProgMenu"))->trigger();
  EXPECT_EQ(ActiveExtProg(), nullptr);
}
