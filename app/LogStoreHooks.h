#pragma once
// What the log store's own modules serve: the reference and user databases
// of the main form's start-up and shutdown steps, the state and county
// look-ups. The main block calls RegisterLogStoreHooks once, before the main
// form is created.

void RegisterLogStoreHooks();
// The program's one reference-databases module; false (none made) when it
// did not open.
bool CreateReferenceDataBases();
void FreeReferenceDataBases();
