#pragma once
// `TDigitalTerminal`, the logic of the digital-mode terminal window: which
// engine is open, switching it between transmit and receive, what it hands
// to the radio pair (PTT, carrier offset, the published mode and the
// rig-mode rules), the transmit pane with its macros and automatic CQ
// (TxPane.cpp) and the receive buffer with its call marking (RxPane.cpp).
// The window (digital/gui/DigitalForm) owns one and implements
// TDigitalView; tests give it a fake view and a recording radio pair.
// Main thread only, except the receive buffer, which engines fill from any
// thread.

#include "Utils/LockRes.h"
#include "digital/DigitalEngine.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <Qt>

#include <algorithm>
#include <functional>
#include <memory>

class QTimer;
class TMacroContext;
class TQZIniFile;

// Radio mode codes the rig-mode rules give.
inline constexpr quint32 dmtLeaveMode = 1;
inline constexpr quint32 dmtUSB = 0x02000000;
inline constexpr quint32 dmtLSB = 0x04000000;
inline constexpr quint32 dmtDigU = 0x08000000;
inline constexpr quint32 dmtDigL = 0x10000000;

// View settings [DigitalSetup] that the terminal reads.
struct TDigitalSetup {
  int DigitalEngine = 0;
  QString BeforeOpen, AfterClose, CommandDeliver;
  bool NotChangeTrxMode = false;
  bool DigitalModesAsSSB = true;
  bool SSBChangeFromBMinDig = false;
  bool SSBinDigAsUSB = true;
  bool DigChangeFromBM = false;
  bool DigAlwaysDIG_U = true;
};
TDigitalSetup ReadDigitalSetup(const TQZIniFile* View);

// The radio mode code the digital modes want at the transmit frequency.
quint32 GetDigitModeTrx(const TDigitalSetup& Setup, quint64 FreqTxHz);

// The radio pair as the terminal sees it: the active radio and the
// published digital-mode fields of both radios.
class TDigitalRadios {
public:
  virtual ~TDigitalRadios() = default;
  virtual bool HasActive() const = 0;
  virtual quint64 FreqRx() const = 0;
  virtual quint64 FreqTx() const = 0;
  virtual void SetFreqRx(quint64 Hz) = 0;
  virtual bool TxOn() const = 0;
  virtual void SetTxOn(bool On) = 0;
  virtual void SetCarrierFreq(quint32 Hz) = 0;
  virtual void SendCustomCommand(const QByteArray& Command, const QByteArray& Deliver) = 0;
  // Sets ModeNameDigitalWindow, SubModeNameDigitalWindow and
  // ModeTrxDigitalWindow of radio 1 or 2 and asks it for a fresh read.
  virtual void Publish(int Radio, const QString& Mode, const QString& SubMode, quint32 Code) = 0;
  // The active radio's mode name and transmit band ("20M").
  virtual QString ModeName() const = 0;
  virtual QString BandTx() const = 0;
};
// The program's radio pair (Trx()).
std::unique_ptr<TDigitalRadios> MakeTrxDigitalRadios();

// The transmit pane's text as the terminal edits it. Positions are 0-based
// character indexes; text before ReadOnlyPos has been sent.
class TTxText {
public:
  virtual ~TTxText() = default;
  virtual QString Text() const = 0;
  virtual void Replace(int Pos, int Length, const QString& Text) = 0;
  virtual void Clear() = 0;
  virtual int ReadOnlyPos() const = 0;
  // Moves the read-only position; text from From to To is shown as sent.
  virtual void SetReadOnlyPos(int Value, int SentFrom) = 0;
  virtual int Caret() const = 0;
  virtual void SetCaret(int Value) = 0;
};

// The data row of the window.
enum TTerminalField { dfCall, dfName, dfQTH, dfRSTS, dfRSTR };

// What the terminal shows and reads in its window.
class TDigitalView {
public:
  virtual ~TDigitalView() = default;
  virtual TTxText& TxText() = 0;
  virtual void SetCaption(const QString& Caption) = 0;
  virtual void SetStatusText(int Panel, const QString& Text) = 0;
  virtual void ShowActive(bool Active) = 0;
  virtual QString Field(TTerminalField Field) const = 0;
  // Sets a data-row edit with its change handler detached.
  virtual void SetField(TTerminalField Field, const QString& Text) = 0;
  virtual void ClearRxPane() = 0;
  // Received text to the receive pane (the 100 ms receive timer).
  virtual void AddCharToRXWindow(const QString& Text) = 0;
  // The engine has just opened, or is about to close: what shows the
  // engine's own state (the MMVARI strip and spectrum) attaches and detaches.
  virtual void EngineOpened(TDigitalEngine& Engine) { Q_UNUSED(Engine); }
  virtual void EngineClosing(TDigitalEngine& Engine) { Q_UNUSED(Engine); }
  // The active radio's dial or mode changed: the spectrum scale follows.
  virtual void SpectrumDialChanged() {}
};

class TDigitalTerminal;
class TLogDataModule;

// What the terminal asks of the windows above it, and the connection of
// its signals; the program hands one to the window's class once.
class TDigitalTerminalLinks {
public:
  virtual ~TDigitalTerminalLinks() = default;
  // The contest window is open; its key handler takes the key (F1 ... F12,
  // Enter with Shift to log).
  virtual bool ContestWindowOpen() const = 0;
  virtual void ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift) = 0;
  // Every other key goes to the main window's key handler (Key 0: taken).
  virtual void MainKeyDown(int& Key, Qt::KeyboardModifiers Shift) = 0;
  // The open log; null when none is open.
  virtual TLogDataModule* LogModule() const = 0;
  // Terminal was just made: its signals reach the windows above it.
  virtual void Connect(TDigitalTerminal& Terminal) = 0;
};

