#include "platform/SqliteFiles.h"

#include "platform/SqliteDatabase.h"
#include "platform/StagingFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/statfs.h>

#include <chrono>
#include <functional>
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

// A copy into a file that other connections use: the caller's own lock on
// it, let go at the last moment, and the test that nothing changed meanwhile.
struct TCopyGate {
  std::function<void()> ReleaseLock;
  std::function<bool()> MayWrite;
};

// Runs one step of Backup, retrying up to BusyLimitMs while the files are
// locked (the destination's own busy timeout applies as well).
int StepWithRetry(sqlite3_backup* Backup, int Pages, int BusyLimitMs)
{
  int waitedMs = 0;
  for (;;) {
    const int result = sqlite3_backup_step(Backup, Pages);
    if ((result != SQLITE_BUSY && result != SQLITE_LOCKED) || waitedMs >= BusyLimitMs) {
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    waitedMs += 100;
  }
}

// Copies every page of From into To through the backup API. With a Gate,
// the gate's lock is let go right before To takes its file's exclusive lock,
// and MayWrite is asked once To holds it, before a page is written; false
// from it ends the copy with SQLITE_ABORT. On any failure To keeps its old
// content.
int RunBackup(sqlite3* From, sqlite3* To, int BusyLimitMs, const TCopyGate* Gate = nullptr)
{
  sqlite3_backup* backup = sqlite3_backup_init(To, "main", From, "main");
  if (backup == nullptr) {
    return sqlite3_errcode(To);
  }
  int result = SQLITE_OK;
  if (Gate != nullptr) {
    if (Gate->ReleaseLock) {
      Gate->ReleaseLock();
    }
    // Zero pages: the step only locks the destination.
    result = StepWithRetry(backup, 0, BusyLimitMs);
    if (result == SQLITE_OK && !Gate->MayWrite()) {
      result = SQLITE_ABORT;
    }
  }
  if (result == SQLITE_OK) {
    result = StepWithRetry(backup, -1, BusyLimitMs);
  }
  const int finish = sqlite3_backup_finish(backup);
  return result == SQLITE_DONE ? finish : result;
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

bool BackupDatabaseToFile(TSqlConnection& Source, const QString& DestFile, QString* Error, TFileRenamer* Renamer)
{
  if (Source.InTransaction()) {
    // The backup cannot read past this connection's own open write.
    SetError(Error, QStringLiteral("the database is in a transaction"));
    return false;
  }
  TStagingFolder staging;
  if (!staging.Create(DestFile, QStringLiteral(".tmp"), Error)) {
    return false;
  }
  const QString name = QFileInfo(DestFile).fileName();
  {
    TSqlConnection dest;
    if (!dest.Open(staging.FilePath(name), somCreate, Error)) {
      return false;
    }
    const int result = RunBackup(Source.Handle(), dest.Handle(), SourceBusyLimitMs);
    if (result != SQLITE_OK) {
      SetError(Error, QString::fromUtf8(sqlite3_errstr(result)));
      return false;
    }
  }
  // Checked as it lies on disk, by a connection of its own.
  return CheckDatabaseFile(staging.FilePath(name), Error) && staging.MoveIntoPlace(name, Error, Renamer);
}

bool BackupDatabaseFileToFile(const QString& SourceFile, const QString& DestFile, QString* Error)
{
  TSqlConnection source;
  return source.Open(SourceFile, somExisting, Error) && BackupDatabaseToFile(source, DestFile, Error);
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

quint32 DatabaseDataVersion(TSqlConnection& Connection)
{
  unsigned int version = 0;
  sqlite3_file_control(Connection.Handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

TCopyIntoResult CopyDatabaseInto(const QString& SourceFile, TSqlConnection& Dest, quint32 DataVersion, QString* Error,
                                 const std::function<void()>& ReleaseLock)
{
  TSqlConnection source;
  if (!source.Open(SourceFile, somExisting, Error)) {
    return cirFailed;
  }
  // Locking the file reads its change counter, so a commit of another
  // connection since DataVersion shows in the version here.
  const TCopyGate gate{ReleaseLock, [&] { return DatabaseDataVersion(Dest) == DataVersion; }};
  const int result = RunBackup(source.Handle(), Dest.Handle(), 0, &gate);
  if (result == SQLITE_OK) {
    return cirCopied;
  }
  SetError(Error, QString::fromUtf8(sqlite3_errstr(result)));
  if (result == SQLITE_ABORT) {
    return cirChanged;
  }
  return result == SQLITE_BUSY || result == SQLITE_LOCKED ? cirBusy : cirFailed;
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
