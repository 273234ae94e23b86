#pragma once
// Fills the main form's hooks that the log store's own modules serve (the
// reference and user databases, state and county look-ups). The main block calls it once, before the
// main form is created; tests register recording fakes instead.

void RegisterLogStoreHooks();
