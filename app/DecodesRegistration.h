#pragma once
// The decodes window meets the program: its class registers with the window
// factory, with the main program's grid layout, key handling and spot
// insertion, and the worked/confirmed hint (outlives the windows). Called
// once at start-up, main thread.

class TDXCCHint;

void RegisterDecodesWindow(TDXCCHint& DXCCHint);
