#pragma once
// The spot server's end of the spot files: appends under the spot-file mutex
// (waiting without a time limit), the status lines of the telnet text files,
// the completion of parsed spots with the contest's modes, and the sink that
// files each spot by its source's filter and the station's own call. Called
// from the telnet receive threads and the main thread at once; the station
// call and the contest modes are set by the main thread under their own lock.

#include "spots/ClusterParsing.h"
#include "spots/Spot.h"

#include <QString>
#include <QStringList>

#include <mutex>

class TNamedMutex;
class TSpotFilters;

class TSpotSink {
public:
  // DataFolder ends with "/"; Mutex and Filters outlive the sink.
  TSpotSink(const QString& DataFolder, TNamedMutex& Mutex, TSpotFilters& Filters);

  const QString& DataFolder() const { return FDataFolder; }
  TNamedMutex& SpotFileMutex() const { return FMutex; }

  // Takes the spot-file mutex, appends, releases it. A failure is reported
  // through MSG and gives false.
  bool AppendToSpotFile(const QString& FileName, const QByteArray& Bytes);
  bool AppendTextToSpotFile(const QString& FileName, const QString& Text);
  // Text + LF at the end of Temp/Telnet<n>Str.tmp.
  void WriteTelnetStatus(int Connection, const QString& Text);

  // CompleteParsedSpot with the modes CONTEST_MODES set.
  void CompleteSpotData(TSpot& Spot, bool UseGivenTime) const;
  // The completion the line parsers of the spot server call.
  TCompleteSpot SpotCompletion() const;
  // Files the spot: to Temp/SpotsDataList.qz when its source's filter keeps
  // it, to Temp/MyCallSpotsDataList.qz when its DX call is the station's own
  // (exact case), whatever the filter said. False when an append failed.
  bool WriteSpotToFiles(const TSpot& Spot);

  QString MyCall() const;
  void SetMyCall(const QString& Call);
  QStringList ContestModes() const;
  void SetContestModes(const QStringList& Modes);

private:
  const QString FDataFolder;
  TNamedMutex& FMutex;
  TSpotFilters& FFilters;
  mutable std::mutex FStateLock;
  QString FMyCall;
  QStringList FContestModes;
};
