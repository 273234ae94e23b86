#pragma once
// The CW text buffer shared with the main program: the 256-byte block named
// by the channel name followed by ".CWMap", holding one zero-terminated
// 8-bit text, guarded by the mutex named by the channel name followed by
// ".Mutex". The main program writes a text only into an empty buffer; the
// keying server's send thread reads it and empties it: both ends use this
// class. Any thread; each operation waits up to the buffer's wait for the
// mutex and does nothing when the wait runs out.

#include "platform/SharedMemory.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TNamedMutex;

class TCWMapBuffer {
public:
  static constexpr int BufferSize = 256;
  static constexpr qint64 DefaultWaitMs = 1000;

  // Opens or creates the mutex and the block of ChannelName; null with
  // Error (and Kind, when given) set when either cannot be made.
  static std::unique_ptr<TCWMapBuffer> Open(const QString& ChannelName, QString& Error, qint64 WaitMs = DefaultWaitMs,
                                            TSharedMemoryError* Kind = nullptr);
  ~TCWMapBuffer();
  TCWMapBuffer(const TCWMapBuffer&) = delete;
  TCWMapBuffer& operator=(const TCWMapBuffer&) = delete;

  // The buffer's text; false when the mutex could not be had.
  bool Read(QByteArray& Text);
  // Replaces the text (cut to 255 bytes at a character boundary).
  bool Write(const QByteArray& Text);
  bool Clear() { return Write({}); }

private:
  TCWMapBuffer(std::unique_ptr<TNamedMutex> Mutex, std::unique_ptr<TSharedMemory> Block, qint64 WaitMs);

  std::unique_ptr<TNamedMutex> FMutex;
  std::unique_ptr<TSharedMemory> FBlock;
  qint64 FWaitMs;
};
