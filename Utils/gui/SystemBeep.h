#pragma once
// The default system beep with which controls refuse a key or an action.
// Tests replace the sound by a counter. Main thread only.

#include <functional>

// Sounds the default beep, or calls the handler installed for tests.
void SystemBeep();
// Replaces the beep; an empty handler restores the sound.
void SetSystemBeepHandler(std::function<void()> Handler);
