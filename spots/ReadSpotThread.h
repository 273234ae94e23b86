#pragma once
// `TReadSpotThread`, the one thread that takes spots in. Once a second it
// reads the spot files under the spot-file mutex, gives each spot its status,
// routes it to the alarm store, the general store or both, announces new
// spots (alarm sound, spot XML, TCI), takes the cluster text and the own-call
// spots, and recolours stored spots on request; when a refresh event is set
// it runs that refresh of the spot windows on the main thread. A spot file
// whose pass fails is moved aside (".bad") and reported once, so a damaged
// file never returns. Owned and freed by the spot machine.

#include "Utils/ThreadHelper.h"
#include "spots/Spot.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>

class TGlobalThreadSaveVariable;
class TSpotMachine;
class TThreadsafeStringList;

// Where one spot goes.
struct TSpotRoute {
  bool Alarmed = false;
  bool ToAlarmStore = false;
  bool ToGeneralStore = false;
};

// The routing rule of a spot whose status is set: alarm store when alarmed
// (and not a dupe hidden from it); general store for local spots always,
// else by the source's TGetSpotType unless a hidden dupe. Sources outside 1-5
// go nowhere.
TSpotRoute RouteSpot(const TSpot& Spot, bool ContestRunning, const TGlobalThreadSaveVariable& Settings);

// Splits the bytes of one telnet text file into lines as the cluster window
// keeps them (CR, LF and BEL end a line; a run of them ends one line only).
// Unfinished holds the raw bytes of a line that a read ended inside; the
// line's entry is decoded again, whole, as its rest arrives. Returns the
// lines stored, in order; the last one is still open when Unfinished is not
// empty afterwards.
QStringList AddTelnetText(const QByteArray& Bytes, TThreadsafeStringList& List, QByteArray& Unfinished);

class TReadSpotThread : public TThread {
public:
  // Starts at once.
  explicit TReadSpotThread(TSpotMachine& Machine);
  ~TReadSpotThread() override;

  // Sets the pause and waits (events running) up to 10 s until the thread
  // is idle.
  void PauseGetSpots();
  void ResumeGetSpots();

  // One intake pass, as the loop runs it after a quiet second.
  void IntakePass();

  static constexpr int PassIntervalMs = 1000;
  static constexpr int MutexWaitMs = 1000;
  static constexpr int PauseWaitMs = 10000;

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  bool ServeEvent();
  void Recolour();
  bool ReadSpotFile(const QString& FileName, bool MyCallSpots);
  void ProcessSpot(TSpot& Spot);
  void AnnounceGeneralSpot(const TSpot& Spot, const TSpotRoute& Route);
  void SetStatus(TSpot& Spot, bool ContestRunning);
  void ProcessMyCallSpot(TSpot& Spot);
  void ReadTelnetText(int Connection);
  void CheckConnectionLine(int Connection, const QString& Piece);
  void CheckForMessages(int Connection, const QString& Line);
  void CheckSolarLine(int Connection, const QString& Line, const QString& Mask, bool KFirst);
  void OnMainThread(const std::function<void()>& Proc);
  void MoveAside(const QString& FileName, const std::exception& Cause);

  TSpotMachine& FMachine;
  std::atomic<bool> FPaused{false};
  std::atomic<bool> FIsPaused{false};
  bool FResetStopScrollSpots = false;
  std::array<QByteArray, 3> FUnfinishedLines{};
  // Wakes the loop's wait when the thread is told to end.
  TEvent FWake;
};
