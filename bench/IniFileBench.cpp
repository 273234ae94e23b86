// The settings store on a file of 10,000 keys (100 sections of 100): loading,
// 100,000 look-ups, saving, and filling an empty store in scattered order.

#include "Utils/IniFile.h"
#include "bench/BenchTargets.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The two counts multiply to the 10,000 in the benchmark names, and the stride 7919 used further
// down has to stay prime to that product.
constexpr int SectionCount = 100;
constexpr int KeysPerSection = 100;

QString SectionName(int Index)
{
  return QStringLiteral("Section%1").arg(Index);
}

QString KeyName(int Index)
{
  return QStringLiteral("Key%1").arg(Index);
}

// A saved settings file of 10,000 keys, made once.
const QString& SettingsFile()
{
  // Declared ahead of the file name because the lambda below needs the folder; being static, it
  // stays on disk until the program ends.
  static QTemporaryDir dir;
  static const QString fileName = [] {
    const QString name = dir.filePath(QStringLiteral("zelqo.ini"));
    TQZIniFile ini(name);
    for (int section = 0; section < SectionCount; ++section) {
      for (int key = 0; key < KeysPerSection; ++key) {
        ini.WriteString(SectionName(section), KeyName(key),
                        QStringLiteral("value %1 of section %2").arg(key).arg(section));
      }
    }
    ini.SaveAnyWay();
    return name;
  }();
  return fileName;
}

void BM_Load10000Keys(benchmark::State& State)
{
  // Fetched before the loop, so the one-time writing of the file is not timed.
  const QString fileName = SettingsFile();
  for (auto _ : State) {
    TQZIniFile ini(fileName);
    ini.SaveWhenExit = false;
    benchmark::DoNotOptimize(ini.SectionExists(SectionName(0)));
  }
}
BENCHMARK(BM_Load10000Keys)->Unit(benchmark::kMillisecond);

void BM_Lookup100000Keys(benchmark::State& State)
{
  TQZIniFile ini(SettingsFile());
  ini.SaveWhenExit = false;
  QStringList sections;
  QStringList keys;
  // The names are formatted ahead of the loop to keep that work out of the timing.
  for (int index = 0; index < SectionCount; ++index) {
    sections.append(SectionName(index));
  }
  for (int index = 0; index < KeysPerSection; ++index) {
    keys.append(KeyName(index));
  }
  for (auto _ : State) {
    for (int lookup = 0; lookup < 100000; ++lookup) {
      // Look-up 1 reads Key13 of Section7, look-up 15 reads Key95 of Section5. Both indexes depend
      // on lookup modulo 100, so the same 100 existing pairs come round 1,000 times.
      benchmark::DoNotOptimize(
          ini.ReadString(sections[(lookup * 7) % SectionCount], keys[(lookup * 13) % KeysPerSection], QString()));
    }
  }
}
BENCHMARK(BM_Lookup100000Keys)->Unit(benchmark::kMillisecond);

void BM_Save10000Keys(benchmark::State& State)
{
  TQZIniFile ini(SettingsFile());
  ini.SaveWhenExit = false;
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("saved.ini"));
  for (auto _ : State) {
    benchmark::DoNotOptimize(ini.SaveIniFileAs(target));
  }
}
BENCHMARK(BM_Save10000Keys)->Unit(benchmark::kMillisecond);

void BM_Write10000KeysScattered(benchmark::State& State)
{
  for (auto _ : State) {
    TQZIniFile ini{QString()};
    for (int index = 0; index < SectionCount * KeysPerSection; ++index) {
      // 7919 is prime to 10,000, so every key comes once, in scattered order.
      const int key = (index * 7919) % (SectionCount * KeysPerSection);
      // Index 1 gives 7919, which is Key19 of Section79; index 2 gives 15838 % 10000 = 5838, Key38
      // of Section58. The largest product, 9999 * 7919, still fits an int.
      ini.WriteString(SectionName(key / KeysPerSection), KeyName(key % KeysPerSection), QStringLiteral("v"));
    }
    benchmark::DoNotOptimize(ini.Changed());
  }
}
BENCHMARK(BM_Write10000KeysScattered)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
