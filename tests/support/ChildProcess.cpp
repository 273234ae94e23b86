#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace {

// The test's environment with Extra's "NAME=value" entries added or put in
// place of the test's own value.
std::vector<QByteArray> ChildEnvironment(const QStringList& Extra)
{
  std::vector<QByteArray> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const QByteArray text(*entry);
    const QByteArray name = text.left(text.indexOf('=') + 1);
    const bool replaced = std::any_of(Extra.begin(), Extra.end(),
                                      [&](const QString& Pair) { return Pair.toLocal8Bit().startsWith(name); });
    if (!replaced) {
      entries.push_back(text);
    }
  }
  for (const QString& pair : Extra) {
    entries.push_back(pair.toLocal8Bit());
  }
  return entries;
}

std::vector<char*> Pointers(std::vector<QByteArray>& Texts)
{
  std::vector<char*> pointers;
  for (QByteArray& text : Texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

void CloseFd(int& Fd)
{
  if (Fd >= 0) {
    close(Fd);
    Fd = -1;
  }
}

}  // namespace

TChildProcess::~TChildProcess()
{
  Kill();
}

bool TChildProcess::Start(const QString& Program, const QStringList& Args, bool CaptureOutput,
                          const QStringList& Environment)
{
  // Everything the child needs is prepared before fork: between fork and
  // exec only async-signal-safe calls are allowed.
  const QByteArray program = Program.toLocal8Bit();
  std::vector<QByteArray> texts{program};
  for (const QString& arg : Args) {
    texts.push_back(arg.toLocal8Bit());
  }
  std::vector<char*> argv = Pointers(texts);
  std::vector<QByteArray> environment = ChildEnvironment(Environment);
  std::vector<char*> envp = Pointers(environment);

  int outputEnds[2] = {-1, -1};
  int inputEnds[2] = {-1, -1};
  // The input is a socket pair, so writing to a child that is gone fails
  // with an error instead of raising SIGPIPE in the test.
  if ((CaptureOutput && pipe2(outputEnds, O_CLOEXEC) != 0) ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputEnds) != 0) {
    CloseFd(outputEnds[0]);
    CloseFd(outputEnds[1]);
    return false;
  }
  FExitCode = -1;
  FPending.clear();
  FPid = fork();
  if (FPid == 0) {
    if (CaptureOutput) {
      dup2(outputEnds[1], STDOUT_FILENO);  // the copy does not close on exec
    }
    dup2(inputEnds[0], STDIN_FILENO);
    execve(program.constData(), argv.data(), envp.data());
    _exit(127);
  }
  CloseFd(outputEnds[1]);
  CloseFd(inputEnds[0]);
  FOutput = outputEnds[0];
  FInput = inputEnds[1];
  if (FOutput >= 0) {
    fcntl(FOutput, F_SETFL, fcntl(FOutput, F_GETFL) | O_NONBLOCK);
  }
  if (FPid < 0) {
    CloseOutput();
    CloseInput();
  }
  return FPid > 0;
}

bool TChildProcess::Running()
{
  int status = 0;
  if (FPid > 0 && waitpid(FPid, &status, WNOHANG) == FPid) {
    Reaped(status);
  }
  return FPid > 0;
}

void TChildProcess::Kill()
{
  if (Running()) {
    kill(FPid, SIGKILL);
    int status = 0;
    while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    Reaped(status);
  }
  CloseOutput();
  CloseInput();
}

bool TChildProcess::ReadLine(QByteArray& Line)
{
  char chunk[4096];
  ssize_t count = 0;
  while (FOutput >= 0 && (count = read(FOutput, chunk, sizeof(chunk))) > 0) {
    FPending.append(chunk, count);
  }
  const qsizetype end = FPending.indexOf('\n');
  if (end < 0) {
    return false;
  }
  Line = FPending.left(end);
  FPending.remove(0, end + 1);
  return true;
}

void TChildProcess::WaitForOutput(int TimeoutMs)
{
  if (FOutput < 0) {
    usleep(static_cast<useconds_t>(TimeoutMs) * 1000);
    return;
  }
  pollfd output{FOutput, POLLIN, 0};
  poll(&output, 1, TimeoutMs);
}

bool TChildProcess::Write(const QByteArray& Bytes)
{
  qsizetype written = 0;
  while (FInput >= 0 && written < Bytes.size()) {
    const ssize_t count =
        send(FInput, Bytes.constData() + written, static_cast<size_t>(Bytes.size() - written), MSG_NOSIGNAL);
    if (count < 0 && errno != EINTR) {
      return false;
    }
    written += count > 0 ? count : 0;
  }
  return FInput >= 0;
}

void TChildProcess::Reaped(int Status)
{
  FExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  FPid = -1;
}

void TChildProcess::CloseOutput()
{
  CloseFd(FOutput);
}

void TChildProcess::CloseInput()
{
  CloseFd(FInput);
}
