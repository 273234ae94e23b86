#pragma once
// The line routines of a CW or PTT record: opening its line in this
// process, keying and releasing it, closing it. A serial line is a tty
// opened exclusively (RTS and DTR by ioctl on its descriptor, which is the
// record's PortHandle); a parallel port "LPTn" is /dev/parport(n-1) driven
// through ppdev behind TParallelPortLines; an OmniRig line goes through the
// OmniRig server of its version. A line that cannot be opened says so and
// leaves the record of type cwpttNone, so that it keys nothing. The CW
// keying server runs the same routines on its copies of the records. Main
// thread.

#include "station/CWPTTPort.h"

#include <functional>
#include <memory>

// The two registers of a parallel port the keying pins live in.
enum TLPTRegister { lrData, lrControl };

class TParallelPortLines {
public:
  virtual ~TParallelPortLines() = default;
  virtual bool ReadRegister(TLPTRegister Register, quint8& Value) = 0;
  virtual bool WriteRegister(TLPTRegister Register, quint8 Value) = 0;
};

// Opens the parallel port of a name "LPTn"; null with the reason in Error.
using TParallelPortOpener = std::function<std::unique_ptr<TParallelPortLines>(const QString& PortName, QString& Error)>;
// Opens /dev/parport(n-1) for "LPTn" through ppdev and claims it.
std::unique_ptr<TParallelPortLines> OpenPPDevPort(const QString& PortName, QString& Error);
// The opener in use: OpenPPDevPort unless a test has put another one here.
TParallelPortOpener& ParallelPortOpener();
// The ppdev device of "LPTn": /dev/parport(n-1); empty for another name.
QString ParallelPortDevice(const QString& PortName);
// LPT1 0x378, LPT2 0x278, LPT3 0x3BC, else 0 (the port keys nothing).
quint16 LPTBaseOfName(const QString& PortName);

void OpenCWPTTPort(TCWPTTData& Data);
// Closes what OpenCWPTTPort opened and sets the handle invalid; the close
// result, or -1 when no handle was open.
int CloseCWPTTPort(TCWPTTData& Data);
void SetCWPTTLine(TCWPTTData& Data, bool Value);
// Pin "on" is the electrical high level: pins 1, 14 and 17 are inverted by
// the port. False when the pin keys nothing or the port refused.
bool SetLPTPin(TCWPTTData& Data, int Pin, bool Value);
// Line 0 RTS, 1 DTR; false when the device refused the call.
bool SetCOMLine(const TCWPTTData& Data, int Line, bool Value);

// What a radio's lines need of the program; the program's wiring
// implements it and the main form hands it to the radio pair. Without it no
// line can be handed over and nothing is shown.
class TCWLineHost {
public:
  virtual ~TCWLineHost() = default;
  // Hands an open serial descriptor to the CW keying server; the number the
  // server knows it by, or InvalidPortHandle when it could not be handed
  // over. With CloseSource the descriptor is closed here once handed over.
  virtual quint32 HandPort(int Fd, bool CloseSource) = 0;
  // Asks the server to close the handed-over line Number.
  virtual void ClosePort(quint32 Number) = 0;
  // A radio's lines were opened (either line holds a handle) or closed: the
  // radio's "Open CW/PTT Port" item shows which it does next.
  virtual void PortsOpenChanged(int NumberRadio, bool Opened) = 0;
};
