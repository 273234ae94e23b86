// Start-up of the real Zelqo3, from its exec until its main window answers
// input, over a data folder whose log holds 1,000,000 QSOs of real variety
// (85,000 real calls in four forms, their entities, ten bands, five modes),
// in both starts an operator meets: the ordinary restart, which finds the
// statistics the last session stored at its exit, and the first start (or
// one after a crash), which recalculates them. The program runs as its own
// process (offscreen, with the program driver of the app tests), so its
// exec, plug-ins, fonts and shipped data all count. For each start: the
// time (manual) until the window answers and keeps answering, the later of
// its first answer and its longest stall until the start-up is over (the
// program's CPU use has settled), and the program's resident memory then
// and its peak since its exec (VmRSS, VmHWM of the Zelqo3 process).
// Targets (BenchGoals): it answers within 0.5 s and stays below 150 MB.

#include "Utils/RunUtils.h"
#include "bench/BenchLog.h"
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/app/ZelqoProgram.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace BenchLog;

const QString LogBase = QStringLiteral("Station");
const QString LogName = TZelqoProgram::LogName;
constexpr int KPingMs = 10;
// The start-up is over when the program used less than a tenth of a core
// over this long.
constexpr qint64 KSettleMs = 1000;
constexpr double KSettledCpuShare = 0.1;
constexpr qint64 KLongestStartMs = 300000;

const QString CountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");
const QString CallsFile = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

// A figure of /proc/<Pid>/status in MB ("VmRSS:", "VmHWM:").
double StatusMB(pid_t Pid, const std::string& Field)
{
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(Field, 0) == 0) {
      return std::stod(line.substr(Field.size())) / 1024.0;
    }
  }
  return 0;
}

// The CPU time process Pid used so far (user and system), in milliseconds.
double CpuMs(pid_t Pid)
{
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold spaces: state is
  // the third field, utime and stime the 14th and 15th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) {
      ticks += std::stod(field);
    }
  }
  return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The program the starts run; its data folder holds the bench log. It goes
// before the application and the environment do.
std::unique_ptr<TZelqoProgram>& ProgramSlot()
{
  static std::unique_ptr<TZelqoProgram> program;
  return program;
}

TZelqoProgram& Program()
{
  if (!ProgramSlot()) {
    ProgramSlot() = std::make_unique<TZelqoProgram>();
  }
  return *ProgramSlot();
}

