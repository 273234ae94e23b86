#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr int MaxPlainNameLength = 120;

QString SystemError(const char* What)
{
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(What), QString::fromLocal8Bit(std::strerror(errno)));
}

// The folder must be a real folder of ours that nobody else may enter.
bool CheckOwnFolder(const QByteArray& Path, QString* Error)
{
  struct stat st {};
  if (lstat(Path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    if (Error != nullptr) {
      *Error = QStringLiteral("The runtime folder %1 is not a folder of this user").arg(QString::fromLocal8Bit(Path));
    }
    return false;
  }
  if ((st.st_mode & 0077) != 0 && chmod(Path.constData(), 0700) != 0) {
    if (Error != nullptr) {
      *Error = SystemError("chmod of the runtime folder");
    }
    return false;
  }
  return true;
}

// Every open handle holds a shared lock on this byte; an exclusive one
// means "no other handle".
constexpr off_t PresenceByte = 0;
// Closing handles take turns on this byte, so that of two last handles
// closing at once one sees the other gone, rather than each seeing the
// other's presence and neither removing the file.
constexpr off_t CloseTurnByte = 1;

// Byte-range lock on one byte of an open file description; Wait blocks.
bool LockByte(int Fd, off_t Byte, short Type, bool Wait)
{
  struct flock lock {};
  lock.l_type = Type;
  lock.l_whence = SEEK_SET;
  lock.l_start = Byte;
  lock.l_len = 1;
  while (fcntl(Fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool LockPresence(int Fd, short Type, bool Wait)
{
  return LockByte(Fd, PresenceByte, Type, Wait);
}

// True when the path still names the file Fd has open (a closing last
// handle may have removed it between our open and our lock).
bool StillLinked(int Fd, const QByteArray& Path)
{
  struct stat byFd {};
  struct stat byPath {};
  return fstat(Fd, &byFd) == 0 && stat(Path.constData(), &byPath) == 0 && byFd.st_ino == byPath.st_ino &&
         byFd.st_dev == byPath.st_dev;
}

}  // namespace

QString RuntimeFolder(QString* Error)
{
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray folder =
      xdg.isEmpty() ? QByteArray("/tmp/zelqo-") + QByteArray::number(geteuid()) : xdg + QByteArray("/zelqo");
  if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
    if (Error != nullptr) {
      *Error = SystemError("mkdir of the runtime folder");
    }
    return {};
  }
  if (!CheckOwnFolder(folder, Error)) {
    return {};
  }
  return QString::fromLocal8Bit(folder);
}

QByteArray SafeObjectName(const QString& Name)
{
  const QByteArray utf8 = Name.toUtf8();
  QByteArray safe;
  safe.reserve(utf8.size());
  for (char c : utf8) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    safe.append(plain ? c : '_');
  }
  // A name of dots alone would name the folder itself.
  if (safe.isEmpty() || safe.startsWith('.')) {
    safe.prepend('_');
  }
  if (safe.size() > MaxPlainNameLength) {
    const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(16);
    // Keep the end: it holds the object's suffix, the part that tells objects apart.
    safe = hash + '_' + safe.right(MaxPlainNameLength - hash.size() - 1);
  }
  return safe;
}

TRuntimeObjectFile::~TRuntimeObjectFile()
{
  Close();
}

bool TRuntimeObjectFile::Open(const QByteArray& FileName, const std::function<void()>& WhenFirst, QString* Error)
{
  Close();
  const QString folder = RuntimeFolder(Error);
  if (folder.isEmpty()) {
    return false;
  }
  FPath = folder.toLocal8Bit() + '/' + FileName;
  // Retried only when a last handle removed the file under our feet.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(FPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (Error != nullptr) {
        *Error = SystemError("open of a runtime object");
      }
      return false;
    }
    // An exclusive lock succeeds only when no other handle is open.
    const bool first = LockPresence(fd, F_WRLCK, false);
    if (first && StillLinked(fd, FPath)) {
      if (WhenFirst) {
        WhenFirst();
      }
      LockPresence(fd, F_RDLCK, false);  // converts the lock atomically
      FFd = fd;
      FExisted = false;
      return true;
    }
    if (!first && LockPresence(fd, F_RDLCK, true) && StillLinked(fd, FPath)) {
      FFd = fd;
      FExisted = true;
      return true;
    }
    close(fd);
  }
  if (Error != nullptr) {
    *Error = QStringLiteral("The runtime object %1 could not be opened").arg(QString::fromLocal8Bit(FPath));
  }
  return false;
}

void TRuntimeObjectFile::Close(const std::function<void()>& WhenLast)
{
  if (FFd < 0) {
    return;
  }
  // The turn is held until close() below drops it with the presence lock.
  LockByte(FFd, CloseTurnByte, F_WRLCK, true);
  if (LockPresence(FFd, F_WRLCK, false)) {
    if (WhenLast) {
      WhenLast();
    }
    unlink(FPath.constData());
  }
  close(FFd);
  FFd = -1;
}
