#pragma once
// The macro language shared by every window that sends macros: the command
// table, the parser of a leading command, the expansion of variables, the
// value of each variable and the executor of the radio and logbook commands.
// A macro mixes plain text with bracket groups "[NAME]" or "[NAME:ARG]";
// names are case-sensitive. Commands run on the main thread only; the QSO
// entry and the contest window, which live above this layer, are reached
// through MacroHooks(), where an unregistered hook means "window not open".

#include <QString>
#include <QStringList>

#include <functional>

class TQZIniFile;

// The 22 command names; a name's index is its position counted from 1.
const QStringList& MacroCommands();

// 1 ... 22, or -1 when Name is not a command.
int MacroCommandIndex(const QString& Name);

struct TMacroHooks {
  // The QSO entry window: saving its QSO, a key handed to its key handler,
  // the text of its first field whose upper-cased name is Name (false when
  // it shows no such field), its next-call field.
  std::function<void()> SaveEntryQSO;
  std::function<void(int Key)> EntryKeyDown;
  std::function<bool(const QString& Name, QString& Text)> EntryFieldText;
  std::function<QString()> NextCall;
  // The contest window: it exists, a contest is open in it, appending its
  // QSO to the log, and the formatted value of one of its variables
  // (MYCALL, CALL, NRSEND, NRRCV, NRRCV2, RSTR, RSTS, NUMBERQSO).
  std::function<bool()> ContestWindowExists;
  std::function<bool()> ContestIsOpen;
  std::function<void()> AppendQSOInLog;
  std::function<QString(const QString& Name)> ContestValue;
  // The macro file of a mode group ("CW": section CWMacros, "DIGITAL":
  // section DigitalMacros); null when there is none.
  std::function<TQZIniFile*(const QString& ModeGroup)> MacroFile;
};
TMacroHooks& MacroHooks();

// Runs the shared effect of a command. Main thread only.
void ExecuteMacroCommand(const QString& Name, const QString& Argument);

// Runs ExecuteMacroCommand on the main thread; another thread waits for it.
void CommandMacros(const QString& Name, const QString& Argument);

// True when Text begins with a bracket group naming a command, which has
// then been run; Length is the group's length, brackets included. The end
// of the group is the "]" matching the first "[", so an argument may hold
// groups of its own, which are expanded first.
bool ParseCommandMacros(const QString& Text, int& Length, QString& Name, QString& Argument);

// Replaces every variable group by its value; command groups stay in place.
// Only the operator's own function-key macros (F1 ... F12) are expanded in
// their turn, up to 8 levels deep; every other value, and a function-key
// value past that depth, is inserted with "[" and "]" removed, so that a
// call, a name or an entry field can never become a command or a variable.
void ExpandMacroVariables(QString& Text);

// The value of one variable; empty for a name that is neither listed nor a
// command.
QString MacroVariableValue(const QString& Name);
