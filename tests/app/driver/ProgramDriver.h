#pragma once
// The driver the app tests load into the real, unmodified Zelqo3 with
// LD_PRELOAD. It knows nothing of Zelqo's own code (that is linked into the
// program and not exported): it reaches the windows through Qt alone. Its
// start-up routine runs inside the program's application constructor; when
// ZELQO_DRIVER_SOCKET names a local socket, the driver connects to it from
// the program's first event loop (a message box's own loop counts, so a box
// at start-up can be seen and answered) and runs the test's commands there,
// on the main thread, one at a time. It never changes the program's state
// but by the input a user gives, and it writes nothing but its answers.
// It takes ZELQO_DRIVER_SOCKET and LD_PRELOAD out of the environment, so the
// programs Zelqo3 starts in turn (ClusterRelay, ...) are not driven.
//
// Protocol: one command per line (UTF-8), one answer line each:
// "ok[ <payload>]" or "error <why>". In a payload a line end is written as
// "\n" and a backslash as "\\"; a table's cells are split by tabs.
// A widget <name> is an objectName or a class name (T... names of the
// program, e.g. TQSOEntryForm), or "<window>/<name>" for a child of a
// window; visible widgets win over hidden ones.
//
//   wait <name> <timeout-ms>    ok <class> once a visible widget is found
//   exists <name>               ok visible|hidden, or error when none
//   focus <name>                activates its window, gives it the focus
//   type <text>                 key clicks of text into the focus widget
//   key <sequence>              one key press, e.g. Ctrl+Return or Tab
//   text <name>                 its text: a label's, a line edit's, a
//                               button's, a combo box's current text, an
//                               item view's header and cells (rows by line
//                               ends), else its window title (the program's
//                               own text control is not readable by Qt)
//   cell <name> <row> <col>     the text of one cell of an item view
//   rows <name>                 the row count of an item view's model
//   click <name>                a left click on a button
//   windows                     the visible top-level widgets, one line
//                               each: class, objectName, title and, for a
//                               message box, its text
//   places                      the visible top-level widgets, one line
//                               each: class, objectName, frame "x,y,w,h"
//                               and its screen's work area "x,y,w,h"
//   actions                     the named items of the main window's menus:
//                               objectName, menu path/caption, enabled,
//                               checkable, checked (0 or 1)
//   boxes                       every message box shown since the start:
//                               "title|text" on one line each
//   button <text>               clicks the button with this text on the
//                               visible message box or dialog
//   menu <objectName>           triggers the action of that name; an
//                               error when it is disabled
//   closewindow <name>          closes the window of that widget
//   close                       closes the main window as its close button
//
// Commands that give input (type, key, click, button, menu, closewindow,
// close) answer before they act, so a modal window they open never holds
// the answer back; the next command then runs in that window's event loop.
