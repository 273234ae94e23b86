// A second copy of the program for the log store's tests: it owns a log
// database, writes its "_bkp" copy over and over, or compacts it, and reports
// on standard output, so that a test can watch it and kill it at any moment.
//   own <file> <log folder>   open the database; then commands on stdin:
//                             "check" (take ownership if free), "close", "quit"
//   backup-loop <file>        write <file>_bkp again and again
//   compact <file>            compact the database once

#include "logstore/JetDatabase.h"
#include "logstore/LogBase.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Say(const QString& Line)
{
  std::printf("%s\n", Line.toUtf8().constData());
  std::fflush(stdout);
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

int BackupLoop(const QString& FileName)
{
  TSqlConnection connection;
  if (!connection.Open(FileName, somExisting)) {
    return 1;
  }
  for (int n = 1;; ++n) {
    QString error;
    if (!BackupDatabaseToFile(connection, FileName + QStringLiteral("_bkp"), &error)) {
      Say(QStringLiteral("FAILED ") + error);
      return 1;
    }
    Say(QStringLiteral("BKP %1").arg(n));
  }
}

int Compact(const QString& FileName)
{
  Say(QStringLiteral("START"));
  const bool done = CompactJetDatabase(FileName, nullptr, false);
  Say(done ? QStringLiteral("DONE") : QStringLiteral("FAILED"));
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 4 && args[1] == QLatin1String("own")) {
    return Own(args[2], args[3]);
  }
  if (args.size() >= 3 && args[1] == QLatin1String("backup-loop")) {
    return BackupLoop(args[2]);
  }
  if (args.size() >= 3 && args[1] == QLatin1String("compact")) {
    return Compact(args[2]);
  }
  std::fprintf(stderr, "usage: own <file> <folder> | backup-loop <file> | compact <file>\n");
  return 2;
}
