/*
 * The only state is one guarded pointer to the child process. The setter replaces or clears it,
 * and the query reads the live process state through it, so a child that exited by itself no
 * longer counts and the next request starts another.
 */
#include "platform/SleepMode.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Owned by the application object, so the child ends with the program.
QPointer<QProcess>& Inhibitor()
{
  static QPointer<QProcess> process;
  return process;
}

void StopInhibitor()
{
  if (QProcess* process = Inhibitor()) {
    process->terminate();
    // Blocks the caller for about 3 s at most: 2000 ms after terminate, 1000 ms after kill.
    if (!process->waitForFinished(2000)) {
      process->kill();
      process->waitForFinished(1000);
    }
    // Deleting the object also nulls the QPointer, so Inhibitor() needs no reset.
    delete process;
  }
}

}  // namespace

void SetSleepModePrevented(bool Prevent)
{
  if (Prevent && SleepModePrevented()) {
    return;
  }
  StopInhibitor();
  const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-inhibit"));
  if (!Prevent || program.isEmpty()) {
    return;
  }
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(program);
  process->setArguments({QStringLiteral("--what=sleep:idle"), QStringLiteral("--who=Zelqo"),
                         QStringLiteral("--why=The station log is running"), QStringLiteral("--mode=block"),
                         QStringLiteral("sleep"), QStringLiteral("infinity")});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  // A failed start leaves the pointer null, so a later request tries again.
  if (process->waitForStarted(2000)) {
    Inhibitor() = process;
  } else {
    delete process;
  }
}

bool SleepModePrevented()
{
  const QProcess* process = Inhibitor();
  return process != nullptr && process->state() == QProcess::Running;
}
