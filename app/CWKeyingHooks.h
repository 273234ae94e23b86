#pragma once
// The CW window, its send thread and the one-key operating styles wired to
// the program: the keying server's buffer and commands, the QSO entry's
// speed label, call field and CW mode items, the contest window's keys,
// fields and speed box. Zelqo3 makes one TProgramCWFormPeer and calls
// RegisterCWKeyingHooks with it once at start-up. Main thread.

#include "app/ContestKeyingLinks.h"
#include "station/CWKeyerServer.h"
#include "station/gui/CWForm.h"

// The keying server the main form runs; nothing while it is not running.
class TProgramKeyerServer : public TCWKeyerServer {
public:
  void WriteBuffer(const QByteArray& Text) override;
  QByteArray ReadBuffer() override;
  void StartCW(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay, int Priority) override;
  void SetSpeed(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay) override;
};

// The QSO entry window as the one-key styles see it.
class TEntryCWMode : public TCWModeEntry {
public:
  bool DXpeditionMode() const override;
  bool DXHunterMode() const override;
  QString Call() const override;
  bool Visible() const override;
  void FocusCall() override;
};

class TProgramCWFormPeer : public TCWFormPeer {
public:
  // Macros must outlive the peer.
  explicit TProgramCWFormPeer(TMacroContext& Macros) : FMacros(Macros) {}
  TMacroContext& Macros() override { return FMacros; }
  TCWModeEntry& ModeEntry() override { return FEntry; }
  TCWModeContest& ModeContest() override { return FContest; }
  TCWKeyerServer& KeyerServer() override { return FServer; }
  bool ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
  void MainKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;

private:
  TMacroContext& FMacros;
  TEntryCWMode FEntry;
  TContestCWMode FContest;
  TProgramKeyerServer FServer;
};

// The window class "TCWForm", made with Peer and connected to the QSO entry
// and the contest window; Peer must outlive the program's run.
void RegisterCWKeyingHooks(TCWFormPeer& Peer);
