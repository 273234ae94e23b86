#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <vector>

TChildProcess::~TChildProcess()
{
  Kill();
}

bool TChildProcess::Start(const QString& Program, const QStringList& Args, bool CaptureOutput)
{
  // Everything the child needs is prepared before fork: between fork and
  // exec only async-signal-safe calls are allowed.
  const QByteArray program = Program.toLocal8Bit();
  std::vector<QByteArray> texts{program};
  for (const QString& arg : Args) {
    texts.push_back(arg.toLocal8Bit());
  }
  std::vector<char*> argv;
  for (QByteArray& text : texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  int pipeEnds[2] = {-1, -1};
  if (CaptureOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return false;
  }
  FExitCode = -1;
  FPid = fork();
  if (FPid == 0) {
    if (CaptureOutput) {
      dup2(pipeEnds[1], STDOUT_FILENO);  // the copy does not close on exec
    }
    execv(program.constData(), argv.data());
    _exit(127);
  }
  if (CaptureOutput) {
    close(pipeEnds[1]);
    FOutput = pipeEnds[0];
    fcntl(FOutput, F_SETFL, fcntl(FOutput, F_GETFL) | O_NONBLOCK);
    if (FPid < 0) {
      CloseOutput();
    }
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

void TChildProcess::Reaped(int Status)
{
  FExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  FPid = -1;
}

void TChildProcess::CloseOutput()
{
  if (FOutput >= 0) {
    close(FOutput);
    FOutput = -1;
  }
}
