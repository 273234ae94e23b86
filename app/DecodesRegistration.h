#pragma once
// The decodes window meets the program: its class registers with the window
// factory, the WSJT-X link's decode, status and clear hooks reach its logic,
// and its grid layout and spot insertion use the main program's. Called once
// at start-up, main thread.

void RegisterDecodesWindow();
