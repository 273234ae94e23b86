#pragma once
// Registers the clock, propagation and solar picture windows with the window
// factory ("TClockForm", "TPropagationForm", "TSolarIndexMapForm") and wires
// what the time synchronisation and the solar indices show: the time hint
// at the main window's top-left corner and the propagation window's label.
// Called once at start-up. Main thread.

#include <QString>

#include <functional>

class TQZIniFile;

void RegisterTimeAndSolarWindows(const QString& ProgramFolder, std::function<TQZIniFile*()> ViewSettingsOf);
