#pragma once
// What a saved QSO sets off above the log store: the spots of its country
// recoloured, the open contest window told. Registered once at start-up on
// the main thread, before the first log opens.

void RegisterQSOSaveHooks();
