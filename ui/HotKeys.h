#pragma once
// The main program's table of hot keys: each `THotKey` ties a Windows-style
// virtual key code with Ctrl and Alt to a numbered command. The operator
// rebinds entries in the hot-key set-up window; the bindings live in the
// data folder's INI/HotKeys.ini, section "MainHotKeys", one line per entry:
// "<code>|<C or *>|<A or *>". When two entries share a binding the first in
// registration order wins. Also the key texts ("CTRL+ALT+K") the set-up
// window shows and parses, and the virtual key of a Qt key. Main thread only.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The modifiers of a binding; Shift is never part of one.
enum THotKeyShift : unsigned { hksNone = 0, hksCtrl = 1, hksAlt = 2 };
using THotKeyShifts = unsigned;

inline constexpr const char* MainHotKeysSection = "MainHotKeys";

struct THotKey {
  int FId = 0;
  quint16 FKey = 0;  // 0: no key bound
  THotKeyShifts FShift = hksNone;
  QString FInfo;  // the description, also the key in the settings file
};

class THotKeysList {
public:
  void Add(int Id, quint16 DefKey, THotKeyShifts DefShift, const QString& Info);
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  const THotKey& Item(int Index) const { return *FItems[size_t(Index)]; }

  // The command of the first entry bound to Key with exactly Shift; -1 when
  // none. Key 0 never matches.
  int GetId(quint16 Key, THotKeyShifts Shift) const;
  bool IsHotKeysBusy(quint16 Key, THotKeyShifts Shift) const;
  bool IsHotKeysBusyStr(const QString& KeysStr) const;
  // Rebind the first entry of that number or description.
  void SetKeysForId(int Id, quint16 Key, THotKeyShifts Shift);
  void SetKeysForIdStr(int Id, const QString& KeysStr);
  void SetKeysForInfo(const QString& Info, quint16 Key, THotKeyShifts Shift);
  // The key text of the entry Id; with Brackets a non-empty text in "(" ")".
  // Empty when the number is unknown or nothing is bound.
  QString GetKeysStr(int Id, bool Brackets) const;
  // The number, description and key text of the entry at list position Number.
  void GetHotKeyData(int Number, int& Id, QString& Info, QString& Keys) const;

  // Reads the bindings of the file over the current ones; a value that does
  // not split into three parts with a decimal first part leaves the entry
  // as it is. A missing file changes nothing.
  void LoadFromIni(const QString& FileName, const QString& Section);
  // Writes every entry's binding; false when the file could not be written
  // (the error has been shown).
  bool SaveToIni(const QString& FileName, const QString& Section) const;

private:
  THotKey* FindById(int Id) const;
  std::vector<std::unique_ptr<THotKey>> FItems;
};

// The program's one list, filled by RegisterMainHotKeys.
THotKeysList& HotKeysList();
// Registers the main program's entries in their fixed order with their
// default bindings (the list is emptied first).
void RegisterMainHotKeys(THotKeysList& List);
// The data folder's INI/HotKeys.ini.
QString HotKeysFileName(const QString& DataFolder);

// The key text: "CTRL+", then "ALT+", then the key ("A", "PAGEUP",
// "NUMPAD5"); empty when the key has no text (function keys, none).
QString KeyCodeToText(quint16 Key, THotKeyShifts Shift);
// The key's own part of a key text; empty when it has none.
QString KeyName(quint16 Key);
// Parses a key text; "ALT+" and "CTRL+" anywhere set their modifier; an
// unknown key gives code 0.
quint16 TextToKeyCode(const QString& Text, THotKeyShifts& Shift);

// The virtual key of a Qt key (letters, digits, named keys, F1-F24, Esc,
// the numeric keypad when Keypad); 0 when there is none.
int VirtualKeyOfQtKey(int QtKey, bool Keypad);
// The virtual key of a key event: the physical key from the X11 key code
// when there is one (so bindings work in every keyboard layout), else the
// Qt key.
int VirtualKeyOfKeyEvent(int QtKey, quint32 NativeScanCode, bool Keypad);

// Virtual key codes the routing uses.
enum THotKeyVirtualKey : quint16 {
  hvkEscape = 27,
  hvkSpace = 32,
  hvkF1 = 112,
  hvkF12 = 123,
};
