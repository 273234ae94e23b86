#include "Utils/NeighbourServices.h"

#include <atomic>

namespace {

TRefDataServices RefData;
TLogStoreServices LogStore;
TMainFormServices MainForm;
const TRadioServices* Radio = nullptr;
TSpotServices Spots;
std::atomic<const TContestQuestions*> Contest{nullptr};
TDigitalServices Digital;

}  // namespace

TRefDataServices& RefDataServices()
{
  return RefData;
}

TLogStoreServices& LogStoreServices()
{
  return LogStore;
}

TMainFormServices& MainFormServices()
{
  return MainForm;
}

void SetRadioServices(const TRadioServices* Services)
{
  Radio = Services;
}

const TRadioServices* RadioServices()
{
  return Radio;
}

TSpotServices& SpotServices()
{
  return Spots;
}

void SetContestQuestions(const TContestQuestions* Questions)
{
  Contest = Questions;
}

bool IsContestRunning()
{
  const TContestQuestions* questions = Contest.load();
  return questions != nullptr && questions->ContestRunning();
}

std::vector<QStringList*> StatisticFrameLogLists()
{
  const TContestQuestions* questions = Contest.load();
  return questions != nullptr ? questions->StatisticFrameLogs() : std::vector<QStringList*>();
}

QStringList* AwardLogList()
{
  const TContestQuestions* questions = Contest.load();
  return questions != nullptr ? questions->AwardLogs() : nullptr;
}

TDigitalServices& DigitalServices()
{
  return Digital;
}

void ClearNeighbourServices()
{
  RefData = {};
  LogStore = {};
  MainForm = {};
  Radio = nullptr;
  Spots = {};
  Contest = nullptr;
  Digital = {};
}
