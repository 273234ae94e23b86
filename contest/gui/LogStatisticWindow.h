#pragma once
// What the log statistic windows (unique calls, band/mode statistic) share:
// the open log they read, the period kept in the window's own section of the
// view settings, and the band and mode choice. Main thread.

#include "contest/AwardCrosstab.h"

class QWidget;

// The open log the statistic windows read; app/ implements it and hands it
// to each window it makes.
class TLogStatisticPeer {
public:
  virtual ~TLogStatisticPeer() = default;
  // The open log's connection (may be null) and its log names.
  virtual TSqlConnection* LogConnection() = 0;
  virtual QStringList Logs() = 0;
};

// The open connection of Peer, or null.
TSqlConnection* OpenLogOf(TLogStatisticPeer& Peer);

// Reads the window's period from its Section of the view settings.
void ReadWindowPeriod(TDatePeriod& Period, const QString& Section);
// "Select time period" on Section of the view settings; true when chosen.
bool SelectWindowPeriod(TDatePeriod& Period, const QString& Section);

// The choice of the logs of Peer: the band plan's bands and Modes kept by
// ChoiceSection (default all), the received QSL kinds of the main settings,
// and Period.
TLogCountsChoice StatisticChoice(TLogStatisticPeer& Peer, const QString& ChoiceSection, const QStringList& Modes,
                                 const TDatePeriod& Period);
// "Select band and mode" on ChoiceSection: the band plan's bands and Modes;
// true on OK.
bool SelectStatisticBandsModes(QWidget* Parent, const QString& ChoiceSection, const QStringList& Modes);
// The log modes of the band plan.
QStringList LogModes();
// The log modes of the DXCC mode Groups, each once.
QStringList LogModesOfGroups(const QStringList& Groups);
