#pragma once
// The worked-calls table: for each call of a list (a club roster, stations
// to chase), on which band/mode slots it was worked in a log within a date
// period, with the number of calls per slot. The list goes into a temporary
// table of the caller's connection, so a list of any length is bound, never
// pasted into the statement.

#include "contest/statistic/SelectPeriodUnit.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TSqlConnection;

// The calls of a list text: one per line, trimmed, empty lines dropped,
// sorted, each once.
QStringList ParseCallsList(const QString& Text);

// A slot's field name (band + "_" + mode) and its two-line title ("PHONE"
// shown "PH", "DIGITAL" "DIG").
QString WkdCallsSlotName(const QString& Band, const QString& Mode);
QString WkdCallsSlotTitle(const QString& Band, const QString& Mode);

struct TWkdCallsTable {
  QStringList Calls;
  QStringList Slots;              // band + "_" + mode, bands first
  QVector<QVector<bool>> Worked;  // [call][slot]
  QVector<int> SlotCounts;        // calls worked per slot
  int Total = 0;                  // the sum of SlotCounts
};

// Modes are log modes, or DXCC groups with ModeType mtLogModeFromDXCCMode.
TWkdCallsTable BuildWkdCallsTable(TSqlConnection& Log, const QString& LogTable, const QStringList& Calls,
                                  const QStringList& Bands, const QStringList& Modes, TModeType ModeType,
                                  const TDatePeriod& Period);
