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
// calls RegisterMainHotKeyHooks with its TMainHotKeyCommands before the
// main form is made. Main thread.

#include "ui/HotKeyCommands.h"

#include <Qt>
#include <QtGlobal>

#include <functional>

class QKeyEvent;
class QObject;

// The hot-key commands whose code lives with the program's composition root.
class THotKeyProgramCommands {
public:
  virtual ~THotKeyProgramCommands() = default;
  // 90 "Go to Up Spot" (Up) and 91 "Go to Down Spot": the spot next above
  // (below) the active radio's receive frequency goes into the QSO entry;
  // false without the entry window or the spot machine.
  virtual bool GoToNeighbourSpot(bool Up) = 0;
  // One macro group of a key's text command ("[CALL]").
  virtual void RunMacro(const QString& Group) = 0;
};

// The dispatcher's commands in Zelqo3: the windows that exist, the radios,
// the rotator, the log's corrections and look-ups, called directly; what
// only the composition root holds through Program.
class TMainHotKeyCommands : public THotKeyCommands {
public:
  explicit TMainHotKeyCommands(THotKeyProgramCommands& Program) : FProgram(Program) {}

  bool OpenWindowMenu(const QString& MenuName) override;
  bool SwitchRadioCATType(int Command) override;
  bool WindowHotKeys(THotKeyWindow Window, int Id) override;
  QString ModeGroup() override;
  bool RunCommand(int Id) override;
  void RunMacro(const QString& Group) override { FProgram.RunMacro(Group); }
  void TxOff() override;
  void SendCWText(const QString& Text) override;
  void AddDigitalText(const QString& Text) override;

private:
  THotKeyProgramCommands& FProgram;
};

// Hands Commands to the dispatcher (SetHotKeyCommands), registers the
// hot-key windows and installs the application-wide filter.
void RegisterMainHotKeyHooks(THotKeyCommands& Commands);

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
