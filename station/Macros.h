#pragma once
// The macro language shared by every window that sends macros: the command
// table, the parser of a leading command, the expansion of variables, the
// value of each variable and the executor of the radio and logbook commands.
// A macro mixes plain text with bracket groups "[NAME]" or "[NAME:ARG]";
// names are case-sensitive. Commands run on the main thread only; the QSO
// entry and the contest window, which live above this layer, are asked
// through the TMacroContext the caller hands in.

#include <QString>
#include <QStringList>

class TQZIniFile;

// The 22 command names; a name's index is its position counted from 1.
const QStringList& MacroCommands();

// 1 ... 22, or -1 when Name is not a command.
int MacroCommandIndex(const QString& Name);

// What the macro language asks of the windows above this layer; the
// program's wiring implements it. A window that is not open answers empty,
// false or null and does nothing. Main thread only.
class TMacroContext {
public:
  virtual ~TMacroContext() = default;
  // The macro file of a mode group ("CW": section CWMacros, "DIGITAL":
  // section DigitalMacros, "VOICE"); null when there is none.
  virtual TQZIniFile* MacroFile(const QString& ModeGroup) const = 0;
  // The QSO entry window: saving its QSO, a key handed to its key handler,
  // the text of its first field whose upper-cased name is Name (false when
  // it shows no such field), its next-call field.
  virtual void SaveEntryQSO() = 0;
  virtual void EntryKeyDown(int Key) = 0;
  virtual bool EntryFieldText(const QString& Name, QString& Text) const = 0;
  virtual QString NextCall() const = 0;
  // The contest window: it exists, a contest is open in it, appending its
  // QSO to the log, and the formatted value of one of its variables
  // (MYCALL, CALL, NRSEND, NRRCV, NRRCV2, RSTR, RSTS, NUMBERQSO).
  virtual bool ContestWindowExists() const = 0;
  virtual bool ContestIsOpen() const = 0;
  virtual void AppendQSOInLog() = 0;
  virtual QString ContestValue(const QString& Name) const = 0;
};

// Runs the shared effect of a command. Main thread only.
void ExecuteMacroCommand(const QString& Name, const QString& Argument, TMacroContext& Context);

// Runs ExecuteMacroCommand on the main thread; another thread waits for it.
void CommandMacros(const QString& Name, const QString& Argument, TMacroContext& Context);

// True when Text begins with a bracket group naming a command, which has
// then been run; Length is the group's length, brackets included. The end
// of the group is the "]" matching the first "[", so an argument may hold
// groups of its own, which are expanded first.
bool ParseCommandMacros(const QString& Text, int& Length, QString& Name, QString& Argument, TMacroContext& Context);

// Replaces every variable group by its value; command groups stay in place.
// Only the operator's own function-key macros (F1 ... F12) are expanded in
// their turn, up to 8 levels deep; every other value, and a function-key
// value past that depth, is inserted with "[" and "]" removed, so that a
// call, a name or an entry field can never become a command or a variable.
void ExpandMacroVariables(QString& Text, TMacroContext& Context);

// The value of one variable; empty for a name that is neither listed nor a
// command.
QString MacroVariableValue(const QString& Name, TMacroContext& Context);
