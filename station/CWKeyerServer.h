#pragma once
// `TCWKeyerServer`, the CW keying server (CwKeyerServer) as the CW window
// and its send thread use it: the shared CW text buffer and the commands
// that start the keying and set its speed. The program's wiring implements
// it and hands it to the CW window; a server that is not running reads an
// empty buffer and takes nothing. The buffer is read and written by the CW
// send thread, the commands come from the main thread.

#include <QByteArray>

class TCWKeyerServer {
public:
  virtual ~TCWKeyerServer() = default;
  virtual void WriteBuffer(const QByteArray& Text) = 0;
  virtual QByteArray ReadBuffer() = 0;
  // "STARTCW" with the speed, the three timings times 100 and the priority.
  virtual void StartCW(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay, int Priority) = 0;
  // "SETSPEED" with the speed and the three timings times 100.
  virtual void SetSpeed(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay) = 0;
};
