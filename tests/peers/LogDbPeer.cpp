// A second copy of the program for the log store's tests: it owns a log
// database, saves QSOs into it, copies or compacts it, and reports on
// standard output, so that a test can run it beside its own work and kill it
// at any moment. Every loop ends by its count or, for those the test kills,
// after a bounded time, so a peer never outlives a test that crashed.
//   own <file> <log folder>      open the database; then commands on stdin:
//                                "check" (take ownership if free), "close", "quit"
//   backup-loop <file>           write <file>_bkp again and again
//   exit-copy-loop <file> <copy> write the exit copy <copy> again and again
//   compact <file>               compact the database once
//   compact-loop <file> <count>  compact the database count times
//   save-loop <file> <count>     save count QSOs, each in its own commit:
//                                "SAVED <n> <key>" once it is committed
//   hold-write <file>            change every row in a transaction that never
//                                ends ("WRITTEN"), so a kill leaves a hot journal
//   archive-loop <zip> <folder>  write the backup archive of the data folder
//                                again and again

#include "logstore/BackupArchive.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBase.h"
#include "logstore/ShutdownCopies.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace {

void Say(const QString& Line)
{
  std::printf("%s\n", Line.toUtf8().constData());
  std::fflush(stdout);
}

// The loops that run until the test kills them stop here at the latest.
bool TimeLeft()
{
  static const auto End = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  return std::chrono::steady_clock::now() < End;
}

QString OwnerLine(const TLogBase& Base)
{
  return QStringLiteral("OWNER %1").arg(Base.Owner() ? 1 : 0);
}

int Own(const QString& FileName, const QString& LogFolder)
{
  TSqlConnection connection;
  TLogBase base(connection, LogFolder);
  base.Open(FileName);
  Say(QStringLiteral("ACTIVE %1").arg(base.Active() ? 1 : 0));
  Say(OwnerLine(base));
  std::string command;
  while (std::getline(std::cin, command) && command != "quit") {
    if (command == "check") {
      base.CheckForOwner();
      Say(OwnerLine(base));
    } else if (command == "close") {
      base.CloseDataBase();
      Say(QStringLiteral("CLOSED"));
    }
  }
  return 0;
}

// Makes a copy again and again until the test kills the peer: "<Word> <n>"
// after each; a failure ends it with "FAILED <error>".
int RepeatCopy(const QString& Word, const std::function<bool(QString& Error)>& Copy)
{
  for (int n = 1; TimeLeft(); ++n) {
    QString error;
    if (!Copy(error)) {
      Say(QStringLiteral("FAILED ") + error);
      return 1;
    }
    Say(QStringLiteral("%1 %2").arg(Word).arg(n));
  }
  return 0;
}

int BackupLoop(const QString& FileName)
{
  TSqlConnection connection;
  if (!connection.Open(FileName, somExisting)) {
    return 1;
  }
  return RepeatCopy(QStringLiteral("BKP"), [&](QString& Error) {
    return BackupDatabaseToFile(connection, FileName + QStringLiteral("_bkp"), &Error);
  });
}

int ExitCopyLoop(const QString& FileName, const QString& CopyFile)
{
  return RepeatCopy(QStringLiteral("COPY"), [&](QString&) { return WriteExitBackupCopy(FileName, CopyFile, nullptr); });
}

int ArchiveLoop(const QString& ArchiveFileName, const QString& DataFolder)
{
  return RepeatCopy(QStringLiteral("ARCHIVE"),
                    [&](QString&) { return WriteBackupZip(ArchiveFileName, DataFolder, true); });
}

int Compact(const QString& FileName)
{
  Say(QStringLiteral("START"));
  const bool done = CompactJetDatabase(FileName, nullptr, false);
  Say(done ? QStringLiteral("DONE") : QStringLiteral("FAILED"));
  return done ? 0 : 1;
}

int CompactLoop(const QString& FileName, int Count)
{
  int compacted = 0;
  for (int n = 1; n <= Count; ++n) {
    compacted += CompactJetDatabase(FileName, nullptr, false) ? 1 : 0;
  }
  Say(QStringLiteral("DONE %1").arg(compacted));
  return 0;
}

int SaveLoop(const QString& FileName, int Count)
{
  TSqlConnection connection;
  if (!connection.Open(FileName, somExisting)) {
    return 1;
  }
  // Retries a locked file every millisecond instead of backing off, so a
  // save lands in any gap the other copy leaves, as saves made at random
  // moments would.
  sqlite3_busy_handler(
      connection.Handle(),
      [](void*, int Tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Tries < 10000 ? 1 : 0;
      },
      nullptr);
  TSqlStatement insert = connection.Prepare(QStringLiteral("INSERT INTO Log (Call, Freq, Note) VALUES (?, 14.0, ?)"));
  for (int n = 1; n <= Count; ++n) {
    try {
      insert.Bind(1, QStringLiteral("SAVE%1").arg(n));
      insert.Bind(2, QString(200, QLatin1Char('n')));
      insert.Execute();
      insert.Reset();
      Say(QStringLiteral("SAVED %1 %2").arg(n).arg(connection.LastInsertRowId()));
    } catch (const TSqlError& e) {
      insert.Reset();
      Say(QStringLiteral("FAILED %1 %2").arg(n).arg(e.Text()));
    }
  }
  Say(QStringLiteral("DONE"));
  return 0;
}

int HoldWrite(const QString& FileName)
{
  TSqlConnection connection;
  if (!connection.Open(FileName, somExisting)) {
    return 1;
  }
  // A small page cache: the changed pages spill into the file before commit.
  connection.Execute(QStringLiteral("PRAGMA cache_size = 10"));
  TSqlTransaction transaction(connection);
  connection.Execute(QStringLiteral("UPDATE Log SET Note = 'uncommitted'"));
  Say(QStringLiteral("WRITTEN"));
  while (TimeLeft()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if (args.size() >= 4 && mode == QLatin1String("own")) {
    return Own(args[2], args[3]);
  }
  if (args.size() >= 3 && mode == QLatin1String("backup-loop")) {
    return BackupLoop(args[2]);
  }
  if (args.size() >= 4 && mode == QLatin1String("exit-copy-loop")) {
    return ExitCopyLoop(args[2], args[3]);
  }
  if (args.size() >= 4 && mode == QLatin1String("archive-loop")) {
    return ArchiveLoop(args[2], args[3]);
  }
  if (args.size() >= 3 && mode == QLatin1String("compact")) {
    return Compact(args[2]);
  }
  if (args.size() >= 4 && mode == QLatin1String("compact-loop")) {
    return CompactLoop(args[2], args[3].toInt());
  }
  if (args.size() >= 4 && mode == QLatin1String("save-loop")) {
    return SaveLoop(args[2], args[3].toInt());
  }
  if (args.size() >= 3 && mode == QLatin1String("hold-write")) {
    return HoldWrite(args[2]);
  }
  std::fprintf(stderr,
               "usage: own <file> <folder> | backup-loop <file> | exit-copy-loop <file> <copy> | compact <file> | "
               "compact-loop <file> <count> | save-loop <file> <count> | hold-write <file> | "
               "archive-loop <zip> <folder>\n");
  return 2;
}
