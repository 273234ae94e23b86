#pragma once
// The one interface between the digital-mode terminal and its modem engines
// (MMVARI, MMTTY, fldigi, the SDC text socket). An engine owns its link to
// the modem (a control, a program, a socket) and nothing else: it never
// touches a window or a radio directly, but asks the terminal through
// TDigitalEngineHost. The terminal opens one engine at a time, switches it
// between transmit and receive, and reads its mode pair and carrier.
// Everything here runs on the main thread, except AddReceived, which an
// engine may call from its own thread.

#include <QString>

#include <functional>
#include <memory>

// Ordinal 0..4 is the stored setting [DigitalSetup] DigitalEngine; etNill
// means that no engine is open.
enum TEngineType { etMMVari = 0, etMMTTY = 1, etFldigi = 2, etSDC = 3, etNill = 4 };

// The caption of an engine ("MMVARI", "MMTTY", "fldigi", "SDC").
QString EngineTypeName(TEngineType Type);

// What an engine may ask of the terminal.
class TDigitalEngineHost {
public:
  virtual ~TDigitalEngineHost() = default;
  // Received (or echoed) characters; any thread. A line break is "\r\n".
  virtual void AddReceived(const QString& Text) = 0;
  // The next character of the transmit pane after the transmit-time
  // commands at the transmit position have run; a null QChar when nothing
  // is left. For engines that pull one character at a time.
  virtual QChar GetNextTxChar() = 0;
  // The characters up to the next "[" (marked as sent); empty at a "[" or
  // at the end. For engines that take text in pieces; they call
  // RunTxCommands when the piece is empty.
  virtual QString GetTextToSend() = 0;
  virtual void RunTxCommands() = 0;
  // The engine's mode pair (ModeName, SubModeName) changed: the terminal
  // publishes it to the radios.
  virtual void EngineModeChanged() = 0;
  // One status bar panel (0..11) of the terminal window.
  virtual void SetStatusText(int Panel, const QString& Text) = 0;
  // The modem ended a transmission by itself: PTT off where the terminal
  // switched it on, then the after-receive actions.
  virtual void EngineReturnedToRX() = 0;
  // The active radio's PTT, and the CW window's TX delay in ms (an engine
  // waits it with messages processed through WaitTXDelay).
  virtual void SetPTT(bool On) = 0;
  // The active radio transmits (its PTT, whoever keyed it).
  virtual bool TxOn() const = 0;
  // The modem's audio carrier moved: the active radio's CarrierFreq follows.
  virtual void SetCarrierFreq(int Hz) = 0;
  virtual int TXDelay() const = 0;
  virtual void WaitTXDelay() = 0;
  // One line in the messages window (the engine's own trouble).
  virtual void EngineMessage(const QString& Line) = 0;
};

// What every engine implements.
class TDigitalEngine {
public:
  virtual ~TDigitalEngine() = default;
  virtual TEngineType Type() const = 0;
  // Opening and closing the engine; Close must be safe to call twice and
  // after a failed Open.
  virtual void Open() = 0;
  virtual void Close() = 0;
  // Start sending the transmit pane; return to receive after what is
  // queued; stop at once; send a test tone.
  virtual void TX() = 0;
  virtual void RX() = 0;
  virtual void RX_Now() = 0;
  virtual void TX_Tone() = 0;
  // The mode name for logging ("RTTY", "PSK", ...) and the sub-mode name.
  virtual QString ModeName() const = 0;
  virtual QString SubModeName() const = 0;
  // The audio carrier offset in Hz the radio is given on activation.
  virtual int Carrier() const = 0;
  // True when the terminal's receive and transmit level bars drive the
  // sound card's mixers for this engine.
  virtual bool UsesMixers() const = 0;
  // Selects the engine's mode of that list name (the transmit-time
  // "[SETMODE:name]"); engines without a mode list ignore it.
  virtual void SetModeByName(const QString& Name) { Q_UNUSED(Name); }
  // The active radio changed its mode (a sideband follows it).
  virtual void RadioModeChanged() {}
};

using TDigitalEngineFactory = std::function<std::unique_ptr<TDigitalEngine>(TDigitalEngineHost& Host)>;

// The engines known to the program: later engines register their factory at
// start-up. The SDC engine is always known. A type without a factory gets an
// engine that reports "not available on this system" when opened.
// Returns the factory it replaced (empty when none), so a test can put it
// back; an empty Factory removes the type's factory.
TDigitalEngineFactory RegisterDigitalEngine(TEngineType Type, TDigitalEngineFactory Factory);
std::unique_ptr<TDigitalEngine> CreateDigitalEngine(TEngineType Type, TDigitalEngineHost& Host);