QString DatabaseFile()
{
  return Program().DataFolder() + QStringLiteral("/Log/") + TZelqoProgram::LogBase;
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

// The log database of the program's data folder: the log Main of KQSOs
// varied QSOs, without the rows of stored statistics. False without the
// real files.
bool WriteStartupLog()
{
  const std::vector<TLogCall> calls = LogCalls();
  if (calls.empty()) {
    return false;
  }
  InitFieldTags(DataFolder().path());
  SetBandModeFolders(ProgramFolder() + u'/', DataFolder().path());
  {
    TLogDataModule module(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(module, LogBase, [&calls](TLogRecord& Values, int I) { FillVariedQSO(calls, Values, I); });
    module.LogConnection.Execute(QStringLiteral("ALTER TABLE ") + LogBase + QStringLiteral(" RENAME TO ") + LogName);
  }
  // In place of the program's empty log.
  const QString written = DataFolder().path() + QStringLiteral("/Log/") + LogBase + QStringLiteral(".qzd2");
  QFile::remove(DatabaseFile());
  return QFile::rename(written, DatabaseFile());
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

// The figures of one start.
struct TStartFigures {
  double FirstAnswerMs = 0;
  double LongestStallMs = 0;
  double SettledMs = 0;
  double ResidentMB = 0;
  double PeakResidentMB = 0;

  double AnswerMs() const { return std::max(FirstAnswerMs, LongestStallMs); }
};

// Watches the running program from its first answer until its start-up is
// over: round trips to the window while the rest of the start-up (the
// statistics) goes on, the longest telling whether it keeps answering; then
// its memory. Clock runs from the exec. The error, when it stops answering.
std::string WatchStartUp(TZelqoProgram& Program, const QElapsedTimer& Clock, TStartFigures& Figures)
{
  const pid_t pid = pid_t(FindProcessByExeName(Program.ProgramFolder() + QStringLiteral("/Zelqo3"), true));
  if (pid == 0) {
    return "the running Zelqo3 was not found";
  }
  QElapsedTimer window;
  window.start();
  double windowCpuMs = CpuMs(pid);
  while (Clock.elapsed() < KLongestStartMs) {
    QElapsedTimer trip;
    trip.start();
    if (const testing::AssertionResult answered = Program.Command(QStringLiteral("exists TMainForm")); !answered) {
      return answered.message();
    }
    Figures.LongestStallMs = std::max(Figures.LongestStallMs, double(trip.nsecsElapsed()) / 1e6);
    if (window.elapsed() >= KSettleMs) {
      const double cpuMs = CpuMs(pid);
      if (cpuMs - windowCpuMs < KSettledCpuShare * double(window.elapsed())) {
        break;
      }
      windowCpuMs = cpuMs;
      window.restart();
    }
    QThread::msleep(KPingMs);
  }
  // It settled when the quiet window began.
  Figures.SettledMs = double(Clock.elapsed() - window.elapsed());
  Figures.ResidentMB = StatusMB(pid, "VmRSS:");
  Figures.PeakResidentMB = StatusMB(pid, "VmHWM:");
  return {};
}

// Starts Zelqo3 over the data folder, waits until its start-up is over and
// closes it as its close button does (which stores the statistics). The
// error, when the program did not start, answer or end cleanly, in Error.
TStartFigures StartAndClose(std::string& Error)
{
  TZelqoProgram& program = Program();
  TStartFigures figures;
  QElapsedTimer clock;
  clock.start();
  // Returns once the main window is up and the program's event loop has
  // answered the driver.
  if (const testing::AssertionResult started = program.Start(); !started) {
    Error = started.message();
    return figures;
  }
  figures.FirstAnswerMs = double(clock.nsecsElapsed()) / 1e6;
  Error = WatchStartUp(program, clock, figures);
  if (const testing::AssertionResult stopped = program.Stop(); !stopped && Error.empty()) {
    Error = stopped.message();
  }
  return figures;
}

// Arg 1: the ordinary restart, with the statistics the last session stored;
// Arg 0: the first start, without them.
void BM_StartupWithMillionQSOLog(benchmark::State& State)
{
  static const bool written = WriteStartupLog();
  if (!written) {
    State.SkipWithError("install hamradio-files (make deps)");
    return;
  }
  const bool restart = State.range(0) != 0;
  TStartFigures figures;
  std::string error;
  for (auto _ : State) {
    State.PauseTiming();
    if (!restart) {
      DeleteStoredStatistics();
    } else if (StoredStatisticRows() < 2) {
      StartAndClose(error);  // the session before, which stores them
    }
    State.ResumeTiming();
    if (error.empty()) {
      figures = StartAndClose(error);
    }
    State.SetIterationTime(figures.AnswerMs() / 1e3);
  }
  if (!error.empty()) {
    State.SkipWithError(error.c_str());
    return;
  }
  if (restart && StoredStatisticRows() < 2) {
    State.SkipWithError("the program stored no statistics at its exit");
    return;
  }
  State.counters["first_answer_ms"] = figures.FirstAnswerMs;
  State.counters["longest_stall_ms"] = figures.LongestStallMs;
  State.counters["settled_ms"] = figures.SettledMs;
  State.counters["resident_MB"] = figures.ResidentMB;
  State.counters["peak_resident_MB"] = figures.PeakResidentMB;
  State.SetLabel(restart ? "Zelqo3, 1,000,000 QSOs, statistics stored"
                         : "Zelqo3, 1,000,000 QSOs, statistics recalculated");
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
  // A private home, runtime folder (the driver's socket) and program folder,
  // as the app tests have: nothing of a user's own settings reaches the run.
  TTestEnvironment environment;
  return BenchLog::RunBenchmarks(argc, argv, [] { ProgramSlot().reset(); });
}
