#pragma once
// The main window's hot-key dispatcher (`MainHotKey`), the routing of a key
// that reached the main form's key handler (`FormKeyDown`) and the key text
// commands (`DoKeyCommand`). The dispatcher runs a numbered command of the
// hot-key table (ui/HotKeys.h) for keys, menu items and other windows
// through the THotKeyCommands the program hands in once
// (TMainHotKeyCommands, ui/gui/MainHotKeys.h). A command whose window or
// subsystem is not there answers false, so the key goes on to its window.
// Main thread only.

#include "ui/HotKeys.h"

#include <QString>

// Who asked for a command: the windows whose own commands 100-299 serve.
enum THotKeySender { hsOther, hsGrid, hsPrevQSO, hsDigital };

// Shift held: only for routing; no binding holds it, so no entry matches.
inline constexpr THotKeyShifts hksShift = 4;

// The windows whose own commands the dispatcher hands on.
enum THotKeyWindow { hwGrid, hwPrevQSO, hwDigital, hwCW, hwVoice };

// What the dispatcher runs. Each command answers false when its window or
// subsystem is not there.
class THotKeyCommands {
public:
  virtual ~THotKeyCommands() = default;
  // Opens or brings up a window through its "Windows" menu item
  // ("GridMenu"); false when that window is not built.
  virtual bool OpenWindowMenu(const QString& MenuName) = 0;
  // Commands 500-555: switch a radio's CAT back end.
  virtual bool SwitchRadioCATType(int Command) = 0;
  // A window's own commands: the log grid's and the previous-QSO frame's
  // (100-199), the digital window's (200-299), and 1000-1500 of the CW,
  // voice and digital windows.
  virtual bool WindowHotKeys(THotKeyWindow Window, int Id) = 0;
  // The active radio's mode group ("CW", "PHONE", "RTTY", "DIGITAL", ...).
  virtual QString ModeGroup() = 0;
  // Every other numbered command.
  virtual bool RunCommand(int Id) = 0;

  // ---- Text commands (`DoKeyCommand`)
  // Runs one macro group ("[CALL]") through the macro language.
  virtual void RunMacro(const QString& Group) = 0;
  // Switches the active radio's transmitter off.
  virtual void TxOff() = 0;
  virtual void SendCWText(const QString& Text) = 0;
  virtual void AddDigitalText(const QString& Text) = 0;
};

// The program's commands, handed in once; Commands must outlive its use,
// null takes it back (every command then answers false).
void SetHotKeyCommands(THotKeyCommands* Commands);

// Opens or brings up a window through its "Windows" menu item; false when
// it is not built or no commands are handed in.
bool OpenWindowMenu(const QString& MenuName);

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
