#pragma once
// Keeping the computer awake while the log runs: the session's login manager
// is asked to hold off sleep and idle blanking through systemd-inhibit, run as
// our own child for as long as the request stands. Where there is no
// systemd-inhibit (or no login manager) the request has no effect and the
// program goes on. Main thread.

// Prevent true: the request stands from now on (once, however often asked);
// false: it is withdrawn.
void SetSleepModePrevented(bool Prevent);
// True while the inhibiting child runs.
bool SleepModePrevented();
