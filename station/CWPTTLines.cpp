/*
 * Opens, keys and closes the line named by a CW or PTT record, choosing the routine by its
 * PortType. Serial and parallel ports are owned by two process-wide maps, and the record holds
 * just the key in PortHandle, so erasing the map entry closes the device. OmniRig lines hold no
 * handle here; a rig object is made for each use. A failed open sets PortType to cwpttNone, which
 * makes later SetCWPTTLine calls do nothing. A line must be opened before it is keyed, and its
 * type must not change before it is closed.
 */
#include "station/CWPTTLines.h"

#include "Utils/MessageBox.h"
#include "platform/OmniRigX.h"
#include "station/ComPort.h"
#include "station/OmniRig.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// A claimed ppdev device.
class TPPDevLines : public TParallelPortLines {
public:
  explicit TPPDevLines(int Fd) : FFd(Fd) {}
  // The object owns the descriptor. The claim is given back while the descriptor is still open,
  // since the ioctl needs it.
  ~TPPDevLines() override
  {
    ioctl(FFd, PPRELEASE);
    close(FFd);
  }
  bool ReadRegister(TLPTRegister Register, quint8& Value) override
  {
    unsigned char value = 0;
    const bool read = ioctl(FFd, Register == lrData ? PPRDATA : PPRCONTROL, &value) == 0;
    // Value is written on failure too, as 0 unless the driver filled it, so callers must test the
    // result first.
    Value = value;
    return read;
  }
  bool WriteRegister(TLPTRegister Register, quint8 Value) override
  {
    unsigned char value = Value;
    return ioctl(FFd, Register == lrData ? PPWDATA : PPWCONTROL, &value) == 0;
  }

private:
  const int FFd;
};

// The open lines of this process by record: serial ports by descriptor,
// parallel ports by the number their record holds as handle.
std::map<quint32, std::unique_ptr<TComPort>>& SerialPorts()
{
  static std::map<quint32, std::unique_ptr<TComPort>> ports;
  return ports;
}
std::map<quint32, std::unique_ptr<TParallelPortLines>>& ParallelPorts()
{
  static std::map<quint32, std::unique_ptr<TParallelPortLines>> ports;
  return ports;
}

QString RadioText(const TCWPTTData& Data)
{
  return QStringLiteral("\r\nRadio №%1").arg(Data.NumberRadio);
}

void OpenSerialLine(TCWPTTData& Data)
{
  auto port = std::make_unique<TComPort>();
  port->SetPortName(Data.PortName);
  // Both control lines low from the start; a device without modem lines (a
  // pty) stays open, with the refusal in its log.
  port->SetControlRTS(rtsDisable);
  // Both settings come before Connect, so that opening the port does not key the transmitter.
  port->SetControlDTR(dtrDisable);
  if (!port->Connect(false)) {
    Data.PortType = cwpttNone;
    MSG(QStringLiteral("Error open port for ") + Data.Ident + QStringLiteral(": ") + Data.PortName + RadioText(Data),
        QStringLiteral("Error!"), mbOK | mbIconError, false);
    return;
  }
  // The handle is read before the port moves into the map. It is the descriptor itself, which lets
  // SetCOMLine use it without a lookup.
  Data.PortHandle = quint32(port->Handle());
  SerialPorts()[Data.PortHandle] = std::move(port);
}

void OpenParallelLine(TCWPTTData& Data)
{
  // A record without a port name becomes cwpttNone silently; only a failed open shows a message.
  if (Data.PortName.isEmpty()) {
    Data.PortType = cwpttNone;
    return;
  }
  Data.LPTBase = LPTBaseOfName(Data.PortName);
  QString error;
  std::unique_ptr<TParallelPortLines> lines = ParallelPortOpener()(Data.PortName, error);
  if (!lines) {
    Data.PortType = cwpttNone;
    MSG(error + RadioText(Data), QStringLiteral("Error!"), mbOK | mbIconError, false);
    return;
  }
  // Numbers start at 1 and are not handed out again after a close, so an old handle does not find
  // a newer port.
  static quint32 lastNumber = 0;
  Data.PortHandle = ++lastNumber;
  ParallelPorts()[Data.PortHandle] = std::move(lines);
  // A port without a known base, such as LPT4, stays open with a valid handle, but its pins are
  // left alone here and in SetCWPTTLine.
  if (Data.LPTBase != 0) {
    SetLPTPin(Data, 1, false);
    SetLPTPin(Data, Data.ControlPin, false);
  }
}

