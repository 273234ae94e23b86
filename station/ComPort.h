#pragma once
// `TComPort`, the system's one serial port: a tty device (a name without a
// folder is taken from /dev) opened exclusively, its line settings applied
// through termios2 (so 14400 and 56000 Bd work as well as the standard
// rates), its modem lines set by ioctl, reads and writes that wait with poll
// up to the port's time-outs, and an optional reader thread (`TReadThread`)
// that announces arriving bytes on the main thread. A line setting the
// device refuses (a pty has no modem lines) leaves the port open and is kept
// in LineSettingsError and written to the log. The port holds no lock: one
// thread uses an open port (its owner may open and close it from another
// thread only while that one is not using it). It never shows a box except
// for a second Connect.

#include "Utils/ThreadHelper.h"

#include <QString>

#include <functional>
#include <memory>

enum TBaudRate : quint8 {
  br110,
  br300,
  br600,
  br1200,
  br2400,
  br4800,
  br9600,
  br14400,
  br19200,
  br38400,
  br56000,
  br57600,
  br115200
};
enum TByteSize : quint8 { bs5, bs6, bs7, bs8 };
enum TParity : quint8 { ptNONE, ptODD, ptEVEN, ptMARK, ptSPACE };
// 1.5 stop bits are what a UART sends for "2" with 5 data bits.
enum TStopbits : quint8 { sb1BITS, sb1HALFBITS, sb2BITS };
// Linux has no DTR handshake: dtrHandshake raises DTR.
enum TDTRFlowControl : quint8 { dtrDisable, dtrEnable, dtrHandshake };
// rtsHandshake is RTS/CTS flow control; rtsToggle (RTS raised while sending)
// is not offered by a plain tty and leaves RTS low.
enum TRTSFlowControl : quint8 { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };

// The baud rate of an ordinal.
quint32 BaudRateValue(TBaudRate Rate);

// The event CanEvent waits for: a byte arrived.
inline constexpr quint32 EV_RXCHAR = 0x0001;

using TReadByteEvent = std::function<void(quint32 Count)>;

class TComPort;

// Waits for input on its port and hands the waiting count to OnReadByte on
// the main thread, while the program runs. Owned by the port.
class TReadThread : public TThread {
public:
  explicit TReadThread(TComPort& AOwner);
  ~TReadThread() override;
  // Asks it to end and wakes its wait.
  void Disconnect();

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  void Pause(int Milliseconds);

  TComPort& FOwner;
  quint32 FCount = 0;
  int FWakeFd = -1;
};

class TComPort {
public:
  TComPort();
  ~TComPort();
  TComPort(const TComPort&) = delete;
  TComPort& operator=(const TComPort&) = delete;

  // Opens the port with the stored settings; with StartReadThread also the
  // reader thread. An open port shows "Port allready connected!" and gives
  // false; a port that cannot be opened gives false silently.
  bool Connect(bool StartReadThread);
  void Close();
  int Handle() const { return FHandle; }
  bool Connected() const { return FHandle >= 0; }
  void SetConnected(bool Value);

  QString PortName() const { return FPortName; }
  // A different name closes an open port and opens the new one.
  void SetPortName(const QString& Value);
  // The device a port name opens: the name itself when it holds a "/", else
  // the name in /dev.
  static QString DevicePath(const QString& PortName);

  // A different value is applied at once to an open port.
  TBaudRate BaudRate() const { return FBaudRate; }
  void SetBaudRate(TBaudRate Value);
  TByteSize ByteSize() const { return FByteSize; }
  void SetByteSize(TByteSize Value);
  TParity Parity() const { return FParity; }
  void SetParity(TParity Value);
  TStopbits Stopbits() const { return FStopbits; }
  void SetStopbits(TStopbits Value);
  TDTRFlowControl ControlDTR() const { return FControlDTR; }
  void SetControlDTR(TDTRFlowControl Value);
  TRTSFlowControl ControlRTS() const { return FControlRTS; }
  void SetControlRTS(TRTSFlowControl Value);
  // What the last applying of the settings could not do; empty when all of
  // it was applied.
  QString LineSettingsError() const { return FLineSettingsError; }

  // Driver queue sizes, 2..8192, changed only while closed (the kernel's
  // tty queues are fixed; the sizes are kept for the settings).
  quint32 InBufSize() const { return FInBufSize; }
  void SetInBufSize(quint32 Value);
  quint32 OutBufSize() const { return FOutBufSize; }
  void SetOutBufSize(quint32 Value);

  quint32 ReadTimeout() const { return FReadTimeout; }
  quint32 WriteTimeout() const { return FWriteTimeout; }
  void SetReadWriteTimeouts(quint32 ReadTimeout, quint32 WriteTimeout);

  // Drop what waits in the input or output queue.
  void ClearRXBuffer();
  void ClearTXBuffer();

  // Writes Count bytes within WriteTimeout; the count written (0 closed).
  quint32 WriteBytes(const char* Data, int Count);
  quint32 WriteString(const QByteArray& S) { return WriteBytes(S.constData(), int(S.size())); }
  bool WriteByte(quint8 B);
  // Reads until Count bytes came or ReadTimeout passed; the count read.
  quint32 ReadBytes(char* Data, int Count);
  bool ReadByte(quint8& B);
  // Bytes in the input queue; -1 closed, 0 when the query fails.
  int WaitingData() const;
  // True when every bit of Event happened within Timeout ms; EV_RXCHAR is
  // the one event a tty reports. A line that hung up waits out the time.
  bool CanEvent(quint32 Event, quint32 Timeout);
  // True at once when bytes wait, else CanEvent(EV_RXCHAR, Timeout).
  bool CanRead(quint32 Timeout);

  // Fired on the main thread by the reader thread; reads the bytes itself.
  TReadByteEvent OnReadByte;

private:
  bool Open();
  void ApplySettings();
  bool ApplyLineSettings(QString& Error);
  bool ApplyModemLines(QString& Error);
  template <class T>
  void SetAndApply(T& Field, T Value);

  int FHandle = -1;
  TBaudRate FBaudRate = br9600;
  TByteSize FByteSize = bs8;
  TParity FParity = ptNONE;
  TStopbits FStopbits = sb1BITS;
  TDTRFlowControl FControlDTR = dtrDisable;
  TRTSFlowControl FControlRTS = rtsDisable;
  quint32 FInBufSize = 1024;
  quint32 FOutBufSize = 1024;
  std::unique_ptr<TReadThread> FReadThread;
  quint32 FReadTimeout = 500;
  quint32 FWriteTimeout = 500;
  bool FStartReadThread = false;
  QString FPortName;
  QString FLineSettingsError;
};
