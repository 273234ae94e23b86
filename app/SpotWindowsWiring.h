#pragma once
// The spot windows of the main program that open by name: the send-spot
// window with its call field taking Latin keys whatever the keyboard layout
// (the hot keys 80-83 open it through the dispatcher); the DX Summit search,
// the telnet window, the
// own-call spots window and the band review windows (opened from "Band
// review windows..."; the main form reopens and closes them with the view).
// Zelqo3 calls it once at start-up; tests that start the main form call it
// the same way. Main thread only.

void RegisterSpotWindows();
