#pragma once
// The blocking hand-off from a worker thread to the main thread, used by the
// message box and the thread hand-off (TThread::Synchronize). Any thread may
// call it; on the main thread the procedure simply runs. The worker waits on
// a standard mutex and condition, so thread checkers see the hand-off, and the
// wait also ends when Qt drops the call unrun (the application is going away).
// The main thread must never wait for a worker without serving posted calls.

#include <functional>

// True on the application's main thread, and when there is no application.
bool IsMainThread();

// Runs Proc on the main thread, through its event loop, and returns when it
// ran or was dropped.
void RunOnMainThreadAndWait(const std::function<void()>& Proc);
