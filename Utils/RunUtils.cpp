#include "Utils/RunUtils.h"

#include "Utils/MessageBox.h"
#include "Utils/StartedPrograms.h"
#include "Utils/ThreadHelper.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr qint64 CloseWaitMs = 5000;

// One message on the start pipe: the program's process id, or the error
// number of a failed fork, chdir or exec.
struct TStartMessage {
  qint32 Kind;
  qint32 Value;
};
enum : qint32 { smPid = 1, smError = 2 };

// What the started processes use, made before fork: between fork and exec
// only async-signal-safe calls are allowed.
struct TStartData {
  QByteArray Path;
  std::vector<QByteArray> Texts;
  std::vector<char*> Argv;
  QByteArray WorkDir;
  int NullFd = -1;
  int Pipe[2] = {-1, -1};
};

void SendStartMessage(int Fd, qint32 Kind, qint32 Value)
{
  const TStartMessage message{Kind, Value};
  (void)!write(Fd, &message, sizeof(message));
}

[[noreturn]] void ExecProgram(const TStartData& Data)
{
  // The program starts with default signal handling, as from a shell.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    sigaction(signal, &defaultAction, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(Data.NullFd, STDIN_FILENO);
  // Nothing this program opened reaches the other one.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (!Data.WorkDir.isEmpty() && chdir(Data.WorkDir.constData()) != 0) {
    SendStartMessage(Data.Pipe[1], smError, errno);
    _exit(127);
  }
  execv(Data.Path.constData(), Data.Argv.data());
  SendStartMessage(Data.Pipe[1], smError, errno);
  _exit(127);
}

// The middle process starts the program and ends at once, so the system
// adopts and reaps the program: it never stays here as a zombie.
[[noreturn]] void StartDetached(const TStartData& Data)
{
  const pid_t pid = fork();
  if (pid == 0) {
    ExecProgram(Data);
  }
  SendStartMessage(Data.Pipe[1], pid > 0 ? smPid : smError, pid > 0 ? pid : errno);
  _exit(0);
}

void PrepareStart(TStartData& Data, const QString& FileName, const QStringList& Params, const QString& WorkDir)
{
  Data.Path = QFile::encodeName(QFileInfo(FileName).absoluteFilePath());
  Data.Texts.push_back(Data.Path);
  for (const QString& param : Params) {
    Data.Texts.push_back(param.toLocal8Bit());
  }
  for (QByteArray& text : Data.Texts) {
    Data.Argv.push_back(text.data());
  }
  Data.Argv.push_back(nullptr);
  Data.WorkDir = QFile::encodeName(WorkDir);
}

// Reads the start messages until every writer is gone (the program's copy
// closes when exec succeeds).
void ReadStartMessages(int Fd, pid_t& Pid, int& Error)
{
  TStartMessage message{};
  ssize_t count = 0;
  while ((count = read(Fd, &message, sizeof(message))) != 0) {
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      Error = errno;
      return;
    }
    if (message.Kind == smPid) {
      Pid = message.Value;
    } else {
      Error = message.Value;
    }
  }
}

// The program's process id, or 0 with the error number in Error.
pid_t StartProgram(const QString& FileName, const QStringList& Params, const QString& WorkDir, int& Error)
{
  TStartData data;
  PrepareStart(data, FileName, Params, WorkDir);
  data.NullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (data.NullFd < 0 || pipe2(data.Pipe, O_CLOEXEC) != 0) {
    Error = errno;
    if (data.NullFd >= 0) {
      close(data.NullFd);
    }
    return 0;
  }
  const pid_t middle = fork();
  if (middle == 0) {
    StartDetached(data);
  }
  Error = middle < 0 ? errno : 0;
  close(data.NullFd);
  close(data.Pipe[1]);
  pid_t pid = 0;
  if (middle > 0) {
    ReadStartMessages(data.Pipe[0], pid, Error);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(data.Pipe[0]);
  return Error == 0 ? pid : 0;
}

QString SystemErrorText(int Error)
{
  return QString::fromLocal8Bit(strerror(Error));
}

bool WaitForEnd(const TProcessInfo& Info, qint64 TimeoutMs)
{
  return WaitUntil(TimeoutMs, [&Info] { return !IsSameProcessRunning(Info); });
}

// The full path as /proc shows executables: absolute, links resolved.
QString ComparablePath(const QString& ExeName)
{
  const QFileInfo file(ExeName);
  const QString canonical = file.canonicalFilePath();
  return (canonical.isEmpty() ? file.absoluteFilePath() : canonical).toUpper();
}

// This user's running processes of that executable, in process-id order.
QList<TProcessInfo> FindProcesses(const QString& ExeName, bool MatchFullPath)
{
  const QString name = QFileInfo(ExeName).fileName().toUpper();
  const QString path = MatchFullPath ? ComparablePath(ExeName) : QString();
  QList<TProcessInfo> found;
  for (const pid_t pid : RunningProcessIds()) {
    TProcessInfo info;
    if (!ReadProcessInfo(pid, info) || info.Uid != geteuid() || info.Exe.isEmpty() || info.State == 'Z') {
      continue;
    }
    if (QFileInfo(info.Exe).fileName().toUpper() == name && (!MatchFullPath || info.Exe.toUpper() == path)) {
      found.append(info);
    }
  }
  return found;
}

void SendSignal(pid_t Pid, int Signal)
{
  if (kill(Pid, Signal) != 0 && errno != ESRCH) {
    throw std::runtime_error(strerror(errno));
  }
}

// A process this system started, other than this program itself.
bool IsOwnHelper(const TProcessInfo& Info)
{
  return Info.Pid != getpid() && IsStartedProgram(Info);
}

// The first such process of that executable.
bool FindStartedProcess(const QString& ExeName, bool MatchFullPath, TProcessInfo& Info)
{
  for (const TProcessInfo& found : FindProcesses(ExeName, MatchFullPath)) {
    if (IsOwnHelper(found)) {
      Info = found;
      return true;
    }
  }
  return false;
}

// A closed main window is a SIGTERM here; silent when it does not end.
void CloseStartedProcess(const TProcessInfo& Info)
{
  if (kill(Info.Pid, SIGTERM) == 0 && WaitForEnd(Info, CloseWaitMs)) {
    ForgetStartedProgram(Info.Pid);
  }
}

}  // namespace

