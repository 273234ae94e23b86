/*
 * Drives one tty from open to close: the device is opened without blocking and claimed for this
 * program, set to raw bytes at the stored speed and framing, then read and written with poll
 * supplying the waits. Setters store a value and push it to an open port; what is stored while
 * closed takes effect at the next open. With a reader thread, arriving bytes are only counted
 * there and announced through OnReadByte, whose handler reads them. The handle is shared with that
 * thread, so it is valid before the thread starts and closed only after it ended.
 */
#include "station/ComPort.h"

#include "Utils/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>

// The kernel's termios2 (for any baud rate); <termios.h> would clash with it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr quint32 MinBufSize = 2;
constexpr quint32 MaxBufSize = 8192;
// How long the reader thread waits before it looks again at a queue its
// handler left bytes in, or at a line that hung up.
constexpr int LeftBytesPauseMs = 10;

// Indexed by TBaudRate, so order and length must match the enum: br14400 has ordinal 7 and gives
// 14400.
const std::array<quint32, 13> BaudRates = {110,   300,   600,   1200,  2400,  4800,  9600,
                                           14400, 19200, 38400, 56000, 57600, 115200};

QString ErrnoText()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Polls Fd for Events up to TimeoutMs; the poll's revents, 0 on time-out.
short PollFor(int Fd, short Events, qint64 TimeoutMs)
{
  pollfd entry{Fd, Events, 0};
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // Worked out anew on each pass, so a signal that interrupts the wait does not lengthen it.
    const qint64 remaining = TimeoutMs - timer.elapsed();
    // Clamped at 0 because poll takes a negative time as an endless wait.
    const int ready = poll(&entry, 1, int(qMax<qint64>(remaining, 0)));
    if (ready > 0) {
      return entry.revents;
    }
    if (ready == 0 || errno != EINTR) {
      return 0;
    }
  }
}

tcflag_t ByteSizeFlag(TByteSize Size)
{
  constexpr std::array<tcflag_t, 4> Flags = {CS5, CS6, CS7, CS8};
  return Flags[Size];
}

tcflag_t ParityFlags(TParity Parity)
{
  switch (Parity) {
    case ptODD:
      return PARENB | PARODD;
    case ptEVEN:
      return PARENB;
    // Mark and space: the parity bit stuck at 1 or 0.
    case ptMARK:
      return PARENB | CMSPAR | PARODD;
    case ptSPACE:
      return PARENB | CMSPAR;
    default:
      return 0;
  }
}

}  // namespace

quint32 BaudRateValue(TBaudRate Rate)
{
  return BaudRates[Rate];
}

// ------------------------------------------------------------------ TReadThread

TReadThread::TReadThread(TComPort& AOwner) : FOwner(AOwner)
{
  FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Start();
}

TReadThread::~TReadThread()
{
  // The thread may still poll FWakeFd, so it must have ended before the descriptor is closed.
  TerminateAndWait();
  if (FWakeFd >= 0) {
    close(FWakeFd);
  }
}

void TReadThread::Disconnect()
{
  Terminate();
}

void TReadThread::TerminateRequested()
{
  // Nothing reads the eventfd back, so it stays readable: after this, each later poll and Pause of
  // the thread returns at once.
  const quint64 one = 1;
  (void)!write(FWakeFd, &one, sizeof(one));
}

void TReadThread::Execute()
{
  // The handle is copied once, so the thread must not outlive this opening of the port; Close ends
  // it before closing the descriptor.
  std::array<pollfd, 2> entries = {pollfd{FOwner.Handle(), POLLIN, 0}, pollfd{FWakeFd, POLLIN, 0}};
  while (!Terminated() && FOwner.Connected()) {
    // Sleeps without limit until input or a wake arrives; a wake only leads back to the loop
    // condition, which then sees Terminated.
    if (poll(entries.data(), entries.size(), -1) <= 0 || entries[1].revents != 0) {
      continue;
    }
    const int waiting = FOwner.WaitingData();
    if (waiting <= 0) {
      // A line that hung up polls ready without bytes: do not spin.
      Pause(LeftBytesPauseMs);
      continue;
    }
    FCount = quint32(waiting);
    TThreadHelper::SynchronizeSafe(this, [this] {
      if (FOwner.OnReadByte) {
        FOwner.OnReadByte(FCount);
      }
    });
    // Bytes the handler left are announced again only when more arrive.
    const int left = FOwner.WaitingData();
    // Unread bytes keep poll ready, so this loop holds the thread until the count changes: with 5
    // left, 3 more make 8 and the outer loop announces 8.
    while (left > 0 && !Terminated() && FOwner.WaitingData() == left) {
      Pause(LeftBytesPauseMs);
    }
  }
}

// A wait that Disconnect cuts short.
void TReadThread::Pause(int Milliseconds)
{
  pollfd wake{FWakeFd, POLLIN, 0};
  poll(&wake, 1, Milliseconds);
}

