#pragma once
// The links to TrueTTY, CwType and CwGet, three programs of one maker that
// share one exchange with a log: the program writes "loginput.ini" and the
// log writes "zelqolog.ini", both in the Windows folder
// (platform/WindowsFolder.h); the program announces a QSO with the
// registered message "CwType_Message" and the log answers "ZLQ_CW" over the
// message bus; the log sends macros through the program's automation server
// (platform/DXSoftAutomation.h) and watches the program's main window
// (platform/WindowAutomation.h). Where a platform part is missing the link
// says so and changes nothing. Main thread only.

#include "digital/UseExtPrograms.h"
#include "platform/WindowAutomation.h"

#include <memory>

class TDXSoftServer;

// `TExchangeDXSoftData`: the file exchange.
class TExchangeDXSoftData : public TExtProgData {
public:
  using TExtProgData::TExtProgData;

  // The base Start; the radio frequency never follows the program.
  void Start(bool UseModeFromExtProg, const QString& RadioModeForExtProg, const QString& ModeCustomCommand,
             const QString& BeforeOpenCommand, const QString& AfterCloseCommand, const QString& ViewName);
  // Reads the keys of "loginput.ini" whose bits are set in SetMask into the
  // QSO entry and the link.
  void GetDataFromDXSoft(qint64 SetMask);
  // Presses the QSO entry's Save button (open window only).
  void SaveQSOFromDXSoft();
  // Rewrites "zelqolog.ini" from the QSO entry (open window only).
  void SetQSODataForDXSoft();
};

// What differs between the three programs.
struct TDXSoftProgram {
  // Also the settings section and the name in messages.
  QString Name;
  // The class identifier of the program's automation server.
  QString ClassId;
  // The program's main window: its class and a text its title holds.
  QString WindowClass;
  QString WindowTitle;
  // The "TPanel" child of the main window that holds the name, report-sent
  // and call fields (from 1); 0 when the log reads none.
  size_t FieldPanel = 0;
};

// The link of one of the three programs: the exchange, the automation
// server and the watch of the main window once a second.
class TDXSoftLink : public TExchangeDXSoftData {
public:
  // `Destroy`: disconnects the server before the base ends the link.
  ~TDXSoftLink() override;

  // Reads the program's settings and arms the link; then creates and
  // connects the automation server and starts the watch.
  void Start();
  const TDXSoftProgram& Program() const { return FProgram; }
  bool HasServer() const { return FServer != nullptr; }
  // Sends the program's macro Number, after rewriting "zelqolog.ini".
  void SendMacro(int Number);
  // `TimerProc`: one tick of the watch.
  void TimerProc();

  // The file exchange rewrites "zelqolog.ini" before each entry line, for
  // the programs that read it while the QSO is worked.
  void BeforeSendField() override;

protected:
  TDXSoftLink(qint8 Kind, TDXSoftProgram Program, TDigitalLinks& Links);
  // The program's own part of Start: the base Start with its radio mode.
  virtual void StartFromSettings(const QString& Section) = 0;
  // Whether the report-sent field of the program goes into the QSO entry.
  virtual bool TakesReportSent() const { return true; }
  // Whether entry lines rewrite "zelqolog.ini" as they change.
  virtual bool ExchangesWhileWorking() const { return true; }

private:
  void ConnectServer();
  void ReadProgramFields(TAutomationWindow MainWindow);

  TDXSoftProgram FProgram;
  std::unique_ptr<TDXSoftServer> FServer;
};

class TTrueTTY_ExtProg : public TDXSoftLink {
public:
  explicit TTrueTTY_ExtProg(TDigitalLinks& Links);

protected:
  void StartFromSettings(const QString& Section) override;
};

class TCWType_ExtProg : public TDXSoftLink {
public:
  explicit TCWType_ExtProg(TDigitalLinks& Links);

protected:
  void StartFromSettings(const QString& Section) override;
  bool TakesReportSent() const override { return FUseMode; }

private:
  bool FUseMode = true;
};

class TCWGet_ExtProg : public TDXSoftLink {
public:
  explicit TCWGet_ExtProg(TDigitalLinks& Links);

protected:
  void StartFromSettings(const QString& Section) override;
  bool ExchangesWhileWorking() const override { return false; }
};

// Whether Kind is TrueTTY, CwType or CwGet.
bool IsDXSoftKind(qint8 Kind);
// Whether the program's automation server is registered; else it shows
// "<program> is not installed!", and the main window makes no link.
bool DXSoftServerInstalled(qint8 Kind);
// The link of one of the three kinds.
std::unique_ptr<TDXSoftLink> MakeDXSoftLink(qint8 Kind, TDigitalLinks& Links);

// "CwType_Message" as it arrives posted (every message of the bus): code =
// low byte of WParam; 128 and 129 save the QSO, 131 reads "loginput.ini"
// with the mask LParam; every code is answered by broadcasting "ZLQ_CW"
// (WParam, 1).
void DXSoftPostedMessage(qint64 WParam, qint64 LParam);
// "CwType_Message" sent to the main window: 129 to 132 read "loginput.ini",
// then 128 to 130 save, then "ZLQ_CW" is broadcast. False for a code below
// 128, which is neither handled nor answered.
bool DXSoftSentMessage(qint64 WParam, qint64 LParam);

// A function key for the active link's macros: FunctionKey 0 is Escape
// (macro 0 to either program), 1 to 12 are F1 to F12 (with Ctrl 13 to 24,
// with Alt 25 to 36) to CwType while ModeGroup is "CW" and to TrueTTY in
// any other mode group. True when a macro was sent.
bool SendDXSoftMacro(const QString& ModeGroup, int FunctionKey, bool Ctrl, bool Alt);
