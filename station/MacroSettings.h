#pragma once
// The settings scheme of a macro button: the macro text, the caption, the
// colour and the font, each stored once per modifier key under the
// identifier ("F1", "TX") plus "CTRL", "ALT", "SHIFT" or nothing, the
// modifier keys held now, and the default macro font. A macro text never
// goes on after its first "[RX]": reading and writing through these helpers
// cut what follows and say so. Main thread.

#include "Utils/ColorFontText.h"
#include "platform/KeyboardState.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

class TQZIniFile;

// "CTRL", else "ALT", else "SHIFT", else empty: Ctrl wins over Alt, Alt over
// Shift.
QString ModifierSuffix(quint32 Mods);

// The text stored for the key and modifier, unchanged ("[LF]" kept, no
// "[RX]" rule); empty when missing or without a file.
QString ReadMacroString(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, quint32 Mods);

// The stored text with the "[RX]" rule applied, one list entry per "[LF]"
// separated line.
void ReadMacroText(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, QStringList& Lines,
                   quint32 Mods);
// Applies the "[RX]" rule to the lines and stores them joined by "[LF]".
void WriteMacroText(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const QStringList& Lines,
                    quint32 Mods);

QString ReadMacroCaption(const TQZIniFile* IniFile, const QString& Section, const QString& Ident,
                         const QString& Default, quint32 Mods);
void WriteMacroCaption(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const QString& Caption,
                       quint32 Mods);
// clBtnFace when missing.
TColor ReadMacroColor(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, quint32 Mods);
void WriteMacroColor(TQZIniFile* IniFile, const QString& Section, const QString& Ident, TColor Color, quint32 Mods);
// Loads the stored font into Font; the default macro font when missing.
void ReadMacroFont(const TQZIniFile* IniFile, const QString& Section, const QString& Ident, TFontQZ& Font,
                   quint32 Mods);
void WriteMacroFont(TQZIniFile* IniFile, const QString& Section, const QString& Ident, const TFontQZ& Font,
                    quint32 Mods);

// The text up to and including its first "[RX]"; true when something was cut,
// after the warning has been shown.
bool ApplyRXRule(QString& Text);

// "MS Sans Serif", 8 points, no style, black.
const TFontQZ& DefaultMacroFont();

// The modifier keys (and, when asked, the mouse buttons) held for the input
// being processed, left and right told apart where the window system says.
quint32 GetModifierKeysState(bool WithMouse = false);
// Shift, Alt and Ctrl of a modifier state as Qt's modifier flags.
Qt::KeyboardModifiers GetShiftStateFromKeys(quint32 Mods);

// The windows with macro buttons (contest, CW, digital, voice, cluster)
// each add their SetButtonCaption here when they open and remove it by the
// returned number when they close.
int AddMacroButtonWindow(std::function<void(quint32 Mods)> SetButtonCaption);
void RemoveMacroButtonWindow(int Number);
// Relabels the buttons of every such window for the modifier state.
void SetMacroButtonCaptions(quint32 Mods);