// --------------------------------------------------------------------- TComPort

TComPort::TComPort() = default;

TComPort::~TComPort()
{
  Close();
}

QString TComPort::DevicePath(const QString& PortName)
{
  return PortName.contains(QLatin1Char('/')) ? PortName : QStringLiteral("/dev/") + PortName;
}

bool TComPort::Connect(bool StartReadThread)
{
  if (Connected()) {
    MSG(QStringLiteral("Port allready connected!"), QStringLiteral("Error"));
    return false;
  }
  // Remembered because SetConnected and SetPortName reopen through Open and bring back the reader
  // thread by this choice.
  FStartReadThread = StartReadThread;
  return Open();
}

bool TComPort::Open()
{
  if (FPortName.isEmpty()) {
    return false;
  }
  const QByteArray path = QFile::encodeName(DevicePath(FPortName));
  // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK spares open a
  // wait for carrier and lets read and write return at once, which the time-out loops rely on;
  // O_CLOEXEC keeps the port out of started programs.
  const int fd = open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    qWarning("Serial port %s not opened: %s", path.constData(), qPrintable(ErrnoText()));
    return false;
  }
  // Not shared: another program that keeps the port is refused.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    qWarning("Serial port %s is in use by another program", path.constData());
    close(fd);
    return false;
  }
  // The flock only stops programs that also ask for it; TIOCEXCL makes the kernel refuse further
  // ordinary opens.
  ioctl(fd, TIOCEXCL);
  FHandle = fd;
  ApplySettings();
  if (FStartReadThread) {
    FReadThread = std::make_unique<TReadThread>(*this);
  }
  return true;
}

void TComPort::Close()
{
  if (FReadThread) {
    FReadThread->Disconnect();
    FReadThread.reset();
  }
  if (FHandle >= 0) {
    // The exclusive mark stays with the device; a later open must not meet it.
    ioctl(FHandle, TIOCNXCL);
    close(FHandle);
    FHandle = -1;
  }
}

void TComPort::SetConnected(bool Value)
{
  if (Value && !Connected()) {
    Open();
  } else if (!Value) {
    Close();
  }
}

void TComPort::SetPortName(const QString& Value)
{
  if (Value == FPortName) {
    return;
  }
  // Read before Close, which resets the handle; if the new device cannot be opened, the port stays
  // closed under the new name.
  const bool reopen = Connected();
  Close();
  FPortName = Value;
  if (reopen) {
    Open();
  }
}

template <class T>
void TComPort::SetAndApply(T& Field, T Value)
{
  // An equal value is skipped because ApplySettings empties both queues and would lose waiting
  // bytes for nothing.
  if (Field != Value) {
    Field = Value;
    if (Connected()) {
      ApplySettings();
    }
  }
}

void TComPort::SetBaudRate(TBaudRate Value)
{
  SetAndApply(FBaudRate, Value);
}

void TComPort::SetByteSize(TByteSize Value)
{
  SetAndApply(FByteSize, Value);
}

void TComPort::SetParity(TParity Value)
{
  SetAndApply(FParity, Value);
}

void TComPort::SetStopbits(TStopbits Value)
{
  SetAndApply(FStopbits, Value);
}

void TComPort::SetControlDTR(TDTRFlowControl Value)
{
  SetAndApply(FControlDTR, Value);
}

void TComPort::SetControlRTS(TRTSFlowControl Value)
{
  SetAndApply(FControlRTS, Value);
}

void TComPort::SetInBufSize(quint32 Value)
{
  if (!Connected()) {
    // Clamped, not refused: 1 becomes 2 and 10000 becomes 8192. On an open port the call changes
    // nothing.
    FInBufSize = qBound(MinBufSize, Value, MaxBufSize);
  }
}

void TComPort::SetOutBufSize(quint32 Value)
{
  if (!Connected()) {
    FOutBufSize = qBound(MinBufSize, Value, MaxBufSize);
  }
}

void TComPort::SetReadWriteTimeouts(quint32 ReadTimeout, quint32 WriteTimeout)
{
  FReadTimeout = ReadTimeout;
  FWriteTimeout = WriteTimeout;
}

// The line settings, then the modem lines, then empty queues. What the
// device refuses is kept and logged; the port stays open.
void TComPort::ApplySettings()
{
  QString error;
  const bool applied = ApplyLineSettings(error) && ApplyModemLines(error);
  FLineSettingsError = applied ? QString() : error;
  if (!applied) {
    qWarning("Serial port %s: %s", qPrintable(FPortName), qPrintable(error));
  }
  ioctl(FHandle, TCFLSH, TCIOFLUSH);
}

