// The country tables: loading the real public country file, lookups of a
// mix of 100,000 real calls (Debian's MASTER.SCP) with portable forms, and
// the check of a main prefix.

#include "bench/BenchTargets.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"

#include <QFile>
#include <QStringList>

namespace {

const QString cCountryFile = QStringLiteral("/usr/share/hamradio-files/cty.dat");
const QString cCallsFile = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");
constexpr qsizetype cCallCount = 100000;

// 100,000 calls: the list's calls repeated, every tenth in each of the forms
// DL/CALL, CALL/P and CALL/3.
QStringList LookupCalls()
{
  QFile file(cCallsFile);
  QStringList plain;
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QByteArray call = line.trimmed();
      if (!call.isEmpty() && !call.startsWith('#')) {
        plain.append(QString::fromLatin1(call));
      }
    }
  }
  QStringList calls;
  for (qsizetype i = 0; i < cCallCount && !plain.isEmpty(); ++i) {
    const QString& call = plain[i % plain.size()];
    switch (i % 10) {
      case 7:
        calls.append(QStringLiteral("DL/") + call);
        break;
      case 8:
        calls.append(call + QStringLiteral("/P"));
        break;
      case 9:
        calls.append(call + QStringLiteral("/3"));
        break;
      default:
        calls.append(call);
    }
  }
  return calls;
}

void BM_LoadRealCountryFile(benchmark::State& State)
{
  for (auto _ : State) {
    FreeCountryTables();
    QStringList problems;
    if (!LoadCountryTables(cCountryFile, 0, problems)) {
      State.SkipWithError("install hamradio-files (make deps)");
      return;
    }
  }
  TargetAtMostMs(State, 50);
}
BENCHMARK(BM_LoadRealCountryFile)->Unit(benchmark::kMillisecond);

void BM_LookupRealCalls(benchmark::State& State)
{
  FreeCountryTables();
  QStringList problems;
  const QStringList calls = LookupCalls();
  if (!LoadCountryTables(cCountryFile, 0, problems) || calls.isEmpty()) {
    State.SkipWithError("install hamradio-files (make deps)");
    return;
  }
  const qint32 today = TodayDayNumber();
  TCountryData data;
  qsizetype next = 0;
  qsizetype found = 0;
  for (auto _ : State) {
    GetCountryDataForCall(calls[next], today, data);
    found += data.MainPref.isEmpty() ? 0 : 1;
    benchmark::DoNotOptimize(data);
    if (++next == calls.size()) {
      next = 0;
    }
  }
  State.SetItemsProcessed(State.iterations());
  State.counters["found"] = benchmark::Counter(double(found) / double(State.iterations()));
  State.SetLabel("one core");
  TargetAtLeastPerSecond(State, BenchGoals::CountryLookupsPerSecond);
}
BENCHMARK(BM_LookupRealCalls)->UseRealTime();

// The check a statistic makes for every log row: whether a stored main
// prefix names an entity, over every main prefix of the file and one that
// names none.
void BM_KnownMainPrefix(benchmark::State& State)
{
  FreeCountryTables();
  QStringList problems;
  if (!LoadCountryTables(cCountryFile, 0, problems)) {
    State.SkipWithError("install hamradio-files (make deps)");
    return;
  }
  QStringList prefixes;
  FillMainPrefixList(prefixes, false, QString());
  prefixes.append(QStringLiteral("NOPE"));
  qsizetype next = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(IsKnownMainPrefix(prefixes[next]));
    if (++next == prefixes.size()) {
      next = 0;
    }
  }
  State.SetItemsProcessed(State.iterations());
  State.SetLabel("one core");
  TargetAtLeastPerSecond(State, 10e6);
}
BENCHMARK(BM_KnownMainPrefix)->UseRealTime();

}  // namespace

ZELQO_BENCHMARK_MAIN()
