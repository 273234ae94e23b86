#pragma once
// The score window's text: the score table (one row per band and mode with
// QSOs, points and new multipliers per kind) as a monospaced table with a
// header, the totals and the score, and how each line is shown. Reads the
// table under the contest lock; any thread.

#include <QString>

#include <vector>

class TQZTable;

enum TScoreLineKind {
  slkHeader,     // bold on light grey
  slkRow,        // on aqua
  slkActiveRow,  // the radio's band and mode: white on blue
  slkTotal,
  slkScore,  // bold and underlined
  slkNoQSO,  // "0 QSO"
};

struct TScoreLine {
  QString Text;
  TScoreLineKind Kind;
};

// ActiveBandMode: the radio's transmit band, a blank and its mode name.
std::vector<TScoreLine> ScoreTableLines(TQZTable& Table, const QString& ActiveBandMode);

// The score window's font sizes: one step up (Step 1) or down (-1) through
// 8, 9, 10, 11, 12, 14, 16, 18, 20; a size off the list or at its end stays.
int StepScoreFontSize(int Size, int Step);
