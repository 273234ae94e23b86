#pragma once
// The contest's score table: one row per band and mode ("20M CW") with its
// QSOs, points and the number of new multipliers of each kind. Lives as long
// as the contest window; changed on the main thread under the contest lock.

#include "tables/QZTable.h"

#include <QString>

#include <memory>
#include <vector>

class TContestDataModule {
public:
  TContestDataModule();
  TQZTable& StatisticTable() { return *FStatisticTable; }
  // A new table: loaded from FileName when that file exists (it keeps its
  // own columns), else empty with BandMode, QSO, Points and one column per
  // multiplier kind of the open contest.
  void CreateScoreTable(const QString& FileName);
  // Deletes the file of the last CreateScoreTable and starts empty.
  void RemakeScoreTable();
  // Mults: 1 for each kind whose value was new in the QSO, else 0.
  void AddToScoreTable(const QString& Band, const QString& Mode, const std::vector<int>& Mults, int Points);
  // Writes the table when it holds rows; false when writing failed.
  bool SaveScoreTable() const;

private:
  void CreateEmptyTable();

  std::unique_ptr<TQZTable> FStatisticTable;
  QString FFileName;
};
