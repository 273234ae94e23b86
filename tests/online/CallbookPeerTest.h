#pragma once
// The fixture of the HamQTH, eQSL member and Russian QRZ tests: the loopback
// fake of the services (started once per suite), a data folder with main and
// view settings that point the three services at it, the program running,
// and the services' state forgotten before each test. Main thread.

#include "online/HamQTH.h"
#include "online/QRZru.h"
#include "online/eQSLSearch.h"

#include "tests/online/CallbooksPeer.h"
#include "tests/online/LoopbackPeerTest.h"
#include "tests/online/RecordingEntry.h"

class TCallbookPeerTest : public TRunningProgramTest<TCallbooksPeer> {
protected:
  void SetUp() override
  {
    TRunningProgramTest::SetUp();
    for (TCallbookService* service : {&HamQTHService(), &eQSLSearchService(), &QRZruService()}) {
      service->Reset();
    }
  }

  void PointAtPeer(TQZIniFile& MainSettings) override
  {
    MainSettings.WriteString(QStringLiteral("HamQTH"), QStringLiteral("XMLAddress"), Peer->Base());
    MainSettings.WriteString(QStringLiteral("eQSLSearch"), QStringLiteral("MemberAddress"), Peer->Base());
    MainSettings.WriteString(QStringLiteral("QRZRU"), QStringLiteral("APIAddress"), Peer->Base());
  }

  // Runs a look-up thread to its end.
  template <typename TThreadClass, typename... TArgs>
  static TCallbookValues Run(TArgs&&... Args)
  {
    TThreadClass thread(std::forward<TArgs>(Args)...);
    thread.Start();
    thread.WaitFor();
    return thread.Values;
  }

  static inline const QString User = QStringLiteral("tester");
  static inline const QString Password = QStringLiteral("p&ss word");
};
