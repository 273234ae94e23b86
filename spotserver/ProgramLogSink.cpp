#include "spotserver/ProgramLogSink.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"

// The box text opens with the program's path, which every log line would
// repeat: it is left out.
int TProgramLogMessageSink::Show(const QString& Text, const QString& Caption, unsigned Flags)
{
  const QString header = MessageBoxText(QString());
  WriteProgramLog(Caption + QStringLiteral(" ") + (Text.startsWith(header) ? Text.mid(header.size()) : Text));
  return DefaultButtonOf(Flags);
}
