#pragma once
// `TContestScoreForm`, "Score": the open contest's score table as a
// monospaced text table with the radio's band and mode highlighted, the
// totals and the score. The contest window asks for a rebuild after each
// logged QSO, a recalculation and band or mode changes; a click on a row
// emits its band and mode, which app/ hands to the contest window to tune
// the radio. Main thread only.

#include <QWidget>

class QTextEdit;
class TQZTable;

// What the score window asks of the program; app/ implements it.
class TContestScorePeer {
public:
  virtual ~TContestScorePeer() = default;
  // The open contest's score table; null while none is open.
  virtual TQZTable* ScoreTable() = 0;
  // The active radio's transmit band, a blank and its mode name; empty
  // without a radio.
  virtual QString ActiveBandMode() = 0;
};

class TContestScoreForm : public QWidget {
  Q_OBJECT
public:
  explicit TContestScoreForm(TContestScorePeer& Peer, QWidget* Parent = nullptr);

  // Rebuilds the text; nothing while no score table exists.
  void UpdateScoreTable();
  // "+ Font" (1) and "- Font" (-1).
  void StepFont(int Step);
  int FontSize() const;

  QTextEdit* ScoreMemo;

signals:
  // A click on the row of Band and Mode.
  void BandModeClicked(const QString& Band, const QString& Mode);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LineClicked(int Line);

  TContestScorePeer& FPeer;
};
