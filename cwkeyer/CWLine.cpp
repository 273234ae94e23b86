/*
 * Switches keying lines on and off, with one process-wide mutex around keying, parallel-port
 * opening and port closing. OpenCWLine chooses the kind of line: a timed log when the environment
 * variable is set, otherwise a port. Callers then use Key, which takes the mutex and hands over to
 * the chosen type's SetLine.
 */
#include "cwkeyer/CWLine.h"

#include "station/CWPTTLines.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

namespace {

// The station's line routines keep this process's open ports in one table.
std::mutex& PortLock()
{
  static std::mutex lock;
  return lock;
}

// Line codes other than RTS (0) and DTR (1) key nothing.
bool KeysSerialLine(int Line)
{
  return Line == 0 || Line == 1;
}

}  // namespace

bool TCWLine::Key(bool On)
{
  // The mutex is not recursive, so a SetLine override must neither lock it again nor call Key.
  const std::lock_guard<std::mutex> hold(PortLock());
  return SetLine(On);
}

std::shared_ptr<TPortCWLine> TPortCWLine::Open(const TCWPTTData& Data, int Fd, QString& Error)
{
  TCWPTTData data = Data;
  switch (Data.PortType) {
    case cwpttCOMPort:
      data.PortHandle = static_cast<quint32>(Fd);
      break;
    case cwpttLPTPort: {
      const std::lock_guard<std::mutex> hold(PortLock());
      OpenCWPTTPort(data);
      // A failed open shows as the type reset to none in the local copy; Error is left untouched.
      if (data.PortType == cwpttNone) {
        return nullptr;
      }
      break;
    }
    default:
      if (Fd >= 0) {
        close(Fd);
      }
      Error = QStringLiteral("this port type keys nothing here");
      return nullptr;
  }
  return std::shared_ptr<TPortCWLine>(new TPortCWLine(data));
}

TPortCWLine::~TPortCWLine()
{
  const std::lock_guard<std::mutex> hold(PortLock());
  if (FData.PortType == cwpttCOMPort) {
    // The descriptor is this process's own copy of the main program's port.
    close(static_cast<int>(FData.PortHandle));
  } else {
    CloseCWPTTPort(FData);
  }
}

bool TPortCWLine::SetLine(bool On)
{
  if (FData.PortType == cwpttCOMPort) {
    // A line that keys nothing reports success, so ControlPin 2 returns true and false keeps
    // meaning that the port refused.
    return !KeysSerialLine(FData.ControlPin) || SetCOMLine(FData, FData.ControlPin, On);
  }
  return FData.LPTBase == 0 || SetLPTPin(FData, FData.ControlPin, On);
}

bool TEdgeLogCWLine::SetLine(bool On)
{
  const auto now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  const QByteArray line = QByteArray::number(FRadio) + (On ? " ON " : " OFF ") + QByteArray::number(now.count()) + '\n';
  // One append per edge, so the lines of both radios never mix.
  const int fd = open(QFile::encodeName(FFileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  // A partial write counts as a failure too.
  const bool written = write(fd, line.constData(), line.size()) == line.size();
  close(fd);
  return written;
}

std::shared_ptr<TCWLine> OpenCWLine(const TCWPTTData& Data, int Fd, QString& Error)
{
  const QString edgeLog = qEnvironmentVariable(EdgeLogVariable);
  if (edgeLog.isEmpty()) {
    return TPortCWLine::Open(Data, Fd, Error);
  }
  // The log replaces the port, so the descriptor handed over is closed here or it would leak.
  if (Fd >= 0) {
    close(Fd);
  }
  return std::make_shared<TEdgeLogCWLine>(edgeLog, Data.NumberRadio);
}
