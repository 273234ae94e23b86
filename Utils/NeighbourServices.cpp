#include "Utils/NeighbourServices.h"

namespace {

TRefDataServices RefData;
TLogStoreServices LogStore;
TMainFormServices MainForm;
const TRadioServices* Radio = nullptr;
TSpotServices Spots;
TContestServices Contest;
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

TContestServices& ContestServices()
{
  return Contest;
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
  Contest = {};
  Digital = {};
}
