#pragma once
// Every entry of a settings store as section + "/" + its ReadSection line
// ("Key=Value"), in list order: what a test compares to see that a store
// kept all its entries. Used by the settings tests and the settings fuzzer.

#include "Utils/IniFile.h"

#include <QStringList>

inline QStringList IniFileEntries(const TQZIniFile& Ini)
{
  QStringList sections;
  Ini.GetSectionList(sections, Qt::CaseSensitive);
  QStringList entries;
  for (const QString& section : sections) {
    QStringList lines;
    Ini.ReadSection(section, lines);
    for (const QString& line : lines) {
      entries << section + u'/' + line;
    }
  }
  return entries;
}
