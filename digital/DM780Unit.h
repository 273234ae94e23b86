#pragma once
// The link to Digital Master 780: the program sends every QSO it logs as an
// ADIF datagram, which the link's listening socket (local host and the
// local sender unless the settings say otherwise) hands to the ADIF intake;
// and a watch every 100 ms follows the program's process and reads its
// "Add Log Entry" pane by window automation (platform/WindowAutomation.h),
// which finds nothing on this system. The socket thread posts the datagrams
// of the accepted sender to the main thread, in the order they came, and
// never waits for it; all work runs there. Each is first made safe in the
// link's spool (DATA/DM780.spool), so a crash before its write loses
// nothing: the next start of the link logs it.

#include "Utils/SocketThreads.h"
#include "digital/ADIFDatagramIntake.h"
#include "digital/ExtProgQSO.h"
#include "digital/UseExtPrograms.h"
#include "platform/WindowAutomation.h"

#include <memory>
#include <vector>

class TDM780_ExtProg : public TExtProgData {
public:
  explicit TDM780_ExtProg(TDigitalLinks& Links);
  // `Destroy`: the socket ends before the base ends the link.
  ~TDM780_ExtProg() override;

  // Reads section "DM780", arms the link, opens the socket and starts the
  // watch.
  void Start();
  bool Listening() const { return UDPServer != nullptr && UDPServer->Socket() >= 0; }
  QString WinClassName() const { return FWinClassName; }
  const TADIFDatagramIntake* Intake() const { return FIntake.get(); }

  // One datagram (main thread).
  void DataFromDM780(const QByteArray& Buff, const QString& Sender);
  // `TimerProc`: one tick of the watch.
  void TimerProc();

private:
  // Socket thread: spools the batch and posts it to the main thread.
  void PostBatch(TThread* Sender, std::vector<TReceivedDatagram>& Batch);
  // Main thread: each datagram to the intake, then the Spooled entries
  // marked done behind their writes.
  void TakeEntries(const std::vector<TIntakeEntry>& Datagrams, const std::vector<TIntakeEntry>& Spooled);
  TAutomationWindow FindAddLogEntryDialog() const;
  void ReadAddLogEntry(TAutomationWindow Dialog);

  std::unique_ptr<TADIFDatagramIntake> FIntake;
  std::unique_ptr<TExtProgSpool> FSpool;
  std::unique_ptr<TUDPServer> UDPServer;
  QString FWinClassName;
};
