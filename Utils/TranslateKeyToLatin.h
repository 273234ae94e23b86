#pragma once
// `TranslateKeyToLatin`: the layout-independent key filter of every editor
// that takes call signs, locators, IOTA references or state codes. It turns
// a typed character into the Latin letter or digit printed on the physical
// key, whatever keyboard layout is active. Pure logic on the main thread; the
// editors' event filter (ui/gui/LatinKeyFilter.h) records the key and calls it.

#include <QChar>
#include <QtGlobal>

// Which characters pass as typed.
enum TLatinKeyMode {
  lkmCall = 0,     // call signs: control keys and "%", "*", "-", "/", "?"
  lkmIOTA = 1,     // IOTA references: control keys and "-"
  lkmState = 2,    // state codes and the other filtered lines: control keys, "-", "/", "?"
  lkmLocator = 3,  // locators: control keys only
};

// The key of one editor as its key-down handler recorded it: a Windows-style
// virtual key code (0 = none) and the modifiers held.
struct TLatinKeyState {
  int VirtualKey = 0;
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// Virtual key codes the filter knows besides '0'..'9' and 'A'..'Z'.
enum TLatinVirtualKey {
  lvkNumpad0 = 96,
  lvkNumpad9 = 105,
  lvkMultiply = 106,
  lvkAdd = 107,
  lvkSubtract = 109,
  lvkDecimal = 110,
  lvkDivide = 111,
  lvkSemicolon = 186,
  lvkEquals = 187,
  lvkComma = 188,
  lvkMinus = 189,
  lvkPeriod = 190,
  lvkSlash = 191,
  lvkGrave = 192,
  lvkBracketLeft = 219,
  lvkBackslash = 220,
  lvkBracketRight = 221,
  lvkQuote = 222,
};

// True when Key passes unchanged in Mode (only codes up to 255 can).
bool IsLatinKeyModeChar(QChar Key, int Mode);

// Replaces Key by the character of the recorded key, or drops it (Key = 0):
// dropped with no key recorded or with Ctrl or Alt held; kept when in the
// mode's set; otherwise the digit, capital letter, keypad digit, ",", "-",
// "." or "/" ("?" with Shift; Shift+7 gives "/") of the key, or dropped.
// Clears State.
void TranslateKeyToLatin(QChar& Key, int Mode, TLatinKeyState& State);

// The virtual key of the US key position of an X11 key code (evdev code + 8,
// what QKeyEvent::nativeScanCode() holds under xcb); 0 for keys without one.
int VirtualKeyFromX11KeyCode(quint32 KeyCode);
// The virtual key of a Qt key code, for events without a native key code
// (other platforms, synthetic events). Shifted US symbols ("&", "?", ...)
// give the key they lie on. Keypad selects the numeric keypad's codes.
int VirtualKeyFromQtKey(int QtKey, bool Keypad);
