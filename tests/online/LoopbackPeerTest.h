#pragma once
// The fixtures of the tests that run the program's online requests against a
// loopback fake (TPeer, started once per suite). TLoopbackPeerTest: a fresh
// data folder with main settings whose service addresses PointAtPeer sets to
// Peer->Base(). TRunningProgramTest adds the program running (so threads
// hand their results to the main thread) and view settings. TearDown gives
// the settings and the program state back. Main thread.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

template <typename TPeer>
class TLoopbackPeerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Peer = std::make_unique<TPeer>(); }
  static void TearDownTestSuite() { Peer.reset(); }

  void SetUp() override
  {
    ASSERT_TRUE(Peer->Listening);
    SetDataFolder(Folder.path() + QLatin1Char('/'));
    Main = std::make_unique<TQZIniFile>(Folder.filePath(QStringLiteral("zelqo.ini")));
    PointAtPeer(*Main);
    SetMainIniFile(Main.get());
  }

  void TearDown() override { SetMainIniFile(nullptr); }

  // Writes the addresses of the services under test into the main settings.
  virtual void PointAtPeer(TQZIniFile& MainSettings) = 0;

  static inline std::unique_ptr<TPeer> Peer;
  QTemporaryDir Folder;
  std::unique_ptr<TQZIniFile> Main;
};

template <typename TPeer>
class TRunningProgramTest : public TLoopbackPeerTest<TPeer> {
protected:
  void SetUp() override
  {
    FAppState = AppState.load();
    AppState = asRunning;
    TLoopbackPeerTest<TPeer>::SetUp();
    View = std::make_unique<TQZIniFile>(this->Folder.filePath(QStringLiteral("zelqo_view.ini")));
    SetViewIniFile(View.get());
  }

  void TearDown() override
  {
    SetViewIniFile(nullptr);
    TLoopbackPeerTest<TPeer>::TearDown();
    AppState = FAppState;
  }

  std::unique_ptr<TQZIniFile> View;
  TAppState FAppState = asCreated;
};
