#pragma once
// What the log statistic windows (unique calls, band/mode statistic) share:
// the open log they read, the period kept in the window's own section of the
// view settings, and the band and mode choice. Main thread.

#include "contest/AwardCrosstab.h"

#include <functional>

class QWidget;

// The open log's connection and its log names.
struct TLogStatisticSources {
  std::function<TSqlConnection*()> LogConnection;
  std::function<QStringList()> Logs;
};

// The open connection of Sources, or null.
TSqlConnection* OpenLogOf(const TLogStatisticSources& Sources);

// Reads the window's period from its Section of the view settings.
void ReadWindowPeriod(TDatePeriod& Period, const QString& Section);
// "Select time period" on Section of the view settings; true when chosen.
bool SelectWindowPeriod(TDatePeriod& Period, const QString& Section);

// The choice of the logs of Sources: the band plan's bands and Modes kept by
// ChoiceSection (default all), the received QSL kinds of the main settings,
// and Period.
TLogCountsChoice StatisticChoice(const TLogStatisticSources& Sources, const QString& ChoiceSection,
                                 const QStringList& Modes, const TDatePeriod& Period);
// "Select band and mode" on ChoiceSection: the band plan's bands and Modes;
// true on OK.
bool SelectStatisticBandsModes(QWidget* Parent, const QString& ChoiceSection, const QStringList& Modes);
// The log modes of the band plan.
QStringList LogModes();
// The log modes of the DXCC mode Groups, each once.
QStringList LogModesOfGroups(const QStringList& Groups);