class TDigitalTerminal : public QObject, public TDigitalEngineHost {
  Q_OBJECT
public:
  // Macros: what the macros act on. Links, when given: what is above the
  // window (without it no contest window, no log, keys go nowhere else).
  // Both outlive the terminal.
  TDigitalTerminal(TDigitalView& View, std::unique_ptr<TDigitalRadios> Radios, TMacroContext& Macros,
                   TDigitalTerminalLinks* Links = nullptr);
  ~TDigitalTerminal() override;

  // ---- Core
  void SetActiveDigital(bool Value);
  bool ActiveDigital() const { return FActiveDigital; }
  void OpenEngine();
  void CloseEngine();
  TEngineType EngineType() const { return FEngineType; }
  TDigitalEngine* Engine() const { return FEngine.get(); }
  void PublishDigitalMode();
  quint32 GetDigitModeTrx() const;
  void TX();
  void RX();
  void RX_Now();
  void TX_Tone();
  void RxFreqChangeProc();
  void ModeChangeProc();
  // Esc: after-receive actions dropped, automatic CQ off, pane cleared,
  // transmission stopped at once.
  void EscapeKey();
  // The window's key handling; true when the key was used. ClickMacro runs
  // macro button 1..12.
  bool FormKeyDown(int& Key, Qt::KeyboardModifiers Shift, const std::function<void(int Number)>& ClickMacro);
  // Hot keys 200, 1000 (ask for the delay: AskAutoCQDelay) and 1001.
  void HotKeys(int IdKey, const std::function<void()>& AskAutoCQDelay = {});
  QString Caption() const;

  // ---- Transmit pane, macros, automatic CQ (TxPane.cpp)
  void SetTxPosition(int Value);
  int GetTxPosition() const;
  void AddTextToTxWindow(const QString& S, bool Clear);
  QString GetTextToSend() override;
  QChar GetNextTxChar() override;
  void RunTxCommands() override;
  bool ExecuteTxCommand();
  void AfterRXActions();
  bool AutoCQ() const { return FAutoCQTag >= 1; }
  void SetAutoCQ(bool Value);
  void AutoCQTimerTimer();
  bool AutoCQTimerActive() const;
  int AutoCQTag() const { return FAutoCQTag; }
  void StartAutoCQ();
  quint8 MacrosAfterRX() const { return FMacrosAfterRX; }
  // Macro button K ("F1", "F2_1") clicked with the modifier keys Mods.
  void MacroButtonClick(const QString& Key, quint32 Mods);
  // The QSO button: the contest window logs it, else the QSO entry saves.
  void QSOClick();
  // The macros file (section [DigitalMacros]); null when none.
  TQZIniFile* MacroFile() const;

  // ---- Receive buffer and call marking (RxPane.cpp)
  TThreadsafeString& ReceivedStr() { return FReceivedStr; }
  void RXTimerTimer();
  // A call marked in the receive pane (automatic CQ keeps it).
  void CallMarked(const QString& Call);
  QString LastDecodeCall() const { return FLastDecodeCall; }
  // The call edit changed.
  void Panel2Control2Change();

  // ---- TDigitalEngineHost
  void AddReceived(const QString& Text) override { FReceivedStr.Add(Text); }
  void EngineModeChanged() override { PublishDigitalMode(); }
  void SetStatusText(int Panel, const QString& Text) override { FView.SetStatusText(Panel, Text); }
  void EngineReturnedToRX() override;
  void SetPTT(bool On) override;
  bool TxOn() const override { return FRadios->TxOn(); }
  void SetCarrierFreq(int Hz) override { FRadios->SetCarrierFreq(quint32(std::max(0, Hz))); }
  int TXDelay() const override;
  void WaitTXDelay() override;
  void EngineMessage(const QString& Line) override;

  TDigitalRadios& Radios() { return *FRadios; }
  TDigitalView& View() { return FView; }
  bool ContestWindowOpen() const { return FLinks != nullptr && FLinks->ContestWindowOpen(); }

signals:
  // One line in the messages window.
  void Message(const QString& Line);
  // Status panel 0: the program's clock window is wanted.
  void ClockWanted();
  // Text picked in the receive pane (a double click or "copy to") for the
  // contest window's call edit or received number, the QSO entry's
  // next-call edit (when visible) or one of its log fields.
  void ContestCallPicked(const QString& Call);
  void ReceivedNrPicked(const QString& Text);
  void NextCallPicked(const QString& Call);
  void EntryFieldPicked(const QString& FieldName, const QString& Text, bool Append);

private:
  void SendBeforeAfter(const QString& Command);
  void ReturnToReceive();
  QString ExpandDigitalMacros(QString S);
  bool InsertFiles(QString& S);
  bool RunLeadingCommands(QString& S, bool& TxAsked);
  bool ExecuteDateTimeTag();
  QString LastQSOText();
  void RefreshCaption(const QString& Suffix);

  TDigitalView& FView;
  TMacroContext& FMacros;
  std::unique_ptr<TDigitalRadios> FRadios;
  TDigitalTerminalLinks* const FLinks;
  std::unique_ptr<TDigitalEngine> FEngine;
  TEngineType FEngineType = etNill;
  bool FActiveDigital = false;
  bool FPTTByTerminal = false;
  quint8 FMacrosAfterRX = 0;
  int FAutoCQTag = 0;
  QString FAfterAutoCQCall;
  QString FLastDecodeCall;
  QString FCaptionSuffix;
  TThreadsafeString FReceivedStr;
  std::unique_ptr<QTimer> FRXTimer;
  std::unique_ptr<QTimer> FAutoCQTimer;
};

// The terminal while its window exists; null otherwise.
TDigitalTerminal*& DigitalTerminal();
