#include "cwkeyer/CWSendThread.h"

#include "Utils/CWMapBuffer.h"
#include "cwkeyer/CWLine.h"
#include "cwkeyer/MorseTable.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

constexpr int SpeedStep = 25;
constexpr int PollMs = 1;
// A stop request is seen within this time, however long the element.
constexpr long StopCheckNs = 10'000'000;
// The sleep ends this long before an edge and the rest is spun on the
// clock: a woken thread may wait for a busy core about this long, an edge
// late by it would be heard.
constexpr long SpinNs = 2'000'000;
constexpr long NsPerMs = 1'000'000;
constexpr long NsPerSecond = 1'000'000'000;
// "(R": the main program waits for it before it sends STOPCW.
const QByteArray EndAnswer = QByteArrayLiteral("(R");

int RoundToEven(double Value)
{
  return static_cast<int>(std::nearbyint(Value));
}

timespec Now()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

void AddNs(timespec& Time, long Ns)
{
  Time.tv_nsec += Ns;
  while (Time.tv_nsec >= NsPerSecond) {
    Time.tv_nsec -= NsPerSecond;
    ++Time.tv_sec;
  }
  while (Time.tv_nsec < 0) {
    Time.tv_nsec += NsPerSecond;
    --Time.tv_sec;
  }
}

bool Before(const timespec& A, const timespec& B)
{
  return A.tv_sec < B.tv_sec || (A.tv_sec == B.tv_sec && A.tv_nsec < B.tv_nsec);
}

long NsBetween(const timespec& From, const timespec& To)
{
  return (To.tv_sec - From.tv_sec) * NsPerSecond + (To.tv_nsec - From.tv_nsec);
}

// Real-time priorities of the codes 1, 2 and above.
int RealTimePriority(int Code)
{
  const int low = sched_get_priority_min(SCHED_FIFO);
  return low + (Code == 1 ? 10 : Code == 2 ? 20 : 30);
}

}  // namespace

TCWTiming CWTiming(int Speed, int Offset, double DashLength, double DashDotDelay, double LetterDelay)
{
  const int unit = 6000 / std::clamp(Speed + Offset, MinCWSpeed, MaxCWSpeed);
  return {unit, RoundToEven(unit * DashLength), RoundToEven(unit * DashDotDelay), RoundToEven(unit * LetterDelay)};
}

TCWSendThread::TCWSendThread(std::shared_ptr<TCWLine> Line, TCWMapBuffer* Buffer, int Speed, double DashLength,
                             double DashDotDelay, double LetterDelay)
    : FLine(std::move(Line)),
      FBuffer(Buffer),
      FCWSpeed(Speed),
      NewCWSpeed(Speed),
      FDashLength(DashLength),
      FDashDotDelay(DashDotDelay),
      FLetterDelay(LetterDelay)
{
}

TCWSendThread::~TCWSendThread()
{
  TerminateAndWait();
}

void TCWSendThread::Execute()
{
  ApplyPriority();
  // The kernel may otherwise defer a wake-up by its default 50 us slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  ComputeTiming();
  Idle(PollMs);
  while (!Terminated()) {
    if (FPending.isEmpty()) {
      if (!ReadPending()) {
        Idle(PollMs);
        continue;
      }
      // A text that follows a pause is keyed from now: the late end of the
      // poll must not shorten its first elements. A text that follows the
      // last one keeps its schedule.
      if (FIdle) {
        FScheduled = Now();
        FIdle = false;
      }
    }
    if (FPending.size() <= 1) {
      ReleaseText();
    }
    if (!SendNext()) {
      break;
    }
  }
  Key(false);
}

void TCWSendThread::ApplyPriority()
{
  if (FPriorityCode == 0) {
    return;
  }
  // Without the right to real-time scheduling the thread keeps the normal one.
  sched_param param{};
  param.sched_priority = RealTimePriority(FPriorityCode);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

void TCWSendThread::ComputeTiming()
{
  FTiming = CWTiming(FCWSpeed, FSpeedOffset, FDashLength, FDashDotDelay, FLetterDelay);
}

bool TCWSendThread::ReadPending()
{
  // A text used up by controls alone (a speed code) was never taken off;
  // read again, it would be sent again and stop the main program's stream.
  ReleaseText();
  QByteArray text;
  if (FBuffer == nullptr || !FBuffer->Read(text) || text.isEmpty()) {
    return false;
  }
  FTextReleased = false;
  FPending = CWTextToElements(text);
  // Likewise a text that sends nothing.
  if (FPending.isEmpty()) {
    ReleaseText();
  }
  return !FPending.isEmpty();
}

void TCWSendThread::ReleaseText()
{
  if (!FTextReleased && FBuffer != nullptr) {
    FTextReleased = FBuffer->Clear();
  }
}

bool TCWSendThread::SendNext()
{
  const char character = FPending.front();
  FPending.remove(0, 1);
  switch (character) {
    case '-':
      KeyElement(FTiming.Dash);
      break;
    case '.':
      KeyElement(FTiming.Dot);
      break;
    case '_':
      Wait(FTiming.Dot);
      GapAfterElement();
      break;
    case '|':
      FProsign = !FProsign;
      GapAfterElement();
      break;
    case ' ':
      Wait(FTiming.LetterGap);
      break;
    case '<':
    case '>':
      FSpeedOffset = std::clamp(FSpeedOffset + (character == '<' ? SpeedStep : -SpeedStep), -MaxCWSpeed, MaxCWSpeed);
      ComputeTiming();
      break;
    case CWSpeedMarker:
      TakeSpeedCode();
      break;
    case CWEndMarker:
      if (FBuffer != nullptr) {
        FBuffer->Write(EndAnswer);
      }
      return false;
    default:
      break;
  }
  return true;
}

void TCWSendThread::KeyElement(int Length)
{
  Key(true);
  Wait(Length);
  Key(false);
  GapAfterElement();
}

void TCWSendThread::GapAfterElement()
{
  if (!FPending.isEmpty() || FProsign) {
    Wait(FTiming.ElementGap);
    return;
  }
  Wait(FTiming.LetterGap);
  const int speed = NewCWSpeed.load();
  if (speed != FCWSpeed) {
    FCWSpeed = speed;
    ComputeTiming();
  }
}

void TCWSendThread::TakeSpeedCode()
{
  if (FPending.size() < 3) {
    return;
  }
  const int speed = FPending.left(3).toInt();
  FPending.remove(0, 3);
  FCWSpeed = speed;
  NewCWSpeed = speed;
  ComputeTiming();
}

void TCWSendThread::Wait(int Ms)
{
  if (Ms <= 0) {
    return;
  }
  AddNs(FScheduled, Ms * NsPerMs);
  SleepUntilScheduled();
}

void TCWSendThread::Idle(int Ms)
{
  FScheduled = Now();
  FIdle = true;
  Wait(Ms);
}

void TCWSendThread::SleepUntilScheduled()
{
  timespec wakeUp = FScheduled;
  AddNs(wakeUp, -SpinNs);
  while (!Terminated()) {
    timespec step = Now();
    if (!Before(step, wakeUp)) {
      break;
    }
    AddNs(step, StopCheckNs);
    const timespec& until = Before(step, wakeUp) ? step : wakeUp;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
  while (!Terminated() && NsBetween(Now(), FScheduled) > 0) {
  }
}

void TCWSendThread::Key(bool On)
{
  if (FLine) {
    FLine->Key(On);
  }
}