void OpenOmniRigLine(TCWPTTData& Data)
{
  const bool version2 = Data.PortType == cwpttOmniRig_v2;
  if (!OmniRigXInstalled()) {
    Data.PortType = cwpttNone;
    MSG(version2 ? QStringLiteral("OmniRig2 not installed!") : QStringLiteral("OmniRig not installed!"),
        QStringLiteral("Error!"), mbOK | mbIconError, false);
    return;
  }
  // Both lines are released through a temporary rig object; PortHandle stays as it was.
  TOmniRig rig(Data.NumberRadio, version2);
  rig.SetRTS(false);
  rig.SetDTR(false);
}

void SetOmniRigLine(const TCWPTTData& Data, bool Value)
{
  const bool version2 = Data.PortType == cwpttOmniRig_v2;
  if (!OmniRigServerExists(version2)) {
    return;
  }
  TOmniRig rig(Data.NumberRadio, version2);
  // Pin 1 is DTR and 0 is RTS, as in SetCOMLine; other values, such as the unset -1, key nothing.
  if (Data.ControlPin == 1) {
    rig.SetDTR(Value);
  } else if (Data.ControlPin == 0) {
    rig.SetRTS(Value);
  }
}

struct TPinBit {
  int Pin;
  TLPTRegister Register;
  quint8 Bit;
  bool Inverted;
};

// Pins 2 to 9 are data bits 0 to 7, so pin 5 is bit 3. Pins 1, 14, 16 and 17 are control bits 0 to
// 3. For other pins Found is left unset, so it may be used only after true.
bool FindPin(int Pin, TPinBit& Found)
{
  static const TPinBit controlPins[] = {
      {1, lrControl, 0, true}, {14, lrControl, 1, true}, {16, lrControl, 2, false}, {17, lrControl, 3, true}};
  if (Pin >= 2 && Pin <= 9) {
    Found = {Pin, lrData, quint8(Pin - 2), false};
    return true;
  }
  for (const TPinBit& pin : controlPins) {
    if (pin.Pin == Pin) {
      Found = pin;
      return true;
    }
  }
  return false;
}

bool IsParallel(TCWPTTPortType Type)
{
  return Type == cwpttLPTPort || Type == cwpttLPTVrel;
}

}  // namespace

