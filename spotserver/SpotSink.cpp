#include "spotserver/SpotSink.h"

#include "platform/CodePage.h"
#include "spots/SpotFiles.h"
#include "spotserver/SpotFilters.h"

TSpotSink::TSpotSink(const QString& DataFolder, TNamedMutex& Mutex, TSpotFilters& Filters)
    : FDataFolder(DataFolder), FMutex(Mutex), FFilters(Filters)
{
}

bool TSpotSink::AppendToSpotFile(const QString& FileName, const QByteArray& Bytes)
{
  const TSpotFileLock lock(FMutex, WaitInfinite);
  return AppendToSpotFileLocked(FileName, Bytes);
}

bool TSpotSink::AppendTextToSpotFile(const QString& FileName, const QString& Text)
{
  return AppendToSpotFile(FileName, EncodeText8(Text));
}

void TSpotSink::WriteTelnetStatus(int Connection, const QString& Text)
{
  AppendTextToSpotFile(TelnetTextFile(FDataFolder, Connection), Text + u'\n');
}

void TSpotSink::CompleteSpotData(TSpot& Spot, bool UseGivenTime) const
{
  CompleteParsedSpot(Spot, UseGivenTime, ContestModes());
}

TCompleteSpot TSpotSink::SpotCompletion() const
{
  return [this](TSpot& Spot, bool UseGivenTime) { CompleteSpotData(Spot, UseGivenTime); };
}

bool TSpotSink::WriteSpotToFiles(const TSpot& Spot)
{
  const QString dxCall = Spot.GetDXCall();
  const bool keep = FFilters.FilterSpotBySource(dxCall, Spot.GetSpotterCall(), Spot.GetBandADIF(), Spot.SpotSource,
                                                Spot.GetCountry(), Spot.GetMode());
  const QString myCall = MyCall();
  const bool own = !myCall.isEmpty() && dxCall == myCall;
  if (!keep && !own) {
    return true;
  }
  const QByteArray record = SpotToRecordBytes(Spot);
  const TSpotFileLock lock(FMutex, WaitInfinite);
  if (keep && !AppendToSpotFileLocked(SpotsDataListFile(FDataFolder), record)) {
    return false;
  }
  return !own || AppendToSpotFileLocked(MyCallSpotsDataListFile(FDataFolder), record);
}

QString TSpotSink::MyCall() const
{
  std::lock_guard lock(FStateLock);
  return FMyCall;
}

void TSpotSink::SetMyCall(const QString& Call)
{
  std::lock_guard lock(FStateLock);
  FMyCall = Call;
}

QStringList TSpotSink::ContestModes() const
{
  std::lock_guard lock(FStateLock);
  return FContestModes;
}

void TSpotSink::SetContestModes(const QStringList& Modes)
{
  std::lock_guard lock(FStateLock);
  FContestModes = Modes;
}
