/*
 * Holds one non-owning pointer per subsystem, through which other code reaches the registered
 * objects. Getters return the pointer as it is, so their callers must test for null; the helpers
 * that ask a question themselves turn null into false, an empty result or null. A registered
 * object must outlive its registration.
 */
#include "Utils/NeighbourServices.h"

#include <atomic>

namespace {

const TRefDataQuestions* RefData = nullptr;
const TLogStoreServices* LogStore = nullptr;
const TStationDataPeer* StationData = nullptr;
const TRadioServices* Radio = nullptr;
const TSpotServices* Spots = nullptr;
// Atomic, unlike its neighbours, because any thread may ask whether a contest runs while the
// pointer is replaced.
std::atomic<const TContestQuestions*> Contest{nullptr};
const TDigitalServices* Digital = nullptr;

}  // namespace

void SetRefDataQuestions(const TRefDataQuestions* Questions)
{
  RefData = Questions;
}

const TRefDataQuestions* RefDataQuestions()
{
  return RefData;
}

bool CountryOfCall(const QString& Call, TCallCountry& Country)
{
  // Without questions, Country keeps whatever the caller put in it.
  return RefData != nullptr && RefData->CountryForCall(Call, Country);
}

void SetLogStoreServices(const TLogStoreServices* Services)
{
  LogStore = Services;
}

const TLogStoreServices* LogStoreServices()
{
  return LogStore;
}

QString OpenLogTableName()
{
  return LogStore != nullptr ? LogStore->OpenLogName() : QString();
}

void SetStationDataPeer(const TStationDataPeer* Peer)
{
  StationData = Peer;
}

const TStationDataPeer* StationDataPeer()
{
  return StationData;
}

void SetRadioServices(const TRadioServices* Services)
{
  Radio = Services;
}

const TRadioServices* RadioServices()
{
  return Radio;
}

void SetSpotServices(const TSpotServices* Services)
{
  Spots = Services;
}

const TSpotServices* SpotServices()
{
  return Spots;
}

void SetContestQuestions(const TContestQuestions* Questions)
{
  Contest = Questions;
}

bool IsContestRunning()
{
  // One load serves both the test and the call, so a concurrent clear cannot slip a null between
  // them.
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

void SetDigitalServices(const TDigitalServices* Services)
{
  Digital = Services;
}

const TDigitalServices* DigitalServices()
{
  return Digital;
}

void ClearNeighbourServices()
{
  // Only the addresses are forgotten; the objects stay with their owners.
  RefData = nullptr;
  LogStore = nullptr;
  StationData = nullptr;
  Radio = nullptr;
  Spots = nullptr;
  Contest = nullptr;
  Digital = nullptr;
}
