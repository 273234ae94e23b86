#pragma once
// The contest's answers as a test sets them: whether a contest runs, and
// the statistic frames' and award window's log lists.

#include "Utils/NeighbourServices.h"

class TFakeContestQuestions : public TContestQuestions {
public:
  bool ContestRunning() const override { return FRunning; }
  std::vector<QStringList*> StatisticFrameLogs() const override { return FFrameLogs; }
  QStringList* AwardLogs() const override { return FAwardLogs; }

  bool FRunning = false;
  std::vector<QStringList*> FFrameLogs;
  QStringList* FAwardLogs = nullptr;
};
