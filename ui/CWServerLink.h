#pragma once
// The main program's end of its CW keying server, CwKeyerServer: the server
// end of the channel, the CW buffer mutex and the 256-byte CW text buffer
// (the channel name followed by ".Mutex" and ".CWMap"), starting and stopping
// the program, the commands sent to it, and handing it the serial port that
// keys CW. The port goes over the server's window-message socket
// (platform/PassedDescriptors.h): the number "SETUPCOMPORT" carries is the
// one PassDescriptor returned, which the server resolves with
// TPassedDescriptors::Take, and closing it is a "ZLQ_CloseDescriptor"
// request with that number. The peer is the process on the other end of our
// channel, never a program found by its name. Main thread, except the buffer
// operations, which the CW send thread calls.

#include "Utils/IPCServerQZ.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TCWMapBuffer;

class TCWServerLink {
public:
  static constexpr qint64 BufferWaitMs = 10000;
  static constexpr qint64 ServerWaitMs = 10000;

  explicit TCWServerLink(const QString& ProgramFolder);
  ~TCWServerLink();
  TCWServerLink(const TCWServerLink&) = delete;
  TCWServerLink& operator=(const TCWServerLink&) = delete;

  // Starts CwKeyerServer (ending a copy an earlier run of ours left), then
  // opens the CW buffer mutex and the CW buffer. A buffer that cannot be
  // made or mapped is reported; the link goes on without it.
  void LoadCWServer();
  // Asks the server to close and frees the channel, the buffer and the mutex.
  void DeinitCwServer();
  // Queues a command as 8-bit text; nothing without a channel.
  void SendCommandToCWServer(const QString& Command);
  // Writes S (cut to 255 bytes at a character boundary; empty clears) under
  // the buffer mutex; nothing when the wait runs out or there is no buffer.
  void CWServerWriteToMapFile(const QByteArray& S);
  // The buffer's text under the mutex; empty when the wait runs out.
  QByteArray CWServerReadFromMapFile();
  // "SETSPEED" radio "#" and four four-digit fields.
  void CWServerSetSpeed(int NumberRadio, int DotLength, int DashLength, int DashDotDelay, int LetterDelay);
  // Hands the open port Fd to the server, waiting up to ServerWaitMs for
  // it to join the channel; the number the server knows it by, or
  // NoPassedDescriptor. With CloseSourceHandle a passed Fd is closed here.
  quint32 CWServer_DuplicateHandle(int Fd, bool CloseSourceHandle);
  // Asks the server to close the passed port H; nothing for
  // NoPassedDescriptor.
  void CWServer_CloseDuplicateHandle(quint32 H);
  // Hands Fd over and sends "SETUPCOMPORT#" radio "#" number "#" line. A
  // port that cannot be handed over is reported and nothing is sent.
  bool SetupComPort(int Radio, int Fd, int Line, bool CloseSourceHandle);

  TIPCServerQZ* Channel() const { return FChannel.get(); }
  QString ChannelName() const { return FChannelName; }
  QString CWServerPath() const;

private:
  const QString FProgramFolder;
  std::unique_ptr<TIPCServerQZ> FChannel;
  QString FChannelName;
  std::unique_ptr<TCWMapBuffer> FBuffer;
  // The server's window that took the last port.
  TWindowHandle FServerWindow = 0;
};

// The four-digit fields of "SETSPEED" and "STARTCW": the speed in words per
// minute, then the dash, element gap and letter gap in dot lengths times 100;
// a longer value keeps its first four digits.
QString CWTimingFields(int DotLength, int DashLength, int DashDotDelay, int LetterDelay);
// "STARTCW" radio "#" the timing fields directly followed by the priority.
QString StartCWCommand(int Radio, int DotLength, int DashLength, int DashDotDelay, int LetterDelay, int Priority);
