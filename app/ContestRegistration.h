#pragma once
// The contest window meets the program: its window class, the open log and
// QSO save it logs into, the active radio, the macro language's contest
// values, and the status the spot machine colours spots by. Called once at
// start-up, main thread.

#include <QString>

class TContestMainForm;

void RegisterContestWindow();
// The contest window while it is open, else null (main thread).
TContestMainForm* OpenContestForm();
// Where the contest window's function keys send: the CW window, the voice
// window, the digital window's transmit pane.
class TContestMacroSinks;
TContestMacroSinks& ContestMacroSinks();

// The status word of a call while the contest window is open (any thread);
// "Error Band/Mode" while it is closed.
quint32 ContestStatusOfCall(const QString& Call, const QString& Band, const QString& Mode);
// The active radio changed band or mode: the contest window, when open,
// follows (main thread).
void ContestWindowBandChange();
void ContestWindowModeChange();
// The contest window is open with a contest.
bool ContestWindowOpen();
// The macro language's contest variables: the contest window's formatted
// value of Name; empty while the window is closed (main thread).
QString ContestValue(const QString& Name);
// The contest window's "Recalculate results current Contest" (main thread).
void RecalculateOpenContest();
