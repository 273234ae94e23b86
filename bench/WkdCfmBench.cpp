// Speed of the worked/confirmed frame over a log of 1,000,000 QSOs: the
// DXCC frame of one entity (its band/mode crosstab and cell texts, as the
// frame's thread computes them), on a log with the Country index every log
// table has; and the locator map's world view, its worked and confirmed
// fields computed and the map drawn by the window. The log holds the columns
// the queries read.

#include "bench/BenchTargets.h"
#include "contest/WkdCfmQuery.h"
#include "contest/gui/WWLocMapForm.h"
#include "contest/gui/WkdCfmFrame.h"
#include "Utils/ProgramSettings.h"
#include "platform/SqliteDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int KQSOs = 1000000;
constexpr int KCountries = 340;
const QStringList Bands = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
const QStringList Modes = {"CW", "SSB", "FT8", "RTTY", "FT4", "PSK31"};

QTemporaryDir& Folder()
{
  static QTemporaryDir folder;
  return folder;
}

QString LogFile()
{
  return Folder().path() + QStringLiteral("/Bench.qzd2");
}

// The log, made once.
void MakeLog()
{
  static bool made = false;
  if (made) {
    return;
  }
  made = true;
  TSqlConnection log;
  log.Open(LogFile(), somCreate);
  QStringList columns = {"Call TEXT", "DateQSO REAL", "BandADIF TEXT", "Mode TEXT", "Country TEXT", "WWLoc TEXT"};
  for (const char* column : QSLSentColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  for (const char* column : QSLReceivedColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  log.Execute(QStringLiteral("CREATE TABLE Bench (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
  TSqlTransaction transaction(log);
  TSqlStatement insert = log.Prepare(
      QStringLiteral("INSERT INTO Bench (Call, DateQSO, BandADIF, Mode, Country, WWLoc, QSLS, QSLR, LoTWR) "
                     "VALUES (?,?,?,?,?,?,?,?,?)"));
  for (int i = 0; i < KQSOs; ++i) {
    insert.Bind(1, QStringLiteral("DL%1ABC").arg(i % 100000));
    insert.Bind(2, 40000.0 + i / 100);
    insert.Bind(3, Bands[i % Bands.size()]);
    insert.Bind(4, Modes[(i / 7) % Modes.size()]);
    insert.Bind(5, QStringLiteral("C%1").arg((qint64(i) * 7919) % KCountries));
    insert.Bind(6, QStringLiteral("%1%2%3%4").arg(QChar('A' + i % 18)).arg(QChar('A' + (i / 18) % 18)).arg(i % 10).arg(
                       (i / 10) % 10));
    insert.Bind(7, i % 2 == 0);
    insert.Bind(8, i % 3 == 0);
    insert.Bind(9, i % 5 == 0);
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
  log.Execute(QStringLiteral("CREATE INDEX Bench_Country_ind ON Bench (Country)"));
}

void BM_DXCCFrameOneEntity(benchmark::State& State)
{
  MakeLog();
  TWkdCfmOptions options;
  options.Logs = {QStringLiteral("Bench")};
  options.Bands = Bands;
  options.GridModes = Modes;
  options.Choice.Sent[0] = options.Choice.Received[0] = true;
  const TWkdCfmAward award = InitAwardData(QStringLiteral("DXCC"));
  TSqlConnection log;
  log.Open(LogFile(), somExisting);
  for (auto _ : State) {
    const TWkdCfmCells cells =
        FillWkdCfmCells(RunCrosstab(log, BuildWkdCfmQuery(award, {QStringLiteral("C5")}, options), Modes), options);
    if (WkdCfmCellsEmpty(cells)) {
      State.SkipWithError("no cells");
    }
  }
  State.SetLabel("one entity of 340, 1,000,000 QSOs");
  TargetAtMostMs(State, 200);
}
BENCHMARK(BM_DXCCFrameOneEntity)->Unit(benchmark::kMillisecond);

void BM_LocatorMapWorldView(benchmark::State& State)
{
  MakeLog();
  WkdCfmSources().LogFile = [] { return LogFile(); };
  WkdCfmSources().LogName = [] { return QStringLiteral("Bench"); };
  SetDataFolder(QStringLiteral(ZELQO_PROGRAM_DIR));  // the shipped Maps/GreenMap.gif
  TWWLocMapForm form;
  form.resize(900, 480);
  for (auto _ : State) {
    form.ShowLocators();
    if (!form.Caption().startsWith(QStringLiteral("WWLocators: (AA-RR) Wkd = 324"))) {
      State.SkipWithError("wrong number of fields");
    }
  }
  WkdCfmSources() = TWkdCfmSources();
  State.SetLabel("fields computed and map drawn, 1,000,000 QSOs");
  TargetAtMostMs(State, 1000);
}
BENCHMARK(BM_LocatorMapWorldView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  // The map's labels need fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  return RunBenchmarks(argc, argv);
}
