#pragma once
// SIGTERM and SIGINT (log-out, shutdown, Ctrl+C in a terminal) reach the
// program as a call on the main thread, so it can close its windows and save
// everything the way a click on the close button does. Main thread only.

#include <QObject>

#include <functional>

// Installs the handlers once; OnSignal runs on the main thread's event loop.
void InstallTerminationHandler(std::function<void()> OnSignal);
