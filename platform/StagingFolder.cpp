#include "platform/StagingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int RandomLength = 6;

void SetError(QString* Error, const QString& Text)
{
  if (Error != nullptr) {
    *Error = Text;
  }
}

QString ErrnoText()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray Native(const QString& Path)
{
  return QFile::encodeName(Path);
}

QString RandomPart()
{
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString text;
  for (int i = 0; i < RandomLength; ++i) {
    text += QLatin1Char(Letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(Letters) - 1))]);
  }
  return text;
}

// An exclusive flock on Path without waiting: the descriptor that holds it,
// or -1 when another run holds it (or Path cannot be opened).
int LockWithoutWaiting(const QString& Path)
{
  const int fd = ::open(Native(Path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when Fd is still the entry Path (a cleanup of another run may have
// removed it between its creation and the lock).
bool StillInPlace(int Fd, const QString& Path)
{
  struct stat opened {};
  struct stat named {};
  return ::fstat(Fd, &opened) == 0 && ::stat(Native(Path).constData(), &named) == 0 && opened.st_ino == named.st_ino &&
         opened.st_dev == named.st_dev;
}

bool SyncPath(const QString& Path, int Flags)
{
  const int fd = ::open(Native(Path).constData(), Flags | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

void RemoveEntry(const QFileInfo& Entry)
{
  if (Entry.isDir() && !Entry.isSymLink()) {
    QDir(Entry.filePath()).removeRecursively();
  } else {
    QFile::remove(Entry.filePath());
  }
}

}  // namespace

TStagingFolder::~TStagingFolder()
{
  if (!FPath.isEmpty()) {
    QDir(FPath).removeRecursively();
  }
  if (FLock >= 0) {
    ::close(FLock);
  }
}

bool TStagingFolder::Create(const QString& Target, const QString& Suffix, QString* Error)
{
  RemoveStagingLeftovers(Target, Suffix);
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const QString path = Target + QLatin1Char('.') + RandomPart() + Suffix;
    if (::mkdir(Native(path).constData(), 0700) != 0) {
      if (errno == EEXIST) {
        continue;
      }
      SetError(Error, QStringLiteral("Can not create folder %1: %2").arg(path, ErrnoText()));
      return false;
    }
    const int lock = LockWithoutWaiting(path);
    if (lock >= 0 && StillInPlace(lock, path)) {
      FTarget = Target;
      FPath = path;
      FLock = lock;
      return true;
    }
    if (lock >= 0) {
      ::close(lock);
    }
  }
  SetError(Error, QStringLiteral("Can not create a temporary folder beside ") + Target);
  return false;
}

QString TStagingFolder::FilePath(const QString& Name) const
{
  return FPath + QLatin1Char('/') + Name;
}

bool TFileRenamer::Rename(const QString& From, const QString& To)
{
  return ::rename(Native(From).constData(), Native(To).constData()) == 0;
}

bool TStagingFolder::MoveIntoPlace(const QString& Name, QString* Error, TFileRenamer* Renamer)
{
  const QString file = FilePath(Name);
  if (!SyncPath(file, O_RDONLY)) {
    SetError(Error, QStringLiteral("Can not write %1 to the disk: %2").arg(file, ErrnoText()));
    return false;
  }
  TFileRenamer plain;
  if (!(Renamer != nullptr ? *Renamer : plain).Rename(file, FTarget)) {
    SetError(Error, QStringLiteral("Can not rename %1 to %2: %3").arg(file, FTarget, ErrnoText()));
    return false;
  }
  // The new name is durable only once the folder reached the disk.
  SyncPath(QFileInfo(FTarget).absolutePath(), O_RDONLY | O_DIRECTORY);
  return true;
}

void RemoveStagingLeftovers(const QString& Target, const QString& Suffix)
{
  const QFileInfo target(Target);
  const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
                                    QStringLiteral("\\.[A-Za-z0-9]{%1}").arg(RandomLength) +
                                    QRegularExpression::escape(Suffix));
  const QFileInfoList entries =
      QDir(target.absolutePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (!leftover.match(entry.fileName()).hasMatch()) {
      continue;
    }
    const int lock = LockWithoutWaiting(entry.filePath());
    if (lock < 0) {
      continue;  // a living run holds it
    }
    RemoveEntry(entry);
    ::close(lock);
  }
}
