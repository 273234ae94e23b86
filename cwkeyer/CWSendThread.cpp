#include "cwkeyer/CWSendThread.h"

#include "Utils/CWMapBuffer.h"
#include "cwkeyer/CWLine.h"
#include "cwkeyer/MorseTable.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

constexpr int SpeedStep = 25;
constexpr int PollMs = 1;
// A stop request is seen within this time, however long the element.
constexpr long StopCheckNs = 10'000'000;
// The sleep ends this long before an edge and the rest is spun on the
// clock: a woken real-time thread may wait for a busy core about this long,
// an edge late by it would be heard.
constexpr long RealTimeSpinNs = 2'000'000;
// The time slice asked for at normal priority: the scheduler's shortest,
// so that the woken keying thread preempts whatever runs on its core.
constexpr long NormalSliceNs = 100'000;
// A thread of normal priority relies on that slice to take the core at once
// when its timer fires, and spins only what the wake-up itself is usually
// late by. Spin and wake-up stay inside the slice together: a thread that
// overruns it may lose the core to a busy program at the next scheduler
// tick and get it back a tick later (4 ms at 250 Hz).
constexpr long NormalSpinNs = NormalSliceNs / 2;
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

bool SetRealTime(int Policy, int Priority)
{
  sched_param param{};
  param.sched_priority = Priority;
  return pthread_setschedparam(pthread_self(), Policy, &param) == 0;
}

// The real-time priority the operator's limits grant without privileges
// (RLIMIT_RTPRIO, e.g. for the audio group); 0 when they grant none.
int GrantedRealTimePriority()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) {
    return 0;
  }
  const rlim_t low = rlim_t(sched_get_priority_min(SCHED_RR));
  return int(std::min<rlim_t>(limit.rlim_cur, low + 10));
}

// The kernel's sched_attr (glibc has no wrapper for sched_setattr).
struct TSchedAttr {
  quint32 Size;
  quint32 Policy;
  quint64 Flags;
  qint32 Nice;
  quint32 Priority;
  quint64 Runtime;
  quint64 Deadline;
  quint64 Period;
  quint32 UtilMin;
  quint32 UtilMax;
};

// Asks the fair scheduler for its shortest time slice (kernel 6.12 and
// later; older ones ignore it). Needs no privilege and keeps the thread's
// share of the processor: it only moves its turn forward when it wakes.
void AskShortSlice()
{
  TSchedAttr attr{};
  if (syscall(SYS_sched_getattr, 0, &attr, sizeof(attr), 0) != 0 || attr.Policy != SCHED_OTHER) {
    return;
  }
  attr.Size = sizeof(attr);
  attr.Flags = 0;
  attr.Runtime = NormalSliceNs;
  syscall(SYS_sched_setattr, 0, &attr, 0);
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
  FRealTime = ApplyKeyingPriority(FPriorityCode);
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

bool ApplyKeyingPriority(int Code)
{
  bool realTime = Code != 0 && SetRealTime(SCHED_FIFO, RealTimePriority(Code));
  // Normal priority, or no right to the one asked for: the real-time
  // priority the limits grant, else the normal one with a short slice.
  if (!realTime) {
    const int granted = GrantedRealTimePriority();
    realTime = granted > 0 && SetRealTime(SCHED_RR, granted);
  }
  if (!realTime) {
    AskShortSlice();
  }
  // The kernel may otherwise defer a wake-up by its default 50 us slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  return realTime;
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
  AddNs(wakeUp, -(FRealTime ? RealTimeSpinNs : NormalSpinNs));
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
