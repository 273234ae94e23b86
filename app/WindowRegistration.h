#pragma once
// Registers the program's tool windows (QSO entry, log grid, calls queue)
// with the window factory, each reaching the log data module, the QSO save
// and the view settings through the main form of the running program, and
// the log selection that start-up runs when no log opens. Zelqo3 calls it
// once before the main block, so the first view can open them; tests
// register their own windows instead. Main thread only.

void RegisterProgramWindows();
