#pragma once
// Registers the clock, propagation and solar picture windows with the window
// factory ("TClockForm", "TPropagationForm", "TSolarIndexMapForm"). Called
// once at start-up. Main thread.

#include <QString>

#include <functional>

class TQZIniFile;

void RegisterTimeAndSolarWindows(const QString& ProgramFolder, std::function<TQZIniFile*()> ViewSettingsOf);
