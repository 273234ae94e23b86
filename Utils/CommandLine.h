#pragma once
// Command-line switches, the single-instance guard and the named mutexes the
// system's programs share. The guard's mutex is the only state; it is taken
// and released on the main thread. Switches are "/" or "-" + a switch name +
// "=", so a path (which begins with "/") is never taken for a switch.

#include "platform/NamedMutex.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// Raised by CreateGlobalMutex with the text "Error CreateMutex: " + cause.
class EGlobalMutexError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Takes the next parameter of a command-line text from Cursor (an index into
// Text) and returns the cursor behind it. Double quotes enclose blanks.
int ParseNextParam(const QString& Text, int Cursor, QString& Param);

// The value of the switch Name ("/Name=value" or "-Name=value", name without
// regard to case) among Arguments (the program path first, never a switch);
// empty when none matches.
QString GetCmdLineParamOf(const QStringList& Arguments, const QString& Name);
// The same for the process's own command line.
QString GetCmdLineParam(const QString& Name);

// The mutex name for Name: "Global\" + Name with ":", "\" and "/" made "_".
QString GlobalMutexName(const QString& Name);
// Creates or opens the named mutex; Existed tells whether it was there before.
std::unique_ptr<TNamedMutex> CreateGlobalMutex(const QString& Name, bool InitialOwner, bool* Existed = nullptr);

// False for the first instance of this program file; true when another
// instance holds the guard. Mode 1 shows "Application allready running!";
// mode 0 asks the first instance to show itself (the registered message
// "MyMessageToFlash" to every other program of this user). Terminate releases
// the guard and asks the application to end.
bool CheckAlreadyRunning(int Mode, bool Terminate);
void ReleaseInstanceMutex();
