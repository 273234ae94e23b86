// Start-up of the program over a data folder whose log holds 1,000,000 QSOs
// of real variety (85,000 real calls in four forms, their entities, ten
// bands, five modes), in both starts an operator meets: the ordinary
// restart, which finds the statistics the last session stored, and the
// first start (or one after a crash), which recalculates them. For each:
// the time (manual) until the main window answers and keeps answering, the
// later of its first answer and its longest stall until the start-up is
// over (statistics ready), the resident memory then and its peak during the
// start. Targets (BenchGoals): it answers within 0.5 s and stays below
// 150 MB.

#include "app/LogStoreHooks.h"
#include "app/StationDataWiring.h"
#include "app/WindowRegistration.h"
#include "bench/BenchLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace BenchLog;

const QString LogBase = QStringLiteral("Station");
constexpr int KTickMs = 10;
constexpr qint64 KSettleMs = 1000;
const QString LogName = QStringLiteral("Main");

const QString CountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");
const QString CallsFile = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

// A figure of /proc/self/status in MB ("VmRSS:", "VmHWM:").
double StatusMB(const std::string& Field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(Field, 0) == 0) {
      return std::stod(line.substr(Field.size())) / 1024.0;
    }
  }
  return 0;
}

// Starts a new peak of the resident memory (VmHWM) from what is resident now.
void ResetPeakResident()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

QString DatabaseFile()
{
  return DataFolder().path() + QStringLiteral("/Log/") + LogBase + QStringLiteral(".qzd2");
}

// A call of the log and the main prefix of its entity.
struct TLogCall {
  QString Call;
  QString MainPref;
};

// The real calls of the list in the forms CALL, CALL/P, CALL/M and DL/CALL,
// with their entities from the real country file; empty without the files.
std::vector<TLogCall> LogCalls()
{
  std::vector<TLogCall> calls;
  QFile file(CallsFile);
  if (!LoadCountryTables(CountryFile, 0) || !file.open(QIODevice::ReadOnly)) {
    return calls;
  }
  const qint32 today = TodayDayNumber();
  TCountryData data;
  for (const QString& form :
       {QStringLiteral("%1"), QStringLiteral("%1/P"), QStringLiteral("%1/M"), QStringLiteral("DL/%1")}) {
    file.seek(0);
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QByteArray call = line.trimmed();
      if (call.isEmpty() || call.startsWith('#')) {
        continue;
      }
      const QString text = form.arg(QString::fromLatin1(call));
      GetCountryDataForCall(text, today, data);
      calls.push_back({text, data.MainPref});
    }
  }
  FreeCountryTables();
  return calls;
}

// QSO number I: a call of Calls in turn, ten bands, five modes, a third of
// them confirmed, 100 QSOs a day.
void FillVariedQSO(const std::vector<TLogCall>& Calls, TLogRecord& Values, int I)
{
  static const QString Bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
  static const double Freqs[] = {1.83, 3.53, 7.03, 10.12, 14.03, 18.08, 21.03, 24.9, 28.03, 50.1};
  static const QString Modes[] = {"CW", "SSB", "FT8", "FT4", "RTTY"};
  const auto set = [&Values](const char* Field, const QVariant& Value) {
    Values[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  };
  const TLogCall& call = Calls[size_t(I) % Calls.size()];
  const int band = (I / 7) % 10;
  set("Call", call.Call);
  set("DateQSO", 40000.0 + I / 100);
  set("TimeQSO", (I % 1440) / 1440.0);
  set("Freq", Freqs[band]);
  set("BandADIF", Bands[band]);
  set("Mode", Modes[(I / 3) % 5]);
  set("RSTR", QStringLiteral("599"));
  set("RSTS", QStringLiteral("579"));
  set("Country", call.MainPref);
  set("QSLR", I % 3 == 0);
  set("QSLS", I % 2 == 0);
  set("Info", QStringLiteral("tnx qso 73"));
}

// The log database of the data folder: the log Main of KQSOs varied QSOs,
// without the rows of stored statistics. False without the real files.
bool WriteStartupLog()
{
  const std::vector<TLogCall> calls = LogCalls();
  if (calls.empty()) {
    return false;
  }
  InitFieldTags(DataFolder().path());
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  FillBenchLog(module, LogBase, [&calls](TLogRecord& Values, int I) { FillVariedQSO(calls, Values, I); });
  module.LogConnection.Execute(QStringLiteral("ALTER TABLE ") + LogBase + QStringLiteral(" RENAME TO ") + LogName);
  return true;
}

int StoredStatisticRows()
{
  TSqlConnection log;
  if (!log.Open(DatabaseFile(), somExisting)) {
    return 0;
  }
  return log
      .QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + LogName +
                  QStringLiteral(" WHERE Call IN ('CountryStatistic', 'DupeQSO')"))
      .toInt();
}

