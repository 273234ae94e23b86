#pragma once
// `TInsertToSpotThread`, the short-lived thread that appends one local spot
// (the station's own spot, or one from a broadcast listener) to the spot
// file, where the intake takes it like any spot of the spot server. The
// caller never waits: when the spot-file mutex is busy the thread tries again
// each second, up to 10 s, and drops the spot only then. Owned by the spot
// machine, which frees it once it has finished.

#include "Utils/ThreadHelper.h"
#include "spots/Spot.h"

#include <QString>

class TNamedMutex;

// The services of a call (LoTW, eQSL, Hamlog users).

// The record of a local spot: texts, times (UTC now), band and mode from the
// band plan (Mode empty: the plan's mode of Freq), country of the call today,
// service flags; status 0 until the intake evaluates it.
TSpot MakeLocalSpot(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                    const QString& Spotter, quint64 Freq);

class TInsertToSpotThread : public TThread {
public:
  static constexpr int MutexWaitMs = 1000;
  static constexpr int MaxAttempts = 10;

  // Starts at once; nothing is written for an empty call.
  TInsertToSpotThread(TNamedMutex& SpotFileMutex, const QString& SpotFile, const TSpot& Spot);
  ~TInsertToSpotThread() override;

  // True once the spot is in the file.
  bool Written() const { return FWritten.load(); }

protected:
  void Execute() override;

private:
  TNamedMutex& FMutex;
  const QString FSpotFile;
  const TSpot FSpot;
  std::atomic<bool> FWritten{false};
};
