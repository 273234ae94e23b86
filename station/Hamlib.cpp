#include "station/Hamlib.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "station/RigParams.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

const QString RIGSetup = QStringLiteral("RIGSetup");
constexpr qint64 PollSliceMs = 50;
constexpr int MaxConnectMs = 3000;
constexpr int ReceiveChunk = 4096;

QString& RigctldProgramSetting()
{
  static QString program;
  return program;
}

qint64 NowMs()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsSetCommand(const QString& Command)
{
  for (const char* prefix : {"F ", "M ", "T ", "b "}) {
    if (Command.startsWith(QLatin1String(prefix))) {
      return true;
    }
  }
  return false;
}

// Waits for Events on Fd until Deadline (NowMs scale), in slices so Stop is
// looked at; true when the events came.
template <class TStop>
bool WaitForSocket(int Fd, short Events, qint64 Deadline, const TStop& Stop)
{
  for (;;) {
    const qint64 remaining = Deadline - NowMs();
    if (remaining <= 0 || Stop()) {
      return false;
    }
    pollfd entry{Fd, Events, 0};
    const int ready = poll(&entry, 1, int(std::min(remaining, PollSliceMs)));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- THamlibThread

THamlibThread::THamlibThread(THamlib& Owner) : FHamlib(Owner)
{
  FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  Start();
}

THamlibThread::~THamlibThread()
{
  TerminateAndWait();
  Disconnect();
  if (FWakeFd >= 0) {
    close(FWakeFd);
  }
}

void THamlibThread::Close()
{
  FCloseDeadline = NowMs() + CloseFlushMs;
  FClosing = true;
  Wake();
}

void THamlibThread::Wake()
{
  const quint64 one = 1;
  (void)!write(FWakeFd, &one, sizeof(one));
}

void THamlibThread::Execute()
{
  qint64 retryMs = FirstRetryMs;
  while (!Stopping()) {
    if (FSocket < 0) {
      if (!Connect()) {
        FHamlib.SetLink(hlDown);
        WaitForWake(retryMs);
        retryMs = std::min<qint64>(retryMs * 2, MaxRetryMs);
        continue;
      }
      retryMs = FirstRetryMs;
      FHamlib.SetLink(hlUp);
    }
    if (!PollStep()) {
      Disconnect();
      FHamlib.SetLink(hlDown);
    }
  }
  ReleaseOnClose();
}

bool THamlibThread::Connect()
{
  const QByteArray host = FHamlib.UseNetwork ? FHamlib.NetAddress.toUtf8() : QByteArrayLiteral("127.0.0.1");
  const QByteArray port = QByteArray::number(FHamlib.NetPort);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0) {
    return false;
  }
  const qint64 deadline = Deadline(std::min(FHamlib.Timeout, MaxConnectMs));
  for (const addrinfo* address = found; address != nullptr && FSocket < 0; address = address->ai_next) {
    const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      continue;
    }
    const bool started = connect(fd, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS;
    int error = started ? 0 : errno;
    socklen_t length = sizeof(error);
    if (started && WaitForSocket(fd, POLLOUT, deadline, [this] { return Stopping(); }) &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      FSocket = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(found);
  FReader.Clear();
  FStatusStep = 0;
  FSplitReadable = true;
  return FSocket >= 0;
}

void THamlibThread::Disconnect()
{
  if (FSocket >= 0) {
    close(FSocket);
    FSocket = -1;
  }
  FReader.Clear();
}

bool THamlibThread::PollStep()
{
  if (!FHamlib.NoStatusCommands) {
    const bool splitOn = FHamlib.HamlibData().Split == ParamBit(pmSplitOn);
    const THamlibRequest request = StatusRequest(FStatusStep, FSplitReadable, splitOn);
    QList<QByteArray> lines;
    if (!Exchange(RequestText(request), request, lines)) {
      return false;
    }
    // A radio that cannot tell split is not asked again on this link.
    if (request == hrSplit && IsReportReply(lines)) {
      FSplitReadable = false;
    }
    FHamlib.ApplyReply(request, lines);
    FStatusStep = (FStatusStep + 1) % StatusCycleLength(FSplitReadable, splitOn);
  }
  // The pause between status requests; queued commands go out as they come.
  const qint64 pauseEnd = NowMs() + FHamlib.StatusCommandPollInterval;
  while (!Stopping()) {
    if (FHamlib.HasCommands()) {
      if (!SendQueued()) {
        return false;
      }
      FStatusStep = 0;
    }
    const qint64 remaining = pauseEnd - NowMs();
    if (remaining <= 0) {
      break;
    }
    WaitForWake(remaining);
  }
  return true;
}

bool THamlibThread::SendQueued()
{
  THamlib::TQueued command;
  while (!Stopping() && FHamlib.TakeCommand(command)) {
    if (!SendCommand(command.Line, command.Reply)) {
      return false;
    }
    Pause(FHamlib.SetCommandPollInterval);
  }
  return true;
}

// On the way out: what is still queued is sent, and a transmitter this link
// may have keyed is released, so closing a radio never leaves it sending.
void THamlibThread::ReleaseOnClose()
{
  if (FSocket < 0) {
    return;
  }
  THamlib::TQueued command;
  while (FHamlib.TakeCommand(command)) {
    if (!SendCommand(command.Line, command.Reply)) {
      return;
    }
  }
  if (FPttKeyed || FHamlib.HamlibData().Tx == ParamBit(pmTx)) {
    SendCommand(QByteArrayLiteral("T 0"), hrSet);
  }
}

// Sends one command and waits for its reply, keeping track of whether the
// last PTT command keyed the transmitter.
bool THamlibThread::SendCommand(const QByteArray& Line, THamlibRequest Request)
{
  QList<QByteArray> reply;
  if (!Exchange(Line, Request, reply)) {
    return false;
  }
  if (Line.startsWith("T ")) {
    FPttKeyed = Line != "T 0";
  }
  return true;
}

bool THamlibThread::Exchange(const QByteArray& Line, THamlibRequest Request, QList<QByteArray>& Lines)
{
  const qint64 deadline = Deadline(FHamlib.Timeout);
  if (!SendLine(Line, deadline)) {
    return false;
  }
  // Whatever the packets were, the reply is the next whole reply in line.
  const auto stop = [this] { return Terminated(); };
  char chunk[ReceiveChunk];
  while (!FReader.TakeReply(Request, Lines)) {
    if (!WaitForSocket(FSocket, POLLIN, std::min(deadline, Deadline(FHamlib.Timeout)), stop)) {
      return false;
    }
    const ssize_t count = recv(FSocket, chunk, sizeof(chunk), 0);
    if (count <= 0 && !(count < 0 && (errno == EINTR || errno == EAGAIN))) {
      return false;
    }
    if (count > 0) {
      FReader.Feed(QByteArray(chunk, count));
    }
  }
  return true;
}

bool THamlibThread::SendLine(const QByteArray& Line, qint64 Deadline)
{
  const QByteArray bytes = Line + '\n';
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = send(FSocket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (count > 0) {
      sent += count;
    } else if (count < 0 && errno == EAGAIN) {
      if (!WaitForSocket(FSocket, POLLOUT, Deadline, [this] { return Terminated(); })) {
        return false;
      }
    } else if (!(count < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

bool THamlibThread::Stopping() const
{
  return Terminated() || FClosing.load();
}

// The end of a wait of TimeoutMs from now; a close request shortens it.
qint64 THamlibThread::Deadline(qint64 TimeoutMs) const
{
  const qint64 deadline = NowMs() + TimeoutMs;
  return FClosing.load() ? std::min(deadline, FCloseDeadline.load()) : deadline;
}

// A pause that only an end request cuts short.
void THamlibThread::Pause(qint64 TimeoutMs)
{
  const qint64 end = NowMs() + TimeoutMs;
  while (!Stopping() && NowMs() < end) {
    WaitForWake(end - NowMs());
  }
}

void THamlibThread::WaitForWake(qint64 TimeoutMs)
{
  pollfd entry{FWakeFd, POLLIN, 0};
  const qint64 end = Deadline(TimeoutMs);
  for (qint64 remaining = end - NowMs(); remaining > 0 && !Stopping(); remaining = end - NowMs()) {
    if (poll(&entry, 1, int(remaining)) > 0) {
      quint64 count = 0;
      (void)!read(FWakeFd, &count, sizeof(count));
      return;
    }
  }
}

// ---------------------------------------------------------------------- THamlib

THamlib::THamlib(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged)
    : FTrxNumber(TrxNumber), FCATParamsChanged(CATParamsChanged)
{
  FActive = Init(CATSetupFile);
}

THamlib::~THamlib()
{
  if (ReadThread) {
    ReadThread->Close();
    ReadThread->WaitFor();
    ReadThread.reset();
  }
  FRigctld.Stop();
}

bool THamlib::Init(TQZIniFile& CATSetupFile)
{
  UseNetwork = CATSetupFile.ReadBool(RIGSetup, QStringLiteral("NetworkRadio"), false);
  StatusCommandPollInterval = CATSetupFile.ReadInteger(RIGSetup, QStringLiteral("StatusCommandPollInterval"), 500);
  SetCommandPollInterval = CATSetupFile.ReadInteger(RIGSetup, QStringLiteral("SetCommandPollInterval"), 500);
  Timeout = CATSetupFile.ReadInteger(RIGSetup, QStringLiteral("Timeout"), 5000);
  TranceiverName = CATSetupFile.ReadString(RIGSetup, QStringLiteral("Radio"), QStringLiteral("None"));
  if (UseNetwork) {
    NetAddress = CATSetupFile.ReadString(RIGSetup, QStringLiteral("NetAddress"), QStringLiteral("127.0.0.1"));
    NetPort = quint16(CATSetupFile.ReadInteger(RIGSetup, QStringLiteral("NetPort"), 4532));
  } else {
    NetPort = LocalRigctldPort(FTrxNumber);
    if (!StartLocalRigctld(CATSetupFile)) {
      return false;
    }
  }
  NoStatusCommands = CATSetupFile.ReadBool(RIGSetup, QStringLiteral("NoStatusCommands"), false);
  CWviaHamlib = CATSetupFile.ReadBool(RIGSetup, QStringLiteral("CWviaHamlib"), false);
  ReadThread = std::make_unique<THamlibThread>(*this);
  return true;
}

bool THamlib::StartLocalRigctld(TQZIniFile& CATSetupFile)
{
  QString error;
  if (FRigctld.Start(RigctldProgram(), RigctldArguments(CATSetupFile, NetPort), error)) {
    return true;
  }
  qWarning("rigctld (%s) could not be started: %s", qPrintable(RigctldProgram()), qPrintable(error));
  MSG(QStringLiteral("Unable to run rigctld.exe"), QStringLiteral("Error!"), mbOK | mbIconError);
  return false;
}

void THamlib::SetRigctldProgram(const QString& Program)
{
  RigctldProgramSetting() = Program;
}

QString THamlib::RigctldProgram()
{
  if (!RigctldProgramSetting().isEmpty()) {
    return RigctldProgramSetting();
  }
  const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Hamlib/rigctld");
  return QFileInfo(shipped).isExecutable() ? shipped : QStringLiteral("rigctld");
}

void THamlib::AddCommandToHamlib(const QString& Command)
{
  TQueued command;
  if (IsSetCommand(Command)) {
    command = {Command.toUtf8(), hrSet};
  } else {
    command.Line = FreeCommandLine(Command, command.Reply);
  }
  {
    std::lock_guard lock(FLock);
    FCommands.push_back(command);
  }
  if (ReadThread) {
    ReadThread->Wake();
  }
}

void THamlib::CWMacros(const QString& Macros)
{
  for (const QString& command : CWMacroCommands(Macros)) {
    AddCommandToHamlib(command);
  }
}

THamlibData THamlib::HamlibData() const
{
  std::lock_guard lock(FLock);
  return FData;
}

bool THamlib::TakeCommand(TQueued& Command)
{
  std::lock_guard lock(FLock);
  if (FCommands.empty()) {
    return false;
  }
  Command = FCommands.front();
  FCommands.pop_front();
  return true;
}

bool THamlib::HasCommands() const
{
  std::lock_guard lock(FLock);
  return !FCommands.empty();
}

void THamlib::ApplyReply(THamlibRequest Request, const QList<QByteArray>& Lines)
{
  bool changed = false;
  {
    std::lock_guard lock(FLock);
    changed = ApplyStatusReply(Request, Lines, FData);
  }
  if (changed) {
    FCATParamsChanged = true;
  }
}

void THamlib::SetLink(THamlibLink Link)
{
  if (FLink.exchange(Link) != Link) {
    FCATParamsChanged = true;
  }
}