quint32 RunProgram(const QString& FileName, const QStringList& Params, bool Wait, const QString& WorkDir, int ShowCmd,
                   bool RunAsAdmin, int IdleTimeoutMs, bool WaitInputIdle, qint64 WaitTimeout)
{
  if (FileName.isEmpty() || !QFileInfo::exists(FileName)) {
    MSG(QStringLiteral("Can not find file to run:\r\n") + FileName, QStringLiteral("Error!"), mbIconError);
    return 0;
  }
  if (RunAsAdmin) {
    MSG(QStringLiteral("Starting a program as administrator is not available on this system:\r\n") + FileName,
        QStringLiteral("Error!"), mbIconError);
    return 0;
  }
  int error = 0;
  const pid_t pid = StartProgram(FileName, Params, WorkDir, error);
  if (pid == 0) {
    MSG(SystemErrorText(error) + QStringLiteral("\r\n") + FileName, QStringLiteral("Error!"), mbIconError);
    return 0;
  }
  NoteStartedProgram(pid);
  if (!Wait) {
    return static_cast<quint32>(pid);
  }
  TProcessInfo info;
  if (ReadProcessInfo(pid, info)) {
    WaitForEnd(info, WaitTimeout < 0 ? INFINITE : WaitTimeout);
  }
  return 0;
}

quint32 FindProcessByExeName(const QString& ExeName, bool MatchFullPath)
{
  const QList<TProcessInfo> found = FindProcesses(ExeName, MatchFullPath);
  return found.isEmpty() ? 0 : static_cast<quint32>(found.first().Pid);
}

bool IsProgramRunning(const QString& ExeName, bool MatchFullPath)
{
  return FindProcessByExeName(ExeName, MatchFullPath) != 0;
}

bool TerminateProgramByExeName(const QString& ExeName, bool MatchFullPath)
{
  TProcessInfo info;
  if (!FindStartedProcess(ExeName, MatchFullPath, info)) {
    return false;
  }
  SendSignal(info.Pid, SIGTERM);
  if (!WaitForEnd(info, TerminateGraceMs)) {
    SendSignal(info.Pid, SIGKILL);
    WaitForEnd(info, INFINITE);
  }
  ForgetStartedProgram(info.Pid);
  return true;
}

void CloseProcessWindow(quint32 ProcessId)
{
  TProcessInfo info;
  const pid_t pid = static_cast<pid_t>(ProcessId);
  if (pid > 0 && ReadProcessInfo(pid, info) && IsOwnHelper(info)) {
    CloseStartedProcess(info);
  }
}

void CloseProgramByExeName(const QString& ExeName)
{
  TProcessInfo info;
  if (FindStartedProcess(ExeName, true, info)) {
    CloseStartedProcess(info);
  }
}

bool IsComServerRegistered(const QString& CLSID)
{
  return false;
}

bool RegisterComDll(const QString& DllName)
{
  MSG(QStringLiteral("Registering COM libraries is not available on this system:\r\n") + DllName,
      QStringLiteral("Error!"), mbIconError);
  return false;
}

bool CheckComDllRegistration(const QString& DllName, const QString& CLSID)
{
  return RegisterComDll(DllName);
}

int GetManifestExecutionLevel(const QString& ExeName)
{
  throw std::runtime_error("Program manifests are not available on this system: " + ExeName.toStdString());
}