bool TComPort::ApplyLineSettings(QString& Error)
{
  // All flags start at zero, which turns off echo, line editing, character translation and
  // XON/XOFF.
  termios2 settings{};
  // BOTHER makes the kernel take the speed as a plain number from c_ispeed and c_ospeed; CLOCAL
  // ignores the carrier line, and HUPCL drops the modem lines at the last close.
  settings.c_cflag = CREAD | CLOCAL | HUPCL | BOTHER | ByteSizeFlag(FByteSize) | ParityFlags(FParity) |
                     (FStopbits == sb1BITS ? 0 : CSTOPB) | (FControlRTS == rtsHandshake ? CRTSCTS : 0);
  settings.c_ispeed = settings.c_ospeed = BaudRateValue(FBaudRate);
  // Raw bytes both ways; a read returns what is there.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (ioctl(FHandle, TCSETS2, &settings) != 0) {
    Error = QStringLiteral("line settings (%1 Bd) not applied: %2").arg(BaudRateValue(FBaudRate)).arg(ErrnoText());
    return false;
  }
  return true;
}

bool TComPort::ApplyModemLines(QString& Error)
{
  const int dtr = TIOCM_DTR;
  const int rts = TIOCM_RTS;
  const bool dtrSet = ioctl(FHandle, FControlDTR == dtrDisable ? TIOCMBIC : TIOCMBIS, &dtr) == 0;
  // With RTS/CTS handshake the driver keeps RTS itself.
  const bool rtsSet =
      FControlRTS == rtsHandshake || ioctl(FHandle, FControlRTS == rtsEnable ? TIOCMBIS : TIOCMBIC, &rts) == 0;
  if (!dtrSet || !rtsSet) {
    Error = QStringLiteral("modem lines (DTR, RTS) not set: %1").arg(ErrnoText());
    return false;
  }
  return true;
}

void TComPort::ClearRXBuffer()
{
  if (Connected()) {
    ioctl(FHandle, TCFLSH, TCIFLUSH);
  }
}

void TComPort::ClearTXBuffer()
{
  if (Connected()) {
    ioctl(FHandle, TCFLSH, TCOFLUSH);
  }
}

quint32 TComPort::WriteBytes(const char* Data, int Count)
{
  if (!Connected() || Count <= 0) {
    return 0;
  }
  QElapsedTimer timer;
  timer.start();
  int written = 0;
  while (written < Count) {
    const ssize_t n = write(FHandle, Data + written, size_t(Count - written));
    if (n > 0) {
      written += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // One budget covers the whole call: with 500 ms allowed and 300 used, the next wait lasts at
    // most 200.
    const qint64 remaining = qint64(FWriteTimeout) - timer.elapsed();
    if (n < 0 && errno != EAGAIN) {
      break;
    }
    if (remaining <= 0 || (PollFor(FHandle, POLLOUT, remaining) & POLLOUT) == 0) {
      break;
    }
  }
  return quint32(written);
}

bool TComPort::WriteByte(quint8 B)
{
  const char byte = char(B);
  return WriteBytes(&byte, 1) == 1;
}

quint32 TComPort::ReadBytes(char* Data, int Count)
{
  if (!Connected() || Count <= 0) {
    return 0;
  }
  QElapsedTimer timer;
  timer.start();
  int got = 0;
  while (got < Count) {
    const ssize_t n = read(FHandle, Data + got, size_t(Count - got));
    if (n > 0) {
      got += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    const qint64 remaining = qint64(FReadTimeout) - timer.elapsed();
    // Reached on an empty queue, whether read gave 0 or EAGAIN. A ReadTimeout of 0 thus takes only
    // what already waits.
    if (remaining <= 0 || !CanEvent(EV_RXCHAR, quint32(remaining))) {
      break;
    }
  }
  return quint32(got);
}

bool TComPort::ReadByte(quint8& B)
{
  char byte = 0;
  if (ReadBytes(&byte, 1) != 1) {
    return false;
  }
  B = quint8(byte);
  return true;
}

int TComPort::WaitingData() const
{
  if (!Connected()) {
    return -1;
  }
  int count = 0;
  return ioctl(FHandle, FIONREAD, &count) == 0 ? count : 0;
}

bool TComPort::CanEvent(quint32 Event, quint32 Timeout)
{
  if (!Connected() || Event != EV_RXCHAR) {
    return false;
  }
  if (WaitingData() > 0) {
    return true;
  }
  QElapsedTimer timer;
  timer.start();
  const short events = PollFor(FHandle, POLLIN, Timeout);
  if (WaitingData() > 0) {
    return true;
  }
  // A hung-up line polls ready without bytes: wait out the time instead.
  if (events != 0) {
    // With Timeout 500 and a hang-up after 120 ms this sleeps 380, so a caller that polls in a
    // loop does not spin.
    SleepPrecise(qMax<qint64>(qint64(Timeout) - timer.elapsed(), 0));
  }
  return false;
}

bool TComPort::CanRead(quint32 Timeout)
{
  return WaitingData() > 0 || CanEvent(EV_RXCHAR, Timeout);
}
