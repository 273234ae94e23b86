/*
 * Starts one child program, checks whether it still runs and ends it. Start forks and learns over
 * a pipe whether the exec succeeded, so a missing program is reported as an error at once. Running
 * also collects an ended child and clears FPid; Stop and WaitForEnd rely on that.
 */
#include "station/ChildProgram.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

constexpr int ReapPollMs = 10;

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* Program, char* const* Argv, const char* Folder, int NullFd, int ErrorPipe)
{
  if (Folder[0] != '\0' && chdir(Folder) != 0) {
    const int error = errno;
    (void)!write(ErrorPipe, &error, sizeof(error));
    // _exit skips the exit handlers and stream buffers copied from the parent.
    _exit(127);
  }
  // The copies made by dup2 do not carry close-on-exec, so they survive the exec while NullFd
  // closes. Standard error is inherited.
  dup2(NullFd, STDIN_FILENO);
  dup2(NullFd, STDOUT_FILENO);
  sigset_t none;
  sigemptyset(&none);
  // A blocked-signal mask survives exec; left in place, it could keep SIGTERM from Stop pending.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(Program, Argv);
  const int error = errno;
  (void)!write(ErrorPipe, &error, sizeof(error));
  _exit(127);
}

}  // namespace

TChildProgram::~TChildProgram()
{
  Stop();
}

bool TChildProgram::Start(const QString& Program, const QStringList& Arguments, QString& Error)
{
  Stop();
  // Everything the child uses is made before fork.
  std::vector<QByteArray> texts{Program.toLocal8Bit()};
  for (const QString& argument : Arguments) {
    texts.push_back(argument.toLocal8Bit());
  }
  std::vector<char*> argv;
  for (QByteArray& text : texts) {
    // These pointers refer to the buffers in texts, which must not change or go away before the
    // exec.
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  const QByteArray folder = WorkingFolder.toLocal8Bit();
  const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  int errorPipe[2] = {-1, -1};
  if (nullFd < 0 || pipe2(errorPipe, O_CLOEXEC) != 0) {
    Error = QString::fromLocal8Bit(strerror(errno));
    if (nullFd >= 0) {
      close(nullFd);
    }
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    ExecChild(texts[0].constData(), argv.data(), folder.constData(), nullFd, errorPipe[1]);
  }
  // Saved now because the close calls below may change errno.
  const int forkError = errno;
  close(nullFd);
  // The parent must close its write end, or the read below would never see the end of the pipe.
  close(errorPipe[1]);
  // The pipe closes on a successful exec; otherwise it carries errno.
  int execError = pid < 0 ? forkError : 0;
  if (pid > 0) {
    ssize_t count = 0;
    while ((count = read(errorPipe[0], &execError, sizeof(execError))) < 0 && errno == EINTR) {
    }
    // A count of 0 means the pipe closed without an error number, so the exec succeeded.
    if (count <= 0) {
      execError = 0;
    }
  }
  close(errorPipe[0]);
  if (execError != 0) {
    if (pid > 0) {
      // The failed child has exited or is about to; waiting here keeps it from staying a zombie.
      waitpid(pid, nullptr, 0);
    }
    Error = QString::fromLocal8Bit(strerror(execError));
    return false;
  }
  FPid = pid;
  return true;
}

bool TChildProgram::Running()
{
  if (FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == FPid) {
    FPid = -1;
  }
  return FPid > 0;
}

void TChildProgram::Stop(int GraceMs)
{
  // Collects a child that has already ended, so no signal goes to its old process number.
  if (!Running()) {
    return;
  }
  kill(FPid, SIGTERM);
  if (!WaitForEnd(GraceMs)) {
    kill(FPid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait has no time limit; it is repeated when a signal
    // interrupts it.
    while (waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
  }
}

bool TChildProgram::WaitForEnd(int TimeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  while (Running()) {
    // The state is tested before the time, so a timeout of 0 still returns true for a child that
    // has ended.
    if (timer.elapsed() >= TimeoutMs) {
      return false;
    }
    usleep(ReapPollMs * 1000);
  }
  return true;
}
