/*
 * Two separate shutdown steps, each returning whether its work was done: one compacts the log or
 * just closes its connection, the other prepares the target folder and then copies the database
 * file.
 */
#include "logstore/ShutdownCopies.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBase.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QFileInfo>

namespace {

void Report(const TBackupProgress& Progress, const QString& Text)
{
  // Progress may be empty, so callers can pass none.
  if (Progress) {
    Progress(Text);
  }
}

}  // namespace

bool CompactLogAtShutdown(TLogBase& Base, TSqlConnection& Connection)
{
  // A log open for reading only is left exactly as it is.
  if (!Base.CheckForOwner() || Base.ReadOnly()) {
    // This path skips CompactJetDatabase, which otherwise receives the connection, so it is closed
    // here.
    Connection.Close();
    return false;
  }
  return CompactJetDatabase(Base.FileName(), &Connection, false);
}

bool WriteExitBackupCopy(const QString& DataBaseFile, const QString& CopyFile, const TBackupProgress& Progress)
{
  const QString folder = QFileInfo(CopyFile).absolutePath();
  // Only result 2 stops the copy, before any Begin text is reported.
  if (ForceFolder(folder) == 2) {
    MSG(QStringLiteral("Can not create directory:\r\n") + folder, QStringLiteral("Backup log base error!"),
        mbOK | mbIconError);
    return false;
  }
  Report(Progress, QStringLiteral("Begin copy Database to: ") + CopyFile);
  QString error;
  const bool copied = BackupDatabaseFileToFile(DataBaseFile, CopyFile, &error);
  if (!copied) {
    MSG(QStringLiteral("Cannot copy Database to file: ") + CopyFile + QStringLiteral("\r\n") + error,
        QStringLiteral("Error copy Database!"), mbOK | mbIconError);
  }
  // Also reported after a failed copy, so every Begin gets its End; only the return value tells
  // success.
  Report(Progress, QStringLiteral("End copy Database to: ") + CopyFile);
  return copied;
}