std::unique_ptr<TParallelPortLines> OpenPPDevPort(const QString& PortName, QString& Error)
{
  const QString device = ParallelPortDevice(PortName);
  if (device.isEmpty()) {
    Error = QStringLiteral("%1 is no parallel port name (LPT1, LPT2, ...)").arg(PortName);
    return nullptr;
  }
  const int fd = open(device.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
  // The claim is tried only on a valid descriptor. The error text is built before close, which
  // could change errno.
  if (fd < 0 || ioctl(fd, PPCLAIM) != 0) {
    Error = QStringLiteral("The parallel port %1 (%2) can not be opened: %3")
                .arg(PortName, device, QString::fromLocal8Bit(strerror(errno)));
    if (fd >= 0) {
      close(fd);
    }
    return nullptr;
  }
  return std::make_unique<TPPDevLines>(fd);
}

// Returns a reference, so an assignment replaces the opener for all later OpenParallelLine calls.
TParallelPortOpener& ParallelPortOpener()
{
  static TParallelPortOpener opener = OpenPPDevPort;
  return opener;
}

QString ParallelPortDevice(const QString& PortName)
{
  // Spaces around the name and letter case do not matter: "lpt2 " gives /dev/parport1. "LPT0" and
  // "LPT01" do not match.
  static const QRegularExpression name(QStringLiteral("^LPT([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = name.match(PortName.trimmed());
  return match.hasMatch() ? QStringLiteral("/dev/parport%1").arg(match.captured(1).toInt() - 1) : QString();
}

quint16 LPTBaseOfName(const QString& PortName)
{
  const QString name = PortName.trimmed().toUpper();
  if (name == QLatin1String("LPT1")) {
    return 0x378;
  }
  if (name == QLatin1String("LPT2")) {
    return 0x278;
  }
  return name == QLatin1String("LPT3") ? 0x3BC : 0;
}

void OpenCWPTTPort(TCWPTTData& Data)
{
  switch (Data.PortType) {
    case cwpttCOMPort:
      OpenSerialLine(Data);
      break;
    case cwpttLPTPort:
    case cwpttLPTVrel:
      OpenParallelLine(Data);
      break;
    case cwpttOmniRig:
    case cwpttOmniRig_v2:
      OpenOmniRigLine(Data);
      break;
    default:
      break;
  }
}

int CloseCWPTTPort(TCWPTTData& Data)
{
  // The handle is invalidated before anything else, so a second close returns -1 and touches no
  // port.
  const quint32 handle = std::exchange(Data.PortHandle, InvalidPortHandle);
  if (handle == InvalidPortHandle) {
    return -1;
  }
  if (Data.PortType == cwpttCOMPort) {
    // Only a port this process opened is closed here; a handle of the radio's
    // own engine stays with the engine.
    return SerialPorts().erase(handle) > 0 ? 0 : -1;
  }
  if (IsParallel(Data.PortType)) {
    // Erasing the entry destroys the port object, which releases the claim and closes the device.
    return ParallelPorts().erase(handle) > 0 ? 0 : -1;
  }
  return 0;
}

bool SetCOMLine(const TCWPTTData& Data, int Line, bool Value)
{
  if (Data.PortHandle == InvalidPortHandle || Data.PortHandle == 0 || (Line != 0 && Line != 1)) {
    return false;
  }
  // TIOCMBIS and TIOCMBIC change only the bits in the mask, so keying one line leaves the other as
  // it is.
  const int bit = Line == 0 ? TIOCM_RTS : TIOCM_DTR;
  return ioctl(int(Data.PortHandle), Value ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

// Reads the register, changes one bit and writes it back, so the other pins keep their state.
bool SetLPTPin(TCWPTTData& Data, int Pin, bool Value)
{
  const auto port = ParallelPorts().find(Data.PortHandle);
  TPinBit pin;
  if (port == ParallelPorts().end() || !FindPin(Pin, pin)) {
    return false;
  }
  quint8 value = 0;
  if (!port->second->ReadRegister(pin.Register, value)) {
    return false;
  }
  const quint8 mask = quint8(1u << pin.Bit);
  // An inverted pin goes high when its bit is 0. Pin 14 on: mask 0x02, high is false, and 0x0E
  // becomes 0x0C. Pin 16 on: mask 0x04 is set, and 0x08 becomes 0x0C.
  const bool high = Value != pin.Inverted;
  value = high ? quint8(value | mask) : quint8(value & ~mask);
  if (!port->second->WriteRegister(pin.Register, value)) {
    MSG(QStringLiteral("Internal error %1").arg(QString::fromLocal8Bit(strerror(errno))), QStringLiteral("Error"),
        mbOK | mbIconError, false);
    return false;
  }
  return true;
}

void SetCWPTTLine(TCWPTTData& Data, bool Value)
{
  switch (Data.PortType) {
    case cwpttCOMPort:
    // Both types hold a serial descriptor in PortHandle, so they share this path. The result is
    // dropped, so a refused call goes unreported here.
    case cwpttRadioPort:
      SetCOMLine(Data, Data.ControlPin, Value);
      break;
    case cwpttLPTPort:
    case cwpttLPTVrel:
      if (Data.LPTBase != 0) {
        SetLPTPin(Data, Data.ControlPin, Value);
      }
      break;
    case cwpttOmniRig:
    case cwpttOmniRig_v2:
      SetOmniRigLine(Data, Value);
      break;
    default:
      break;
  }
}
