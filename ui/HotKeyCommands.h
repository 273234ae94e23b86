#pragma once
// The main window's hot-key dispatcher (`MainHotKey`), the routing of a key
// that reached the main form's key handler (`FormKeyDown`) and the key text
// commands (`DoKeyCommand`). The dispatcher runs a numbered command of the
// hot-key table (ui/HotKeys.h) for keys, menu items and other windows; the
// windows and subsystems that serve the commands register in
// HotKeyCommandHooks(). A command whose window or subsystem is not there
// answers false, so the key goes on to its window. Main thread only.

#include "ui/HotKeys.h"

#include <QString>

#include <functional>
#include <map>

// Who asked for a command: the windows whose own commands 100-299 serve.
enum THotKeySender { hsOther, hsGrid, hsPrevQSO, hsDigital };

// Shift held: only for routing; no binding holds it, so no entry matches.
inline constexpr THotKeyShifts hksShift = 4;

struct THotKeyCommandHooks {
  // Opens or brings up a window through its "Windows" menu item
  // ("GridMenu"); false when that window is not built.
  std::function<bool(const QString& MenuName)> WindowMenuClick;
  // Commands 500-555: switch a radio's CAT back end.
  std::function<bool(int Command)> SwitchRadioCATType;
  // The windows' own commands: the log grid (100-199), the previous-QSO
  // frame (100-199) and the digital window (200-299).
  std::function<bool(int Id)> GridHotKeys;
  std::function<bool(int Id)> PrevQSOHotKeys;
  std::function<bool(int Id)> DigitalHotKeys;
  // The active radio's mode group ("CW", "PHONE", "RTTY", "DIGITAL", ...).
  std::function<QString()> ModeGroup;
  // 1000-1500 by mode group: the CW, voice and digital windows.
  std::function<bool(int Id)> CWHotKeys;
  std::function<bool(int Id)> VoiceHotKeys;
  // Every other command by number, registered by the unit that serves it.
  std::map<int, std::function<bool()>> Commands;

  // ---- Text commands (`DoKeyCommand`)
  // Runs one macro group ("[CALL]") through the macro language.
  std::function<void(const QString& Group)> RunMacro;
  // Switches the active radio's transmitter off.
  std::function<void()> TxOff;
  std::function<void(const QString& Text)> SendCWText;
  std::function<void(const QString& Text)> AddDigitalText;
};

THotKeyCommandHooks& HotKeyCommandHooks();

// The "Windows" menu item of a window command (1-10, 22, 50-57); empty for
// other numbers.
QString HotKeyWindowMenu(int IdHotKey);

// Runs command IdHotKey; true when the key is used up. -1 gives false.
bool MainHotKey(THotKeySender Sender, int IdHotKey);

// Where a key of the main form's key handler goes.
enum TKeyRoute {
  krNone,         // key 0
  krFunctionKey,  // Esc, F1-F12: the window of the operating mode
  krHotKey,       // the dispatcher
  krTyping,       // plain typing: the call field
};
// Id: the hot key's command (GetId), -1 when none.
TKeyRoute KeyRoute(quint16 Key, THotKeyShifts Shift, int Id);

// Runs a key's text command: leading macro groups in brackets run one by
// one ("[RX]" also switches the transmitter off) until a "[TX]" group,
// which stays with the text; the rest goes to the CW window in the "CW"
// mode group and to the digital window's transmit box in "DIGITAL". A group
// without its closing bracket ends the loop and goes on as text.
void DoKeyCommand(const QString& KeyCommand);

// The leading bracket group of Text, nested brackets included; empty when
// Text does not start with one or it is not closed.
QString LeadingMacroGroup(const QString& Text);
