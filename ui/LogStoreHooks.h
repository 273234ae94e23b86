#pragma once
// Fills the main form's hooks that the log store's own modules serve (the
// reference and user databases, state and county look-ups). The main block calls it once, before the
// main form is created; tests register recording fakes instead.

#include "logstore/QSOSave.h"

void RegisterLogStoreHooks();

// The program's hooks of the log data module and of the QSO save, filled by
// the main block before the main form is created; the main form starts its
// module's and its save's hooks from them and adds those that need its own
// members.
TLogDataModuleHooks& ProgramLogDataModuleHooks();
TQSOSaveHooks& ProgramQSOSaveHooks();
