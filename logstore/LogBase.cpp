#include "logstore/LogBase.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString RecoveryCaption = QStringLiteral("Error oprn log database!");

QString RecoveryQuestion(const QString& File)
{
  const QString nl = QStringLiteral("\r\n");
  return QStringLiteral("Log database file ") + nl + File + nl + QStringLiteral("is corrupt!") + nl +
         QStringLiteral("Found automatic backup of log database.") + nl + QStringLiteral("Try recover database?") + nl +
         QStringLiteral("Damaged database is saved in a file") + nl + File + QStringLiteral("_bad") + nl;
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

bool IsDamage(const TSqlError& Error)
{
  const int code = Error.Code() & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// What the quick check finds wrong with the file; empty when nothing.
QString QuickCheckOf(TSqlConnection& Connection)
{
  try {
    const QString result = Connection.QueryValue(QStringLiteral("PRAGMA quick_check")).toString();
    return result == QLatin1String("ok") ? QString() : result;
  } catch (const TSqlError& e) {
    return e.Text();
  }
}

// What is damaged in the file where the start-up reads and writes first:
// every table's last row and its rows found by call (the old statistics
// rows a log loses when it becomes active). Those are a few pages each; a
// check of every page takes seconds on a large log, so the quick check runs
// only to name the damage met here. Empty when nothing was met.
QString DamageOf(TSqlConnection& Connection)
{
  try {
    for (const QString& table : Connection.TableNames()) {
      const QString name = QuoteSqlName(table);
      Connection.QueryValue(QStringLiteral("SELECT max(rowid) FROM ") + name);
      if (Connection.ColumnNames(table).contains(QStringLiteral("Call"), Qt::CaseInsensitive)) {
        Connection.QueryValue(QStringLiteral("SELECT count(*) FROM ") + name +
                              QStringLiteral(" WHERE Call IN ('DXCC_Statistic', 'DXCCStatisticList', "
                                             "'DupeQSOList', 'CountryStatistic', 'DupeQSO')"));
      }
    }
  } catch (const TSqlError& e) {
    if (IsDamage(e)) {
      const QString found = QuickCheckOf(Connection);
      return found.isEmpty() ? e.Text() : found;
    }
  }
  return QString();
}

bool MayWrite(const QString& Path)
{
  return ::faccessat(AT_FDCWD, QFile::encodeName(Path).constData(), W_OK, AT_EACCESS) == 0;
}

// Why a change of the file could not be written; empty when it can. A
// change needs the file and, for its journal, the folder.
QString WriteRefusal(const QString& Name, const TSqlConnection& Connection)
{
  if (Connection.ReadOnly() || !MayWrite(Name)) {
    return QStringLiteral("the file is write-protected");
  }
  const QString folder = QFileInfo(Name).absolutePath();
  if (!MayWrite(folder)) {
    return QStringLiteral("its folder ") + folder + QStringLiteral(" is write-protected");
  }
  return QString();
}

}  // namespace

TLogBase::TLogBase(TSqlConnection& Connection, const QString& LogFolder, TLogBaseSteps* Steps)
    : FConnection(Connection), FLogFolder(LogFolder), FSteps(Steps)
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
  FOpenError.clear();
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
  if (FSteps != nullptr) {
    FSteps->ResetSpots();
  }
  QString readOnly;
  if (!ReadAndUpgrade(Name, readOnly)) {
    return false;
  }
  if (FSteps != nullptr) {
    FSteps->LeaveDatabase();
  }
  // Read only, nothing may write to the file or beside it, not even the
  // table checks of an older file.
  const bool opened =
      readOnly.isEmpty() ? OpenADOConnection(FConnection, Name) : FConnection.Open(Name, somReadOnly, &FOpenError);
  if (!opened) {
    // Not a damaged file (the upgrade read it): nothing to recover.
    return true;
  }
  FFileName = Name;
  FReadOnlyReason = readOnly;
  if (FSteps != nullptr) {
    FSteps->PrepareTables(FConnection);
  }
  FActive = true;
  return true;
}

// Opens the file on a connection of its own and checks it; the log tables'
// upgrade runs on it unless it cannot be written (ReadOnlyReason says why).
// False, with FOpenError set, when the file is missing, not a database or
// damaged.
bool TLogBase::ReadAndUpgrade(const QString& Name, QString& ReadOnlyReason)
{
  {
    std::unique_ptr<TSqlConnection> connection = CreateADOConnection(Name);
    if (!connection) {
      FOpenError = QFileInfo::exists(Name) ? QStringLiteral("the file is not a log database or is damaged")
                                           : QStringLiteral("the file does not exist");
      return false;
    }
    const QString damage = DamageOf(*connection);
    if (!damage.isEmpty()) {
      FOpenError = QStringLiteral("the file is damaged: ") + damage;
      return false;
    }
    ReadOnlyReason = WriteRefusal(Name, *connection);
  }
  if (!ReadOnlyReason.isEmpty() || FSteps == nullptr || FSteps->UpgradeLogTables(Name)) {
    return true;
  }
  FOpenError = QStringLiteral("its log tables can not be read or brought up to date");
  return false;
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
  if (FActive && !ReadOnly() && FSteps != nullptr) {
    FSteps->UpgradeBandsTable(FConnection);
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
  if (FSteps != nullptr) {
    FSteps->BecameOwner();
  }
}

bool TLogBase::WriteBackupCopy(TFileRenamer* Renamer)
{
  if (FFileName.isEmpty() || !FConnection.IsOpen()) {
    return false;
  }
  const QString backup = FFileName + QStringLiteral("_bkp");
  QString error;
  if (BackupDatabaseToFile(FConnection, backup, &error, Renamer)) {
    return true;
  }
  MSG(QStringLiteral("Automatic backup of log database is not written:\r\n") + FFileName + QStringLiteral("\r\n") +
          error + QStringLiteral("\r\nThe previous backup is kept:\r\n") + backup,
      QStringLiteral("Warning!"), mbOK | mbIconWarning);
  return false;
}
