#pragma once
// The listener of the datagrams other station programs broadcast: radio
// state, contacts and look-ups, and spots in the N1MM logger's XML format,
// and contacts as ADIF text. Each kind is taken only when switched on; the
// port listens on local host unless the settings say otherwise. The socket
// thread hands every datagram to the main thread, where all handling runs.

#include "Utils/NeighbourServices.h"
#include "Utils/SocketThreads.h"

#include <memory>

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
  TBroadcastDataServer(TAcceptBroadcastData AcceptBroadcastData, const QString& Port, TListenInterface ListenInterface);
  ~TBroadcastDataServer() override;

  // One datagram (main thread).
  void SocketData(const QByteArray& Buff);
  bool Listening() const { return FServer != nullptr && FServer->Socket() >= 0; }

private:
  void TakeRadio(const QString& Text);
  void TakeContact(const QString& Text);
  // False when the datagram's handling ends here.
  bool TakeSpot(const QString& Text);
  void TakeADIF(const QString& Text);

  std::unique_ptr<TUDPServer> FServer;
  TAcceptBroadcastData FAcceptBroadcastData;
};

// The registration of DigitalServices().CreateBroadcastDataServer.
void RegisterBroadcastDataServer();
