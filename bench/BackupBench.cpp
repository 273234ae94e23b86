// ArchiveCreate's backup of a data folder whose log holds 1,000,000 QSOs:
// the whole archive written (the log copied through SQLite's online backup
// and compressed) and put in place, with the previous one kept as ".old".
// The log is built once per run with the bulk insert of an import.

#include "Utils/IniFile.h"
#include "backup/BackupCreate.h"
#include "bench/BenchLog.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BenchLog;

// The data folder: the log, the user database and the main settings.
QString BenchDataFolder()
{
  static const QString folder = [] {
    const QString data = DataFolder().path() + QLatin1Char('/');
    QDir().mkpath(data + QStringLiteral("DATA"));
    QDir().mkpath(data + QStringLiteral("INI"));
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    {
      TLogDataModule module(DataFolder().path(), nullptr, nullptr);
      FillBenchLog(module, QStringLiteral("Backup"));
    }
    TSqlConnection users;
    users.Open(data + QStringLiteral("DATA/UserDataBase.mdb"), somCreate);
    users.Execute(QStringLiteral("CREATE TABLE Users (Call TEXT)"));
    TQZIniFile ini(data + QStringLiteral("INI/zelqo.ini"));
    ini.WriteString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QStringLiteral("Backup.qzd2"));
    return data;
  }();
  return folder;
}

void BM_ArchiveCreateOfAMillionQSOs(benchmark::State& State)
{
  TargetAtMostMs(State, BenchGoals::ArchiveMillionMs);
  const QString data = BenchDataFolder();
  QTemporaryDir backups;
  for (auto _ : State) {
    if (CreateBackup(backups.path(), data, true).ExitCode() != 0) {
      State.SkipWithError("the backup failed");
      return;
    }
  }
  State.counters["archive_MB"] =
      double(QFileInfo(backups.filePath(QStringLiteral("Zelqo_Backup.zip"))).size()) / (1024.0 * 1024.0);
  State.SetLabel("1,000,000-QSO log: copied, compressed, archive in place");
}
BENCHMARK(BM_ArchiveCreateOfAMillionQSOs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
