#pragma once
// `TContestScoreForm`, "Score": the open contest's score table as a
// monospaced text table with the radio's band and mode highlighted, the
// totals and the score. The contest window asks for a rebuild after each
// logged QSO, a recalculation and band or mode changes; a click on a row
// tunes the radio to its band and mode. Main thread only.

#include <QWidget>

#include <functional>

class QTextEdit;
class TQZTable;

struct TContestScoreLinks {
  // The open contest's score table; null while none is open.
  std::function<TQZTable*()> ScoreTable;
  // The active radio's transmit band, a blank and its mode name.
  std::function<QString()> ActiveBandMode;
  // Tunes the radio to a contest band and mode (with the focus back to the
  // contest window); false when they are not the contest's.
  std::function<bool(const QString& Band, const QString& Mode)> TuneTo;
};

class TContestScoreForm : public QWidget {
public:
  explicit TContestScoreForm(TContestScoreLinks Links, QWidget* Parent = nullptr);

  // Rebuilds the text; nothing while no score table exists.
  void UpdateScoreTable();
  // "+ Font" (1) and "- Font" (-1).
  void StepFont(int Step);
  int FontSize() const;

  QTextEdit* ScoreMemo;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LineClicked(int Line);

  TContestScoreLinks FLinks;
};

void RegisterContestScoreForm(const std::function<TContestScoreLinks()>& Links);
