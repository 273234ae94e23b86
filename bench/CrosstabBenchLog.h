#pragma once
// The million-QSO log of the crosstab benchmarks (awards, worked/confirmed):
// a folder that lives as long as the program, and one table "Bench" with
// only the columns their queries read (a full log row of every field makes
// the file several gigabytes before a query runs). The QSOs cycle through
// ten bands, six modes and 340 entities. Main thread; benchmarks only.

#include "contest/AwardCrosstab.h"
#include "platform/SqliteDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

namespace CrosstabBenchLog {

constexpr int KQSOs = 1000000;
constexpr int KCountries = 340;
inline const QStringList Bands = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
inline const QStringList Modes = {"CW", "SSB", "FT8", "RTTY", "FT4", "PSK31"};

inline QTemporaryDir& Folder()
{
  static QTemporaryDir folder;
  return folder;
}

inline QString CountryOf(qint64 I)
{
  return QStringLiteral("C%1").arg(I % KCountries);
}

// QSO I's four-character locator: every square of every field in turn.
inline QString LocatorOf(int I)
{
  return QStringLiteral("%1%2%3%4")
      .arg(QChar('A' + I % 18))
      .arg(QChar('A' + (I / 18) % 18))
      .arg(I % 10)
      .arg((I / 10) % 10);
}

// Creates the log database File with the table Bench of KQSOs QSOs, open in
// Log.
inline void MakeLog(TSqlConnection& Log, const QString& File)
{
  Log.Open(File, somCreate);
  QStringList columns = {"Call TEXT",    "DateQSO REAL",  "Freq REAL",      "BandADIF TEXT", "Mode TEXT",
                         "Country TEXT", "Operator TEXT", "Continent TEXT", "WWLoc TEXT",    "PropagationMode TEXT"};
  for (const char* column : QSLSentColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  for (const char* column : QSLReceivedColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  Log.Execute(QStringLiteral("CREATE TABLE Bench (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
  TSqlTransaction transaction(Log);
  TSqlStatement insert = Log.Prepare(
      QStringLiteral("INSERT INTO Bench (Call, DateQSO, BandADIF, Mode, Country, WWLoc, QSLS, QSLR, LoTWR, eQSLS) "
                     "VALUES (?,?,?,?,?,?,?,?,?,?)"));
  for (int i = 0; i < KQSOs; ++i) {
    insert.Bind(1, QStringLiteral("DL%1ABC").arg(i % 100000));
    insert.Bind(2, 40000.0 + i / 100);
    insert.Bind(3, Bands[i % Bands.size()]);
    insert.Bind(4, Modes[(i / 7) % Modes.size()]);
    insert.Bind(5, CountryOf(qint64(i) * 7919));  // int would overflow
    insert.Bind(6, LocatorOf(i));
    insert.Bind(7, i % 2 == 0);
    insert.Bind(8, i % 3 == 0);
    insert.Bind(9, i % 5 == 0);
    insert.Bind(10, i % 11 == 0);
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
}

}  // namespace CrosstabBenchLog
