#include "platform/SqliteFiles.h"

#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void SetError(QString* Error, const QString& Text)
{
  if (Error != nullptr) {
    *Error = Text;
  }
}

// How long a copy waits for a source that another connection keeps locked.
constexpr int SourceBusyLimitMs = 10000;

// Copies every page of From into To through the backup API, retrying up to
// BusyLimitMs while the files are locked (To's own busy timeout applies as
// well). On any failure To keeps its old content.
int RunBackup(sqlite3* From, sqlite3* To, int BusyLimitMs)
{
  sqlite3_backup* backup = sqlite3_backup_init(To, "main", From, "main");
  if (backup == nullptr) {
    return sqlite3_errcode(To);
  }
  int waitedMs = 0;
  int result = SQLITE_OK;
  for (;;) {
    result = sqlite3_backup_step(backup, -1);
    if ((result != SQLITE_BUSY && result != SQLITE_LOCKED) || waitedMs >= BusyLimitMs) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waitedMs += 100;
  }
  const int finish = sqlite3_backup_finish(backup);
  return result == SQLITE_DONE ? finish : result;
}

// Makes the rename of a finished copy durable.
void SyncFolderOf(const QString& FileName)
{
  const int fd = ::open(QFile::encodeName(QFileInfo(FileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A new empty file beside Target for a copy that is not finished yet; removed
// again when the copy fails.
bool MakeTempBeside(QTemporaryFile& Temp, const QString& Target, QString* Error)
{
  Temp.setFileTemplate(Target + QStringLiteral(".XXXXXX.tmp"));
  if (!Temp.open()) {
    SetError(Error, Temp.errorString());
    return false;
  }
  Temp.close();
  return true;
}

bool ReplaceWithTemp(QTemporaryFile& Temp, const QString& Target, QString* Error)
{
  if (::rename(QFile::encodeName(Temp.fileName()).constData(), QFile::encodeName(Target).constData()) != 0) {
    SetError(Error, QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  Temp.setAutoRemove(false);
  SyncFolderOf(Target);
  return true;
}

}  // namespace

bool CheckDatabaseFile(const QString& FileName, QString* Error)
{
  TSqlConnection connection;
  if (!connection.Open(FileName, somExisting, Error)) {
    return false;
  }
  try {
    const QString result = connection.QueryValue(QStringLiteral("PRAGMA quick_check")).toString();
    if (result != QLatin1String("ok")) {
      SetError(Error, result);
      return false;
    }
  } catch (const TSqlError& e) {
    SetError(Error, e.Text());
    return false;
  }
  return true;
}

bool BackupDatabaseToFile(TSqlConnection& Source, const QString& DestFile, QString* Error)
{
  if (Source.InTransaction()) {
    // The backup cannot read past this connection's own open write.
    SetError(Error, QStringLiteral("the database is in a transaction"));
    return false;
  }
  QTemporaryFile temp;
  if (!MakeTempBeside(temp, DestFile, Error)) {
    return false;
  }
  {
    TSqlConnection dest;
    if (!dest.Open(temp.fileName(), somCreate, Error)) {
      return false;
    }
    const int result = RunBackup(Source.Handle(), dest.Handle(), SourceBusyLimitMs);
    if (result != SQLITE_OK) {
      SetError(Error, QString::fromUtf8(sqlite3_errstr(result)));
      return false;
    }
  }
  // Checked as it lies on disk, by a connection of its own.
  return CheckDatabaseFile(temp.fileName(), Error) && ReplaceWithTemp(temp, DestFile, Error);
}

bool VacuumIntoFile(TSqlConnection& Source, const QString& DestFile, QString* Error)
{
  try {
    TSqlStatement statement = Source.Prepare(QStringLiteral("VACUUM INTO ?"));
    statement.Bind(1, DestFile);
    statement.Execute();
  } catch (const TSqlError& e) {
    SetError(Error, e.Text());
    return false;
  }
  return true;
}

bool CopyDatabaseInto(const QString& SourceFile, TSqlConnection& Dest, QString* Error, bool* Busy)
{
  if (Busy != nullptr) {
    *Busy = false;
  }
  TSqlConnection source;
  if (!source.Open(SourceFile, somExisting, Error)) {
    return false;
  }
  const int result = RunBackup(source.Handle(), Dest.Handle(), 0);
  if (result != SQLITE_OK) {
    if (Busy != nullptr) {
      *Busy = result == SQLITE_BUSY || result == SQLITE_LOCKED;
    }
    SetError(Error, QString::fromUtf8(sqlite3_errstr(result)));
    return false;
  }
  return true;
}

QString NetworkFileSystemName(unsigned long FsType)
{
  struct TKnown {
    unsigned long Type;
    const char* Name;
  };
  static const TKnown Known[] = {
      {0x6969, "NFS"},      {0x517B, "SMB"},       {0xFF534D42, "CIFS"},   {0xFE534D42, "SMB2"}, {0x73757245, "Coda"},
      {0x5346414F, "AFS"},  {0x6B414653, "AFS"},   {0x01021997, "9P"},     {0x00C36400, "Ceph"}, {0x564C, "NCP"},
      {0x01161970, "GFS2"}, {0x7461636F, "OCFS2"}, {0x0BD00BD0, "Lustre"},
  };
  for (const TKnown& known : Known) {
    if (known.Type == FsType) {
      return QString::fromLatin1(known.Name);
    }
  }
  return QString();
}

QString NetworkFileSystemOf(const QString& Path)
{
  const QFileInfo info(Path);
  const QString existing = info.exists() ? info.absoluteFilePath() : info.absolutePath();
  struct statfs fs {};
  if (::statfs(QFile::encodeName(existing).constData(), &fs) != 0) {
    return QString();
  }
  return NetworkFileSystemName(static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL);
}
