#pragma once
// The macro language and the keying lines wired into Zelqo3: the macro
// commands and variables act on the open QSO entry window and the main
// form's macro files, the hot-key dispatcher's text commands run their groups
// through the macro language, an input watch on the application tells the
// modifier keys held (left and right where X11 says) to the macro buttons and
// the program timers, and the radios hand their CW lines to the CW keying
// server. Zelqo3 calls RegisterMacroHooks once before the main form is made.
// Main thread only.

void RegisterMacroHooks();
