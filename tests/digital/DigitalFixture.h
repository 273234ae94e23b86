#pragma once
// A data folder with an open log "Log1", its save path answered by the
// links' fake peer, the country tables, and the links' messages recorded;
// the program counts as running so the socket threads may hand work over.

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "digital/DigitalLinks.h"
#include "logstore/QSOSave.h"
#include "tests/digital/DigitalPeerFake.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/RigctldPeer.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QSignalSpy>
#include <QUdpSocket>

#include <chrono>
#include <thread>

// A box whose person keeps it open, without the main thread handling
// anything meanwhile, until Done holds or the time runs out.
class TPersonAtTheBoxSink : public TMessageSink {
public:
  TPersonAtTheBoxSink(int TimeoutMs, std::function<bool()> Done) : FTimeoutMs(TimeoutMs), FDone(std::move(Done)) {}
  int Show(const QString&, const QString&, unsigned) override
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
    while (!(Held = FDone()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return idOK;
  }
  bool Held = false;

private:
  const int FTimeoutMs;
  const std::function<bool()> FDone;
};

class TDigitalTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
    FSave = std::make_unique<TQSOSave>(*FModule, TQSOSaveSettings());
    FAppState = AppState.load();
    AppState = asRunning;
    SetMainIniFile(FSettings.get());
    FLinksPeer.Module = FModule.get();
    FLinksPeer.Save = FSave.get();
    QObject::connect(&FLinks, &TDigitalLinks::Message, &FLinks, [this](const QString& Text) { FMessages << Text; });
    ASSERT_TRUE(FSender.bind(QHostAddress::LocalHost, 0));
  }
  void TearDown() override
  {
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
  // A box open on the main thread until Done holds (at most TimeoutMs);
  // whether it held while the box was open.
  static bool WhileABoxIsOpen(int TimeoutMs, std::function<bool()> Done)
  {
    const std::shared_ptr<TMessageSink> previous = CurrentMessageSink();
    const auto person = std::make_shared<TPersonAtTheBoxSink>(TimeoutMs, std::move(Done));
    SetMessageSink(person);
    MSG(QStringLiteral("Please confirm"), QStringLiteral("Question"), mbOK);
    SetMessageSink(previous);
    return person->Held;
  }
  // The size of the intake spool Name in the data folder.
  qint64 SpoolSize(const QString& Name) const { return QFileInfo(FDir.path() + "/DATA/" + Name + ".spool").size(); }
  // Sends the Datagrams to Port one by one while a box is open on the main
  // thread, each once the one before is in the spool Name; whether all got
  // there before the box closed.
  bool SpooledWhileABoxIsOpen(const QString& Name, const QList<QByteArray>& Datagrams, quint16 Port)
  {
    qsizetype sent = 0;
    qint64 expected = 0;
    return WhileABoxIsOpen(5000, [&] {
      if (SpoolSize(Name) < expected) {
        return false;
      }
      if (sent == Datagrams.size()) {
        return true;
      }
      expected = SpoolSize(Name) + Datagrams[sent].size();
      Send(Datagrams[sent++], Port);
      return false;
    });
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

  // What the entry window gets from the links: "Field=Text" in order.
  void RecordEntryFields(QStringList& Entry)
  {
    QObject::connect(&FLinks, &TDigitalLinks::EntryFieldReceived, &FLinks,
                     [&Entry](const QString& Field, const QString& Text) { Entry << Field + "=" + Text; });
  }

  std::unique_ptr<TQSOSave> FSave;
  TFakeDigitalPeer FLinksPeer;
  TDigitalLinks FLinks{FLinksPeer};
  QStringList FMessages;
  QUdpSocket FSender;
  TAppState FAppState = asCreated;
};
