#pragma once
// The text form of the commands the main program sends the spot server over
// the channel: NAME, or NAME "=" VALUES with the values one a line, and the
// conversions of their number and Boolean lines. Stateless; any thread.

#include <QString>
#include <QStringList>

struct TSpotServerCommand {
  QString Name;       // everything before the first "=", compared exactly
  QStringList Lines;  // the text after it split at CR, LF or CR LF
};

// A text without "=" has no lines; a line break at the very end adds none.
TSpotServerCommand ParseSpotServerCommand(const QString& Text);

// "0" is false, any other integer true, and True or False in any case;
// false for anything else (Value untouched).
bool SpotCommandBool(const QString& Line, bool& Value);
// A telnet connection number 1..3; false for anything else.
bool SpotCommandConnection(const QString& Line, int& Connection);
