#pragma once
// The fixture of the HamQTH, eQSL member and Russian QRZ tests: the loopback
// fake of the services (started once per suite), a data folder with main and
// view settings that point the three services at it, the program running,
// and the services' state forgotten before each test. Main thread.

#include "online/HamQTH.h"
#include "online/QRZru.h"
#include "online/eQSLSearch.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "tests/online/CallbooksPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TCallbookPeerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Peer = std::make_unique<TCallbooksPeer>(); }
  static void TearDownTestSuite() { Peer.reset(); }

  void SetUp() override
  {
    ASSERT_TRUE(Peer->Listening);
    FAppState = AppState.load();
    AppState = asRunning;
    SetDataFolder(Folder.path() + QLatin1Char('/'));
    Main = std::make_unique<TQZIniFile>(Folder.filePath(QStringLiteral("zelqo.ini")));
    View = std::make_unique<TQZIniFile>(Folder.filePath(QStringLiteral("zelqo_view.ini")));
    Main->WriteString(QStringLiteral("HamQTH"), QStringLiteral("XMLAddress"), Peer->Base());
    Main->WriteString(QStringLiteral("eQSLSearch"), QStringLiteral("MemberAddress"), Peer->Base());
    Main->WriteString(QStringLiteral("QRZRU"), QStringLiteral("APIAddress"), Peer->Base());
    SetMainIniFile(Main.get());
    SetViewIniFile(View.get());
    for (TCallbookService* service : {&HamQTHService(), &eQSLSearchService(), &QRZruService()}) {
      service->Reset();
    }
  }

  void TearDown() override
  {
    HamQTHWindowHooks() = THamQTHWindowHooks();
    eQSLSearchWindowHooks() = TeQSLSearchWindowHooks();
    QRZruWindowHooks() = TQRZruWindowHooks();
    CallbookEntryHooks() = TCallbookEntryHooks();
    SetMainIniFile(nullptr);
    SetViewIniFile(nullptr);
    AppState = FAppState;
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

  static inline std::unique_ptr<TCallbooksPeer> Peer;
  static inline const QString User = QStringLiteral("tester");
  static inline const QString Password = QStringLiteral("p&ss word");
  QTemporaryDir Folder;
  std::unique_ptr<TQZIniFile> Main;
  std::unique_ptr<TQZIniFile> View;
  TAppState FAppState = asCreated;
};
