#include "Utils/NeighbourServices.h"

namespace {

TRefDataServices RefData;
TLogStoreServices LogStore;
TMainFormServices MainForm;
TRadioServices Radio;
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

TRadioServices& RadioServices()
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
  Radio = {};
  Spots = {};
  Contest = {};
  Digital = {};
}
