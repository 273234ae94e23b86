#include "spots/InsertToSpotThread.h"

#include "platform/DateTime.h"
#include "refdata/CountryLookup.h"
#include "spots/SpotFiles.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDateTime>

TSpot MakeLocalSpot(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                    const QString& Spotter, quint64 Freq)
{
  TSpot spot;
  spot.SetDXCall(Call);
  spot.SetSpotterCall(Spotter);
  spot.SetInfo(Info);
  const double now = DateTimeToSerial(QDateTime::currentDateTimeUtc());
  spot.DateTimeSpot = now;
  spot.DateTimeOfGet = now;
  spot.InsertedInBase = now;
  spot.Freq = Freq;
  const double mhz = double(Freq) / 1e6;
  spot.SetBandADIF(GetBandADIFFromFreq(mhz));
  spot.BandName = GetBandFromBandADIF(spot.GetBandADIF());
  QString mode = Mode;
  if (mode.isEmpty()) {
    quint32 radioMode = 0;
    GetModeDataFromFreq(mode, radioMode, nullptr, mhz);
  }
  spot.SetMode(mode);
  TCountryData country;
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), country);
  spot.SetCountry(country.MainPref);
  spot.SpotSource = Source;
  spot.CountryStatus = 0;
  spot.Skimmer = false;
  return spot;
}

TInsertToSpotThread::TInsertToSpotThread(TNamedMutex& SpotFileMutex, const QString& SpotFile, const TSpot& Spot)
    : FMutex(SpotFileMutex), FSpotFile(SpotFile), FSpot(Spot)
{
  Start();
}

TInsertToSpotThread::~TInsertToSpotThread()
{
  TerminateAndWait();
}

void TInsertToSpotThread::Execute()
{
  if (FSpot.GetDXCall().isEmpty()) {
    return;
  }
  for (int attempt = 0; attempt < MaxAttempts && !Terminated(); ++attempt) {
    const TSpotFileLock lock(FMutex, MutexWaitMs);
    if (lock.Held()) {
      FWritten = AppendToSpotFileLocked(FSpotFile, SpotToRecordBytes(FSpot));
      return;
    }
  }
}
