#pragma once
// Generated QSOs of two logs ("Log1" and "Log2") for the tests that compare
// a crosstab with a brute-force count over the same QSOs: the QSO as those
// tests see it, a generator seeded for repeatable runs, and the insert into
// the log tables.

#include "contest/AwardCrosstab.h"
#include "platform/SqliteDatabase.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

struct TRandomQso {
  int Log = 0;  // 0: Log1, 1: Log2
  QString Call = QStringLiteral("X1X");
  QString Band, Mode, Country, Continent, Operator, Propagation, State, County, Locator;
  int Zone = 0;
  double Date = 45000;
  std::array<bool, 6> Sent{};       // in the order of QSLSentColumns
  std::array<bool, 16> Received{};  // in the order of QSLReceivedColumns
};

inline QString Pick(QRandomGenerator& Random, const QStringList& List)
{
  return List[int(Random.bounded(quint32(List.size())))];
}

// Count QSOs from a generator seeded with Seed: each gets its log, then the
// fields Fill sets, then every sent kind one time in SentOneIn and every
// received kind one time in ReceivedOneIn.
inline std::vector<TRandomQso> GenerateRandomQsos(quint32 Seed, int Count, quint32 SentOneIn, quint32 ReceivedOneIn,
                                                  const std::function<void(QRandomGenerator&, TRandomQso&)>& Fill)
{
  QRandomGenerator random(Seed);
  std::vector<TRandomQso> qsos;
  for (int i = 0; i < Count; ++i) {
    TRandomQso qso;
    qso.Log = int(random.bounded(2));
    Fill(random, qso);
    for (bool& flag : qso.Sent) {
      flag = random.bounded(SentOneIn) == 0;
    }
    for (bool& flag : qso.Received) {
      flag = random.bounded(ReceivedOneIn) == 0;
    }
    qsos.push_back(qso);
  }
  return qsos;
}

// Writes the QSOs into the tables Log1 and Log2 of Log, in one transaction.
inline void InsertRandomQsos(TSqlConnection& Log, const std::vector<TRandomQso>& Qsos)
{
  QStringList columns = {"Call",  "BandADIF", "Mode",  "Country", "Continent", "Operator", "PropagationMode",
                         "State", "County",   "WWLoc", "WAZ",     "DateQSO"};
  for (const char* column : QSLSentColumns) {
    columns << QLatin1String(column);
  }
  for (const char* column : QSLReceivedColumns) {
    columns << QLatin1String(column);
  }
  const QString marks = QStringList(QVector<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
  TSqlTransaction transaction(Log);
  for (const TRandomQso& qso : Qsos) {
    TSqlStatement insert = Log.Prepare(QStringLiteral("INSERT INTO Log%1 (%2) VALUES (%3)")
                                           .arg(qso.Log + 1)
                                           .arg(columns.join(QLatin1Char(',')), marks));
    const QVariantList values = {qso.Call,        qso.Band,  qso.Mode,   qso.Country, qso.Continent, qso.Operator,
                                 qso.Propagation, qso.State, qso.County, qso.Locator, qso.Zone,      qso.Date};
    int index = 1;
    for (const QVariant& value : values) {
      insert.Bind(index++, value);
    }
    for (bool flag : qso.Sent) {
      insert.Bind(index++, flag);
    }
    for (bool flag : qso.Received) {
      insert.Bind(index++, flag);
    }
    insert.Execute();
  }
  transaction.Commit();
}
