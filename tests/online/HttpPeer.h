#pragma once
// Python's http.server (tests/online/http_peer.py) on a free loopback port,
// a child of the test, serving the files of Folder; Extra goes to the script
// after the folder (a certificate file: HTTPS). Main thread of a test.

#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QStringList>

struct THttpPeer {
  THttpPeer(const QString& Folder, const QStringList& Extra)
      : Port(FreeTcpPort()),
        Process(
            QStringLiteral("/usr/bin/python3"),  // Debian's own Python, whatever else the PATH offers
            QStringList{QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/http_peer.py"), QString::number(Port), Folder} +
                Extra)
  {
    Listening = !Process.WaitForLine(QStringLiteral("LISTENING"), 20000).isNull();
  }

  const quint16 Port;
  TPeerProcess Process;
  bool Listening = false;
};
