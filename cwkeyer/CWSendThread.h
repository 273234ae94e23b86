#pragma once
// `TCWSendThread`: one per radio, keys the radio's CW line from the text the
// main program streams into the CW buffer. Every element and gap is waited
// against an absolute schedule on the steady clock, so lengths do not drift
// with the time the keying itself takes. Created by the server on its main
// thread, started there and freed there (freeing stops it and keys off).

#include "Utils/ThreadHelper.h"

#include <QByteArray>

#include <atomic>
#include <ctime>
#include <memory>

class TCWLine;
class TCWMapBuffer;

// The effective speed is kept within these characters per minute, so the
// unit is always defined, however far "<" and ">" move it.
inline constexpr int MinCWSpeed = 10;
inline constexpr int MaxCWSpeed = 1000;

// Element and gap lengths in milliseconds.
struct TCWTiming {
  int Dot = 0;
  int Dash = 0;
  int ElementGap = 0;
  int LetterGap = 0;
};

// The timing of Speed + Offset characters per minute with the three factors
// in dot units: unit 6000 div speed, the others rounded, ties to even.
TCWTiming CWTiming(int Speed, int Offset, double DashLength, double DashDotDelay, double LetterDelay);

// Gives the calling thread the scheduling of a keying thread of priority
// Code (TCWSendThread::SetPriorityCode) and the finest timer slack; true
// when that is a real-time policy.
bool ApplyKeyingPriority(int Code);

class TCWSendThread : public TThread {
public:
  // Line may be null (a radio without a port keys nothing); Buffer may be
  // null (no text arrives). Both must outlive the thread.
  TCWSendThread(std::shared_ptr<TCWLine> Line, TCWMapBuffer* Buffer, int Speed, double DashLength, double DashDotDelay,
                double LetterDelay);
  ~TCWSendThread() override;

  // 0 normal; 1, 2 and any other code run the thread with real-time
  // priority, rising in that order, where the system allows it. Before Start.
  // Without that right, and for 0, the thread takes the real-time priority
  // the operator's limits grant (RLIMIT_RTPRIO), else stays normal with the
  // shortest time slice.
  void SetPriorityCode(int Code) { FPriorityCode = Code; }
  // Taken at the next letter gap (the server's SETSPEED).
  void SetNewCWSpeed(int Speed) { NewCWSpeed = Speed; }
  int CWSpeed() const { return FCWSpeed.load(); }

protected:
  void Execute() override;

private:
  void ComputeTiming();
  bool ReadPending();
  // Empties the buffer once per text read, so the main program writes the next.
  void ReleaseText();
  // Handles the first pending character; false at the end marker.
  bool SendNext();
  void KeyElement(int Length);
  void GapAfterElement();
  void TakeSpeedCode();
  // Waits Ms past the last scheduled point; a stop request cuts it short.
  void Wait(int Ms);
  // Restarts the schedule from now and waits Ms (polling an empty buffer).
  void Idle(int Ms);
  // Sleeps to just before the scheduled point and spins the rest.
  void SleepUntilScheduled();
  void Key(bool On);

  std::shared_ptr<TCWLine> FLine;
  TCWMapBuffer* FBuffer;
  std::atomic<int> FCWSpeed;
  std::atomic<int> NewCWSpeed;
  const double FDashLength;
  const double FDashDotDelay;
  const double FLetterDelay;
  int FPriorityCode = 0;
  // The thread runs with a real-time policy (decides the spin before edges).
  bool FRealTime = false;
  int FSpeedOffset = 0;
  bool FProsign = false;
  QByteArray FPending;
  bool FTextReleased = true;
  TCWTiming FTiming;
  timespec FScheduled{};
  // The last wait was a poll of an empty buffer.
  bool FIdle = false;
};
