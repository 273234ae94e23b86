#pragma once
// Connects the start-up update check to the main form, run when the
// settings ask for it (the Help menu's "Check new version" is the main
// form's own). A verified installer handed to the restarter closes the main
// form. Called once at start-up on the main thread.

void RegisterUpdateCheckHooks();
