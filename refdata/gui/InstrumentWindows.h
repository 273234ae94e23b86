#pragma once
// Registers the station instrument windows that need nothing of the program
// (GPS setup, compass) with the window factory and makes the serial port
// the GPS receiver's line. The windows that ask the program (beacon
// monitor, the two partial-call windows, the internal callbook, RIC
// callbook, locators base and non-standard calls) register with their peers
// through their own Register functions. Zelqo3 calls it once at start-up, on
// the main thread.

void RegisterInstrumentWindows();
