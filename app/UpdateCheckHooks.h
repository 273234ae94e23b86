#pragma once
// Connects the update check to the main form: the start-up check when the
// settings ask for it, and the Help menu's "Check new version". A verified
// installer handed to the restarter closes the main form. Called once at
// start-up on the main thread.

void RegisterUpdateCheckHooks();