void DeleteStoredStatistics()
{
  TSqlConnection log;
  if (log.Open(DatabaseFile(), somExisting)) {
    log.Execute(QStringLiteral("DELETE FROM ") + LogName +
                QStringLiteral(" WHERE Call IN ('CountryStatistic', 'DupeQSO')"));
  }
}

bool StatisticsPending()
{
  return ProgramStatisticPending(CountryStatisticName) || ProgramStatisticPending(DupeQSOStatisticName);
}

// The figures of one start.
struct TStartFigures {
  double FirstAnswerMs = 0;
  double LongestStallMs = 0;
  double StatisticsMs = 0;
  double ResidentMB = 0;
  double PeakResidentMB = 0;

  double AnswerMs() const { return std::max(FirstAnswerMs, LongestStallMs); }
};

// Starts the program over the data folder, waits until the start-up is over
// and closes it again (which stores the statistics).
TStartFigures StartAndClose()
{
  const QStringList arguments{QStringLiteral("Zelqo3"), QStringLiteral("-D=") + DataFolder().path(), LogName,
                              QStringLiteral("-Base=") + LogBase + QStringLiteral(".qzd2")};
  TStartFigures figures;
  ResetPeakResident();
  QElapsedTimer clock;
  clock.start();
  // Ticks from the first pass of the event loop after the window is made:
  // the longest gap between two tells whether the window stays answering
  // while the rest of the start-up (the statistics) goes on.
  qint64 lastTickNs = -1;
  QTimer ticks;
  ticks.setInterval(KTickMs);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTickNs < 0) {
      figures.FirstAnswerMs = double(now) / 1e6;
    } else {
      figures.LongestStallMs = std::max(figures.LongestStallMs, double(now - lastTickNs) / 1e6);
    }
    lastTickNs = now;
  });
  ticks.start();
  auto form = std::make_unique<TMainForm>(arguments, ProgramFolder());
  // The start-up is over when the statistics are ready and the event loop
  // has passed a few more times.
  QElapsedTimer settle;
  settle.start();
  while (lastTickNs < 0 || StatisticsPending() || settle.elapsed() < KSettleMs) {
    if (StatisticsPending()) {
      settle.restart();
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  ticks.stop();
  figures.StatisticsMs = double(clock.nsecsElapsed()) / 1e6 - double(KSettleMs);
  figures.ResidentMB = StatusMB("VmRSS:");
  figures.PeakResidentMB = StatusMB("VmHWM:");
  form->close();
  form->FormDestroy();
  form.reset();
  return figures;
}

// Arg 1: the ordinary restart, with the statistics the last session stored;
// Arg 0: the first start, without them.
void BM_StartupWithMillionQSOLog(benchmark::State& State)
{
  // The windows register once the application exists: the translation of
  // modal dialogs filters its events.
  static const bool windowsRegistered = [] {
    RegisterProgramWindows();
    return true;
  }();
  (void)windowsRegistered;
  if (!QFile::exists(DatabaseFile())) {
    if (!WriteStartupLog()) {
      State.SkipWithError("install hamradio-files (make deps)");
      return;
    }
    // What writing the log took goes back to the system, so the figure is
    // the program's own.
    malloc_trim(0);
  }
  const bool restart = State.range(0) != 0;
  TStartFigures figures;
  for (auto _ : State) {
    State.PauseTiming();
    if (!restart) {
      DeleteStoredStatistics();
    } else if (StoredStatisticRows() < 2) {
      StartAndClose();  // the session before, which stores them
    }
    State.ResumeTiming();
    figures = StartAndClose();
    State.SetIterationTime(figures.AnswerMs() / 1e3);
  }
  State.counters["first_answer_ms"] = figures.FirstAnswerMs;
  State.counters["longest_stall_ms"] = figures.LongestStallMs;
  State.counters["statistics_ready_ms"] = figures.StatisticsMs;
  State.counters["resident_MB"] = figures.ResidentMB;
  State.counters["peak_resident_MB"] = figures.PeakResidentMB;
  State.SetLabel(restart ? "1,000,000 QSOs, statistics stored" : "1,000,000 QSOs, statistics recalculated");
  TargetAtMostMs(State, BenchGoals::StartupAnswerMs);
  TargetCounterAtMost(State, "resident_MB", BenchGoals::StartupResidentMB);
  TargetCounterAtMost(State, "peak_resident_MB", BenchGoals::StartupResidentMB);
}
BENCHMARK(BM_StartupWithMillionQSOLog)
    ->ArgName("statistics_stored")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
  RegisterStationDataServices();
  RegisterLogStoreHooks();
  RegisterProgramStatistics(ModuleOfMainForm);
  return BenchLog::RunBenchmarks(argc, argv);
}
