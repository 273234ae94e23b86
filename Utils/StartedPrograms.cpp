#include "Utils/StartedPrograms.h"

#include "platform/RuntimeFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace {

// Fields of /proc/<pid>/stat after the command name: the state is field 3,
// the start time field 22.
constexpr int StateField = 0;
constexpr int StartTimeField = 19;

QString ProcPath(pid_t Pid)
{
  return QStringLiteral("/proc/") + QString::number(Pid);
}

bool ReadStat(pid_t Pid, TProcessInfo& Info)
{
  QFile file(ProcPath(Pid) + QStringLiteral("/stat"));
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray stat = file.readAll();
  // The command name in parentheses may itself hold blanks and ")".
  const qsizetype nameEnd = stat.lastIndexOf(')');
  if (nameEnd < 0) {
    return false;
  }
  const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
  if (fields.size() <= StartTimeField || fields[StateField].isEmpty()) {
    return false;
  }
  Info.State = fields[StateField].at(0);
  bool ok = false;
  Info.StartTime = fields[StartTimeField].toULongLong(&ok);
  return ok;
}

// The link names the file; a program whose file was replaced while it runs
// shows the old path with " (deleted)" behind it.
QString ReadExe(pid_t Pid)
{
  QString exe = QFile::symLinkTarget(ProcPath(Pid) + QStringLiteral("/exe"));
  const QString deleted = QStringLiteral(" (deleted)");
  if (exe.endsWith(deleted)) {
    exe.chop(deleted.size());
  }
  return exe;
}

QString NotesFolder()
{
  const QString runtime = RuntimeFolder();
  if (runtime.isEmpty()) {
    return QString();
  }
  const QString folder = runtime + QStringLiteral("/started-programs");
  mkdir(QFile::encodeName(folder).constData(), 0700);
  return folder;
}

QString NotePath(pid_t Pid)
{
  const QString folder = NotesFolder();
  return folder.isEmpty() ? QString() : folder + u'/' + QString::number(Pid);
}

QByteArray NoteText(const TProcessInfo& Info)
{
  return QByteArray::number(Info.StartTime) + '\n' + QFile::encodeName(Info.Exe) + '\n';
}

bool NoteMatches(const TProcessInfo& Info)
{
  QFile note(NotePath(Info.Pid));
  return note.open(QIODevice::ReadOnly) && note.readAll() == NoteText(Info);
}

void RemoveNotesOfEndedPrograms(const QString& Folder)
{
  const QStringList names = QDir(Folder).entryList(QDir::Files);
  for (const QString& name : names) {
    bool ok = false;
    const pid_t pid = name.toInt(&ok);
    TProcessInfo info;
    if (!ok || !ReadProcessInfo(pid, info) || !NoteMatches(info)) {
      QFile::remove(Folder + u'/' + name);
    }
  }
}

}  // namespace

bool ReadProcessInfo(pid_t Pid, TProcessInfo& Info)
{
  struct stat status {};
  if (Pid <= 0 || stat(QFile::encodeName(ProcPath(Pid)).constData(), &status) != 0) {
    return false;
  }
  Info.Pid = Pid;
  Info.Uid = status.st_uid;
  Info.Exe = ReadExe(Pid);
  return ReadStat(Pid, Info);
}

QList<pid_t> RunningProcessIds()
{
  QList<pid_t> pids;
  const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    bool ok = false;
    const pid_t pid = name.toInt(&ok);
    if (ok && pid > 0) {
      pids.append(pid);
    }
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

bool IsSameProcessRunning(const TProcessInfo& Info)
{
  TProcessInfo now;
  return ReadProcessInfo(Info.Pid, now) && now.State != 'Z' && now.StartTime == Info.StartTime;
}

void NoteStartedProgram(pid_t Pid)
{
  const QString folder = NotesFolder();
  TProcessInfo info;
  if (folder.isEmpty() || !ReadProcessInfo(Pid, info) || info.Exe.isEmpty()) {
    return;
  }
  RemoveNotesOfEndedPrograms(folder);
  QSaveFile note(folder + u'/' + QString::number(Pid));
  if (note.open(QIODevice::WriteOnly)) {
    note.write(NoteText(info));
    note.commit();
  }
}

bool IsStartedProgram(const TProcessInfo& Info)
{
  return Info.Uid == geteuid() && !Info.Exe.isEmpty() && NoteMatches(Info);
}

void ForgetStartedProgram(pid_t Pid)
{
  const QString path = NotePath(Pid);
  if (!path.isEmpty()) {
    QFile::remove(path);
  }
}
