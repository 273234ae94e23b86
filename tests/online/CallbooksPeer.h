#pragma once
// The loopback fake of HamQTH, the eQSL member page, the Russian QRZ API and
// the user-list downloads (tests/online/callbooks_peer.py), a child of the
// test on a free port. Main thread of a test.

#include "online/HTTPSendThread.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QStringList>

struct TCallbooksPeer {
  TCallbooksPeer()
      : Port(FreeTcpPort()),
        Process(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/callbooks_peer.py"), QString::number(Port)})
  {
    Listening = !Process.WaitForLine(QStringLiteral("LISTENING"), 20000).isNull();
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }
  // Every request the fake has answered, one a line.
  QString Log() const { return QString::fromUtf8(HTTPGetText(Base() + QStringLiteral("/_log"), 0, nullptr, false)); }
  int Count(const QString& Part) const { return int(Log().count(Part)); }
  // The user lists' answers are Size characters long from now on.
  void SetListSize(int Size) const
  {
    HTTPGetText(Base() + QStringLiteral("/_list?size=%1").arg(Size), 0, nullptr, false);
  }

  const quint16 Port;
  TPeerProcess Process;
  bool Listening = false;
};
