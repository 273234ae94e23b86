#pragma once
// The engine behind a concrete back end of RadioBackEnds.cpp, for the tests
// of that engine with the radio it serves. The program itself reaches a back
// end only through TRadioBackEnd. Main thread.

#include "station/RadioBackEnd.h"

class TTCI;

// The TCI client of a TCI back end that is open; null for any other.
TTCI* TCIEngine(const TRadioBackEnd& BackEnd);
