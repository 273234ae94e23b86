#pragma once
// The million-QSO log the window benchmarks run on, and their common main:
// a data folder that lives as long as the program, the program folder of the
// build (band plan and flags), the QSOs (built with the bulk insert of an
// import) and the offscreen platform unless another one is set. Main thread
// only; never used by the program itself.

#include "bench/BenchTargets.h"
#include "logstore/LogDataModule.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace BenchLog {

constexpr int KQSOs = 1000000;

// The bin folder of the build, next to bench/.
inline QString ProgramFolder()
{
  return QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../bin"));
}

inline QTemporaryDir& DataFolder()
{
  static QTemporaryDir folder;
  return folder;
}

// The calls and countries of a bulk load's rows. Benchmarks make them before
// any clock runs: the rows of a bulk load exist before it (an import's reader
// makes them), so the insert is measured without the formatting of test data.
struct TBulkTexts {
  QStringList Calls;
  QStringList Countries;
};

// 100,000 calls and 340 countries, named by CountryPattern ("%1" the number).
inline TBulkTexts MakeBulkTexts(const QString& CountryPattern)
{
  TBulkTexts made;
  for (int i = 0; i < 100000; ++i) {
    made.Calls.append(QStringLiteral("DL%1ABC").arg(i));
  }
  for (int i = 0; i < 340; ++i) {
    made.Countries.append(CountryPattern.arg(i));
  }
  return made;
}

// QSO number I: calls repeat every 100,000 QSOs, 100 QSOs a day.
inline void FillQSO(TLogRecord& Values, int I)
{
  static const QString Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  const auto set = [&Values](const char* Field, const QVariant& Value) {
    Values[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  };
  set("Call", QStringLiteral("DL%1ABC").arg(I % 100000));
  set("DateQSO", 40000.0 + I / 100);
  set("TimeQSO", (I % 1440) / 1440.0);
  set("Freq", 14.0 + (I % 50) / 1000.0);
  set("BandADIF", QStringLiteral("20M"));
  set("Mode", Modes[I % 4]);
  set("RSTR", QStringLiteral("599"));
  set("RSTS", QStringLiteral("579"));
  set("Name", QStringLiteral("Hans"));
  set("QTH", QStringLiteral("Berlin"));
  set("Country", QStringLiteral("Germany"));
  set("Continent", QStringLiteral("EU"));
  set("Prefix", QStringLiteral("DL"));
  set("FlagNumer", 1 + I % 500);
  set("QSLR", I % 3 == 0);
  set("QSLS", I % 2 == 0);
  set("PrintQueue", I % 7 == 0 ? QStringLiteral("Q") : QString());
  set("Info", QStringLiteral("tnx qso 73"));
}

// Opens the log database Name.qzd2 in the data folder with a table Name of
// KQSOs QSOs, each filled by Fill (FillQSO unless given), and makes it the
// module's active log, open and sorted.
inline void FillBenchLog(TLogDataModule& Module, const QString& Name,
                         const std::function<void(TLogRecord&, int)>& Fill = FillQSO)
{
  OpenDefaultLog(Module, DataFolder().path() + QStringLiteral("/Log/") + Name + QStringLiteral(".qzd2"), QString());
  Module.CreateTable(Name);
  Module.SetLogName(Name);
  {
    TLogBulkInsert bulk(Module);
    ResetInsertParameters();
    for (int i = 0; i < KQSOs; ++i) {
      Fill(Module.InsertValues, i);
      bulk.Insert();
    }
    bulk.Commit();
  }
  Module.LogDataSetOpenAndSort(false);
}

// Runs the benchmarks of the command line under a QApplication, with the
// target report; AtEnd runs before the application goes (windows to close).
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& AtEnd = {})
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const int result = ::RunBenchmarks(argc, argv);
  if (AtEnd) {
    AtEnd();
  }
  return result;
}

}  // namespace BenchLog
