#pragma once
// A data folder with an open log "Log1", its save path registered with the
// digital hooks, the country tables, and the hooks' messages recorded; the
// program counts as running so the socket threads may hand work over.

#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "digital/DigitalHooks.h"
#include "logstore/QSOSave.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/RigctldPeer.h"

#include <QHostAddress>
#include <QUdpSocket>

class TDigitalTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
    FSave = std::make_unique<TQSOSave>(*FModule, TQSOSaveSettings(), TQSOSaveHooks());
    FAppState = AppState.load();
    AppState = asRunning;
    SetMainIniFile(FSettings.get());
    TDigitalHooks& hooks = DigitalHooks();
    hooks.LogModule = [this] { return FModule.get(); };
    hooks.QSOSave = [this] { return FSave.get(); };
    hooks.AddMessage = [this](const QString& Text) { FMessages << Text; };
    ASSERT_TRUE(FSender.bind(QHostAddress::LocalHost, 0));
  }
  void TearDown() override
  {
    ClearDigitalHooks();
    SetMainIniFile(nullptr);
    AppState = FAppState;
    FSave.reset();
    FreeCountryTables();
    TLogStoreTest::TearDown();
  }

  void Send(const QByteArray& Datagram, quint16 Port, QUdpSocket* From = nullptr)
  {
    (From != nullptr ? From : &FSender)->writeDatagram(Datagram, QHostAddress::LocalHost, Port);
  }
  // The next datagram that arrives at Socket, or empty after TimeoutMs.
  static QByteArray ReceiveOn(QUdpSocket& Socket, int TimeoutMs = 2000)
  {
    if (!WaitForCondition(TimeoutMs, [&] { return Socket.hasPendingDatagrams(); })) {
      return QByteArray();
    }
    QByteArray datagram(int(Socket.pendingDatagramSize()), '\0');
    Socket.readDatagram(datagram.data(), datagram.size());
    return datagram;
  }
  // The QSOs of the log by key, 1 first.
  int StoredCount()
  {
    int count = 0;
    TLogRecord values;
    while (ReadLogRow(*FModule, count + 1, values)) {
      ++count;
    }
    return count;
  }
  TLogRecord Stored(qint64 Key)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values;
  }
  static QVariant At(const TLogRecord& Values, const char* Name)
  {
    return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
  }

  std::unique_ptr<TQSOSave> FSave;
  QStringList FMessages;
  QUdpSocket FSender;
  TAppState FAppState = asCreated;
};
