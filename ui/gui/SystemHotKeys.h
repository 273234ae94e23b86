#pragma once
// The system-wide hot keys: keys that reach the program while another
// program has the focus. With `HotKeys`/`UseHotKeys` the main window holds
// Esc, F1 to F12, Ctrl+F1 to Ctrl+F12, Alt+F1 to Alt+F12, Pause, Print
// Screen, Scroll Lock and the keypad's *, + and -; with
// `HotKeys`/`UseHotKeysQSOEntry` the QSO entry window holds the grave accent
// and Ctrl+grave accent from each show until it is hidden or closed. Nothing
// is held while the program runs under a debugger. A key another program
// holds, and a desktop that offers no global keys (Wayland, no X11 display),
// are told in the messages window. The keys arrive on the main thread.

#include <memory>

class TGlobalHotKeys;

// The keys are grabbed through Keys (tests install their own X server's or
// a fake); without it the program takes the X11 display it runs on.
void SetGlobalHotKeys(std::unique_ptr<TGlobalHotKeys> Keys);

// `TMainForm.RegisterHotKeys`: registers the main window's keys when they
// are enabled, else releases them. `TMainForm.UnRegisterHotKeys` releases
// them.
void RegisterMainGlobalHotKeys();
void UnRegisterMainGlobalHotKeys();

// `TQSOEntryForm.RegisterHotKeys` / `UnRegisterHotKeys`: the same for the
// QSO entry window's two keys, while that window is shown.
void RegisterQSOEntryGlobalHotKeys();
void UnRegisterQSOEntryGlobalHotKeys();

// Follows the QSO entry window's showing.
void RegisterSystemHotKeys();
