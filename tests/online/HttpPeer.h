#pragma once
// Python's http.server (tests/online/http_peer.py) on a free loopback port,
// a child of the test, serving the files of Folder; Extra goes to the script
// after the folder (a certificate file: HTTPS). Main thread of a test.

#include "tests/online/LoopbackPeer.h"

struct THttpPeer : TLoopbackPeer {
  THttpPeer(const QString& Folder, const QStringList& Extra)
      : TLoopbackPeer("http_peer.py", QStringList{Folder} + Extra)
  {
  }
};
