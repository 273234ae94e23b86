#pragma once
// The listener of the datagrams other station programs broadcast: radio
// state, contacts and look-ups, and spots in the N1MM logger's XML format,
// and contacts as ADIF text. Each kind is taken only when switched on; the
// port listens on local host unless the settings say otherwise. The socket
// thread posts every datagram to the main thread, in the order they came,
// and never waits for it; all handling runs there. A datagram that carries
// a contact is first made safe in the listener's spool
// (DATA/Broadcast<port>.spool), so a crash before its write loses nothing:
// the next start of the listener logs it.

#include "Utils/NeighbourServices.h"
#include "Utils/SocketThreads.h"
#include "digital/ExtProgQSO.h"

#include <QObject>

#include <memory>
#include <vector>

class TDigitalLinks;

enum TBroadcastDataServerType {
  bstRadio_N1MM = 1,
  bstContact_N1MM = 2,
  bstSpots_N1MM = 4,
  bstContact_ADIF = 8,
};
// A set of TBroadcastDataServerType bits.
using TAcceptBroadcastData = int;

class TBroadcastDataServer : public TBroadcastDataServerBase {
public:
  // Links outlives the listener.
  TBroadcastDataServer(TDigitalLinks& Links, TAcceptBroadcastData AcceptBroadcastData, const QString& Port,
                       TListenInterface ListenInterface);
  ~TBroadcastDataServer() override;

  // One datagram (main thread).
  void SocketData(const QByteArray& Buff);
  bool Listening() const { return FServer != nullptr && FServer->Socket() >= 0; }

private:
  // Socket thread: spools the datagrams that carry a contact and posts the
  // batch to the main thread.
  void PostBatch(TThread* Sender, std::vector<TReceivedDatagram>& Batch);
  // The datagram holds a contact of a kind the listener takes.
  bool CarriesContact(const QByteArray& Datagram) const;
  // Logs the contacts of datagrams a run before left in the spool.
  void LogUndone();
  void TakeRadio(const QString& Text);
  void TakeContact(const QString& Text);
  // False when the datagram's handling ends here.
  bool TakeSpot(const QString& Text);
  void TakeADIF(const QString& Text);

  TDigitalLinks& FLinks;
  TAcceptBroadcastData FAcceptBroadcastData;
  TExtProgSpool FSpool;
  // What the socket thread posts is dropped when the listener goes first.
  QObject FPostContext;
  std::unique_ptr<TUDPServer> FServer;
};

// The program's broadcast listeners, made with Links; the program hands it
// to the settings with SetDigitalServices.
class TBroadcastDataServerMaker final : public TDigitalServices {
public:
  explicit TBroadcastDataServerMaker(TDigitalLinks& Links) : FLinks(Links) {}
  std::unique_ptr<TBroadcastDataServerBase> CreateBroadcastDataServer(int Accept, TListenInterface Interface,
                                                                      quint16 Port) const override;

private:
  TDigitalLinks& FLinks;
};
