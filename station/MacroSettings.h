#pragma once
// The settings scheme of a macro button, as far as the macro language needs
// it: the modifier state's suffix and the stored text of a key. A button
// keeps one value per modifier: the identifier ("F1", "TX") plus "CTRL",
// "ALT", "SHIFT" or nothing.

#include <QString>

class TQZIniFile;

// The modifier state bits (GetModifierKeysState).
inline constexpr quint32 mkCtrl = 0x1;
inline constexpr quint32 mkAlt = 0x8;
inline constexpr quint32 mkShift = 0x40;

// "CTRL", else "ALT", else "SHIFT", else empty: Ctrl wins over Alt, Alt over
// Shift.
QString ModifierSuffix(quint32 Mods);

// The text stored for the key and modifier, unchanged ("[LF]" kept); empty
// when missing or without a file.
QString ReadMacroString(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, quint32 Mods);
