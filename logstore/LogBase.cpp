#include "logstore/LogBase.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QFileInfo>

namespace {

const QString RecoveryCaption = QStringLiteral("Error oprn log database!");

QString RecoveryQuestion(const QString& File)
{
  const QString nl = QStringLiteral("\r\n");
  return QStringLiteral("Log database file ") + nl + File + nl + QStringLiteral("is corrupt!") + nl +
         QStringLiteral("Found automatic backup of log database.") + nl + QStringLiteral("Try recover database?") + nl +
         QStringLiteral("Damaged database is saved in a file") + nl + File + QStringLiteral("_bad") + nl +
         QStringLiteral("---------------------------------------") + nl + QStringLiteral("Файл базы лога ") + nl +
         File + nl + QStringLiteral("поврежден!") + nl + QStringLiteral("Найден автоматический бакап базы лога.") + nl +
         QStringLiteral("Попытаться восстановить базу?") + nl + QStringLiteral("Поврежденная база сохранена в файле") +
         nl + File + QStringLiteral("_bad") + nl;
}

// The name of the lock that marks the owner of a database file: one per file,
// however the path was written.
QString LockNameOf(const QString& FileName)
{
  const QFileInfo info(FileName);
  const QString canonical = info.canonicalFilePath();
  return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + QStringLiteral(".QzMutexLockLogBase");
}

// SQLite keeps an unfinished transaction in a journal beside the file; it
// belongs to that file's content and travels with it.
QString JournalOf(const QString& FileName)
{
  return FileName + QStringLiteral("-journal");
}

// Copies a database file with its journal, if one is left.
void CopyWithJournal(const QString& Source, const QString& Dest)
{
  CopyFileTo(Source, Dest);
  if (QFileInfo::exists(JournalOf(Source))) {
    CopyFileTo(JournalOf(Source), JournalOf(Dest));
  } else {
    QFile::remove(JournalOf(Dest));
  }
}

}  // namespace

TLogBase::TLogBase(TSqlConnection& Connection, const QString& LogFolder)
    : FConnection(Connection), FLogFolder(LogFolder)
{
  FActivityTimer.setInterval(ActivityIntervalMs);
  QObject::connect(&FActivityTimer, &QTimer::timeout, &FActivityTimer, [this] { ActivityTimerTick(); });
}

TLogBase::~TLogBase()
{
  CloseDataBase();
}

void TLogBase::Open(const QString& FileName)
{
  FActive = false;
  const QString name = AddFolderIfMissing(FileName, FLogFolder);
  if (name.isEmpty()) {
    return;
  }
  for (;;) {
    if (name == FFileName) {
      FActive = true;
      break;
    }
    if (OpenNewFile(name)) {
      break;
    }
    // The file did not open: it is kept as "_bad", and the backup replaces
    // it when the operator agrees.
    if (!OfferRecovery(name)) {
      return;
    }
  }
  RunBandsUpgrade();
}

bool TLogBase::OpenNewFile(const QString& Name)
{
  CloseDataBase();
  WarnIfOnNetwork(Name);
  QString error;
  FUseBaseMutex = TNamedMutex::Create(LockNameOf(Name), false, &error);
  CheckForOwner();
  if (Hooks.ResetSpots) {
    Hooks.ResetSpots();
  }
  if (!ReadAndUpgrade(Name)) {
    return false;
  }
  if (Hooks.LeaveDatabase) {
    Hooks.LeaveDatabase();
  }
  if (!OpenADOConnection(FConnection, Name)) {
    // Not a damaged file (the upgrade read it): nothing to recover.
    return true;
  }
  FFileName = Name;
  if (Hooks.PrepareTables) {
    Hooks.PrepareTables(FConnection);
  }
  FActive = true;
  return true;
}

