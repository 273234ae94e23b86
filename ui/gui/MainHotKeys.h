#pragma once
// The hot keys and application-wide messages wired into Zelqo3's windows:
// the hot-key list is filled and its file loaded at the end of the main
// form's start-up (FillHotKeyList); the dispatcher's commands reach the
// windows that exist (window commands through the "Windows" menu, the log
// grid's own commands, the radio back ends); the QSO entry asks the hot keys
// first for each of its keys (MainHotKeyOfKey), the log grid runs commands
// through the dispatcher as their sender; and one application-wide
// event filter gives every other window of the program the hot keys, sends
// plain typing outside edit fields to the QSO entry's call field, keeps the
// main window in place while "Lock windows" is checked, drags the tool
// windows along when the main window is moved with Ctrl held, and passes the
// registered message "CwType_Message" to the DXSoft link. Zelqo3
// calls RegisterMainHotKeyHooks before the main form is made. Main thread.

#include "ui/HotKeyCommands.h"

#include <Qt>
#include <QtGlobal>

#include <functional>

class QKeyEvent;
class QObject;

void RegisterMainHotKeyHooks();

// The end of the main form's start-up: fills the hot-key list with the main
// window's commands and loads its keys from the data folder's file.
void FillHotKeyList(const QString& DataFolder);

// With the program's hot keys on (HotKeys/UseHotKeys), Pause, Print Screen,
// Scroll Lock and the keypad's *, + and - (virtual key codes) run the text
// command kept for them in the main settings; true when the key had one.
bool RunKeyTextCommand(quint16 Key);

// Runs the hot key bound to Key (Qt key code) with Shift, as another window
// than the grid asks for it; true when one consumed the key.
bool MainHotKeyOfKey(int Key, Qt::KeyboardModifiers Shift);

// The main form's key handler: routes one key (Qt key code and modifiers)
// that reached it from Sender; true when the key was used up.
bool FormKeyDown(QObject* Sender, const QKeyEvent& Event);
