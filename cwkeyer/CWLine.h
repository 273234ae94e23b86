#pragma once
// The line that keys a radio's CW (or holds its PTT), as the keying server
// uses it: the DTR or RTS line of a serial port the main program handed
// over, or a parallel-port pin, both through the station's line routines on
// the server's copy of the record; or, for the tests of the whole program, a
// log of timed edges chosen by the environment variable
// ZELQO_CWKEYER_EDGE_LOG. A line is keyed from the server's main thread
// (setup, CW_ON, CW_OFF) and from the radio's send thread; every keying,
// opening and closing of the lines of this process is serialised.

#include "station/CWPTTPort.h"

#include <QString>

#include <memory>

class TCWLine {
public:
  virtual ~TCWLine() = default;
  // Keys the line on or off; false when the port refused it.
  bool Key(bool On);

protected:
  virtual bool SetLine(bool On) = 0;
};

// The line of a serial or parallel port record.
class TPortCWLine : public TCWLine {
public:
  // Opens the line of Data; a serial record keys Fd, an open terminal, which
  // the line takes over. Null when the port could not be opened, with Error
  // set, or empty when the port routine reported it already.
  static std::shared_ptr<TPortCWLine> Open(const TCWPTTData& Data, int Fd, QString& Error);
  ~TPortCWLine() override;

protected:
  bool SetLine(bool On) override;

private:
  explicit TPortCWLine(const TCWPTTData& Data) : FData(Data) {}

  TCWPTTData FData;
};

// Appends "<radio> ON|OFF <steady-clock nanoseconds>" per edge to a file.
class TEdgeLogCWLine : public TCWLine {
public:
  TEdgeLogCWLine(const QString& FileName, int Radio) : FFileName(FileName), FRadio(Radio) {}

protected:
  bool SetLine(bool On) override;

private:
  const QString FFileName;
  const int FRadio;
};

// The environment variable that replaces every real line by a TEdgeLogCWLine.
inline constexpr const char* EdgeLogVariable = "ZELQO_CWKEYER_EDGE_LOG";

// The line of a filled port record (see TPortCWLine::Open); Fd is -1 for a
// record that is not serial.
std::shared_ptr<TCWLine> OpenCWLine(const TCWPTTData& Data, int Fd, QString& Error);
