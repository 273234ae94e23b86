#pragma once
// What the keyer windows (CW, voice) share about their macro buttons: the
// editor a right click opens, the hint that shows a key's macro text, and
// the choice of another macro file. Main thread only.

#include <QString>

class QHelpEvent;
class QWidget;
class TQZIniFile;

// The macro editor on Ident of Section, opened on the key's stored font;
// the file is saved when the editor closes. Title, when given, replaces the
// editor's own.
void EditMacroButton(QWidget* Owner, TQZIniFile* File, const QString& Section, const QString& Ident,
                     const QString& Caption, const QString& DefMacros = QString(), const QString& Title = QString());
// A key's macro text as its hint: on cyan, at most 200 pixels wide, "nil"
// for an empty text.
void ShowMacroHint(const QHelpEvent& Event, QWidget* Button, const QString& MacroText);
// "Set Macros file": picks another macro file for the main settings' key
// MacrosFiles/Key (the bare name when it lies in the INI folder) and loads
// it into File, the current one saved first. False when cancelled.
bool ChooseMacrosFile(QWidget* Parent, TQZIniFile& File, const QString& Key);
