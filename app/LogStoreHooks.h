#pragma once
// The reference databases of the main form's start-up and shutdown steps.

// The program's one reference-databases module; false (none made) when it
// did not open.
bool CreateReferenceDataBases();
void FreeReferenceDataBases();