// Opens the file on a connection of its own and reads it; the log tables'
// upgrade runs on it. False when the file is missing, not a database or
// damaged where it was read.
bool TLogBase::ReadAndUpgrade(const QString& Name)
{
  {
    std::unique_ptr<TSqlConnection> connection = CreateADOConnection(Name);
    if (!connection) {
      return false;
    }
    try {
      connection->TableNames();
    } catch (const TSqlError&) {
      return false;
    }
  }
  return !Hooks.UpgradeLogTables || Hooks.UpgradeLogTables(Name);
}

bool TLogBase::OfferRecovery(const QString& Name)
{
  const QString backup = Name + QStringLiteral("_bkp");
  CopyWithJournal(Name, Name + QStringLiteral("_bad"));
  if (!QFileInfo::exists(backup)) {
    return false;
  }
  if (MSG(RecoveryQuestion(Name), RecoveryCaption, mbYesNo | mbIconWarning) != idYes) {
    return false;
  }
  // The damaged file's journal would be played back into the backup.
  CopyFileTo(backup, Name);
  QFile::remove(JournalOf(Name));
  return true;
}

void TLogBase::WarnIfOnNetwork(const QString& Name)
{
  const QString fileSystem = NetworkFileSystemOf(Name);
  if (fileSystem.isEmpty() || FWarnedNetworkFiles.contains(Name)) {
    return;
  }
  FWarnedNetworkFiles.insert(Name);
  MSG(QStringLiteral("The log database\r\n") + Name + QStringLiteral("\r\nlies on a network file system (") +
          fileSystem +
          QStringLiteral(").\r\nA database file that several computers write over the network can be damaged, and "
                         "the program cannot tell which computer owns it.\r\nKeep the log database on a local disk, "
                         "or let only one computer use it at a time."),
      QStringLiteral("Warning!"), mbOK | mbIconWarning);
}

void TLogBase::RunBandsUpgrade()
{
  if (FActive && Hooks.UpgradeBandsTable) {
    Hooks.UpgradeBandsTable(FConnection);
  }
}

bool TLogBase::CheckForOwner()
{
  if (!FUseBaseMutex) {
    FOwner = false;
  } else if (!FOwner) {
    FOwner = FUseBaseMutex->Acquire(0) == wrSignaled;
  }
  return FOwner;
}

void TLogBase::CloseDataBase()
{
  FActivityTimer.stop();
  if (FUseBaseMutex) {
    // Released before the handle goes, so that a waiting copy can take it.
    if (FOwner) {
      FUseBaseMutex->Release();
    }
    FUseBaseMutex.reset();
  }
  FOwner = false;
}

QString TLogBase::GetBaseName() const
{
  return QFileInfo(FFileName).completeBaseName();
}

void TLogBase::NoteSavedQSO()
{
  FLastActivity.start();
  FActivityTimer.start();
}

void TLogBase::ActivityTimerTick()
{
  if (!IsAppRunning(AppState)) {
    return;
  }
  if (FOwner) {
    // A copy cannot be taken in the middle of this copy's own bulk change;
    // the next tick tries again.
    const bool quiet = !FLastActivity.isValid() || FLastActivity.elapsed() > ActivityIntervalMs;
    if (quiet && !FConnection.InTransaction()) {
      FActivityTimer.stop();
      FLastActivity.start();
      WriteBackupCopy();
    }
    return;
  }
  if (!CheckForOwner()) {
    FActivityTimer.stop();
    return;
  }
  if (Hooks.BecameOwner) {
    Hooks.BecameOwner();
  }
}

bool TLogBase::WriteBackupCopy()
{
  if (FFileName.isEmpty() || !FConnection.IsOpen()) {
    return false;
  }
  const QString backup = FFileName + QStringLiteral("_bkp");
  QString error;
  if (BackupDatabaseToFile(FConnection, backup, &error)) {
    return true;
  }
  MSG(QStringLiteral("Automatic backup of log database is not written:\r\n") + FFileName + QStringLiteral("\r\n") +
          error + QStringLiteral("\r\nThe previous backup is kept:\r\n") + backup,
      QStringLiteral("Warning!"), mbOK | mbIconWarning);
  return false;
}
