#pragma once
// Shared helpers of the country tests: fixture folders, day numbers, and a
// fresh load of chosen country files into the process-wide tables.

#include "platform/DateTime.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

inline QString CountryFixture(const QString& Name)
{
  return QStringLiteral(ZELQO_SOURCE_DIR "/tests/refdata/fixtures/country/") + Name;
}

inline qint32 Day(int Year, int Month, int DayOfMonth)
{
  return qint32(DateToSerial(QDate(Year, Month, DayOfMonth)));
}

// Empties the tables, then loads each file with its flags; the problems of
// all loads are returned.
inline QStringList LoadFreshCountryTables(const std::vector<std::pair<QString, quint8>>& Files)
{
  FreeCountryTables();
  QStringList problems;
  for (const auto& [file, flags] : Files) {
    LoadCountryTables(file, flags, problems);
  }
  return problems;
}
