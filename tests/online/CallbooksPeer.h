#pragma once
// The loopback fake of HamQTH, the eQSL member page, the Russian QRZ API and
// the user-list downloads (tests/online/callbooks_peer.py), a child of the
// test on a free port. Main thread of a test.

#include "tests/online/LoopbackPeer.h"

struct TCallbooksPeer : TLoopbackPeer {
  TCallbooksPeer() : TLoopbackPeer("callbooks_peer.py") {}
  // The user lists' answers are Size characters long from now on.
  void SetListSize(int Size) const { Get(QStringLiteral("/_list?size=%1").arg(Size)); }
};
