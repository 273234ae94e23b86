#pragma once
// Start-up wiring of the contest plug-in host: the callback table, the
// windows behind callbacks 4 to 11, the plug-in events of the active call,
// the contest modes for the band plan, and the handler list freed at exit.

void RegisterContestPlugins();
