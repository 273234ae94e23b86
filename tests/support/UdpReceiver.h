#pragma once
// `TUdpReceiver`, a UDP socket on 127.0.0.1 with a free port, through which a
// test catches the datagrams the code under test sends (contact and radio
// broadcasts). Main thread of the test only.

#include <QByteArray>

class TUdpReceiver {
public:
  TUdpReceiver();
  ~TUdpReceiver();
  TUdpReceiver(const TUdpReceiver&) = delete;
  TUdpReceiver& operator=(const TUdpReceiver&) = delete;

  quint16 Port() const { return FPort; }
  // One datagram, or empty after TimeoutMs.
  QByteArray Receive(int TimeoutMs = 2000);

private:
  int FSocket = -1;
  quint16 FPort = 0;
};
