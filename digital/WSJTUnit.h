#pragma once
// The link to WSJT-X, JTDX and MSHV over their UDP messages: it listens on
// the program's port (local host unless the settings say otherwise), follows
// the program's frequency, mode, selected call, report and transmit state,
// analyses each new decode for the decodes window, writes each QSO the
// program logs into the open log, and answers heartbeats and sends Reply and
// Halt Tx only to the address of the last datagram taken from the program.
// Datagrams are read on the socket thread in batches; every effect beyond
// Id, the calls and the transmit flag is posted to the main thread in the
// order the datagrams came, and the socket thread never waits for it. Each
// QSO logged is made safe in the link's spool (logstore/IntakeSpool.h)
// before it is posted, so a crash before its write loses nothing: the next
// start of the link writes it, once a log is open.

#include "Utils/SocketThreads.h"
#include "digital/ExtProgQSO.h"
#include "digital/UseExtPrograms.h"
#include "digital/WSJTMessages.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What a decoded text says: the station it is about, its locator, and
// whether it calls CQ (or ends a QSO), calls this station, or is the call
// selected in the program.
struct TWSJTDecodeAnalysis {
  QString DxCall;
  QString DxGrid;
  bool IsCQ = false;
  bool IsMyCall = false;
  bool IsSelectedDXCall = false;
};
TWSJTDecodeAnalysis AnalyseWSJTDecode(const QString& Message, const QString& MyCall, const QString& SelectedDXCall);

// A report as the log writes it: "-05", "+07"; "???" for a text that is not
// a whole number.
QString FormatWSJTReport(const QString& Report);

class TWSJT_ExtProg : public TExtProgData {
public:
  // Kind: epWSJT, epJTDX or epMSHV; the settings section is its name.
  TWSJT_ExtProg(qint8 Kind, TDigitalLinks& Links);
  ~TWSJT_ExtProg() override;

  // Opens the listening socket, so it listens before the program starts.
  void BeforeRunExtProg() override;
  // Reads the link's settings and arms the link; the process watch runs
  // every 100 ms.
  void Start();
  void HaltTx();
  void SendReply(const TWSJTData_Decode& Decode);

  // The socket is bound and datagrams sent to it are received.
  bool Listening() const { return UDPServer != nullptr && UDPServer->Socket() >= 0; }
  // Datagrams the system dropped for a full receive buffer.
  qint64 KernelDrops() const { return UDPServer != nullptr ? UDPServer->KernelDrops() : 0; }
  bool Activated() const { return FActivated; }
  void SetActivated(bool Value);
  qint32 Rx_DeltaFreq() const { return FRx_DeltaFreq; }
  qint32 Tx_DeltaFreq() const { return FTx_DeltaFreq; }
  QString Id() const;
  QString MyCall() const;
  QString SelectedDXCall() const;

  // One received datagram (socket thread); a complete QSO Logged is added
  // to Logged, which goes to the spool and the main thread before the next
  // message of another type and at the end of the batch.
  void DataFromWSJT(TThread* Sender, const TReceivedDatagram& Datagram, std::vector<QByteArray>& Logged);

private:
  // Runs Step on the main thread later, while the program runs and the
  // link lives.
  void PostToMainThread(TThread* Sender, std::function<void()> Step);
  void OpenSpool();
  void PostQSOsLogged(TThread* Sender, std::vector<QByteArray>& Logged);
  void InsertSpooledQSOs(const std::vector<TIntakeEntry>& Entries);
  void ReportKernelDrops();
  void Forward(const QByteArray& Buff);
  void AnswerHeartbeat();
  void ReadStatus(TThread* Sender, const QByteArray& Buff);
  void ReadDecode(TThread* Sender, const QByteArray& Buff);
  void ReadQSOLogged(const QByteArray& Buff, std::vector<QByteArray>& Logged);
  void TakeId(const QString& Value);
  // From the main thread: a failed send is reported.
  void SendCommand(const QByteArray& Message);
  void SendToProgram(const QByteArray& Message);
  // Main-thread steps.
  void StatusStep(const TWSJTData_Status& Status);
  void InsertQSOLogged(const TWSJTData_QSOLogged& Logged);

  QString FSection;
  bool FActivated = false;
  qint32 FRx_DeltaFreq = 0;
  qint32 FTx_DeltaFreq = 0;
  // Written by BeforeRunExtProg before the socket thread starts.
  bool FRebroadcastUDP = false;
  QString FRebroadcastUDPIP;
  quint16 FRebroadcastUDPPort = 0;
  // Shared by the socket thread and the main thread.
  mutable std::mutex FLock;
  QString FId, FMyCall, FSelectedDXCall;
  QString FPeerAddress;
  quint16 FPeerPort = 0;
  std::unique_ptr<TExtProgSpool> FSpool;
  qint64 FReportedDrops = 0;
  std::unique_ptr<TUDPServer> UDPServer;
};
