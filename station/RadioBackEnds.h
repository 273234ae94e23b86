#pragma once
// The engine behind a concrete back end of RadioBackEnds.cpp, for the tests
// of that engine with the radio it serves. The program itself reaches a back
// end only through TRadioBackEnd. Main thread.

#include "station/RadioBackEnd.h"

class TFlrig;
class TOmniRig;
class TTCI;

// The engine of an open back end of that kind; null for any other.
TTCI* TCIEngine(const TRadioBackEnd& BackEnd);
TFlrig* FlrigEngine(const TRadioBackEnd& BackEnd);
TOmniRig* OmniRigEngine(const TRadioBackEnd& BackEnd);
