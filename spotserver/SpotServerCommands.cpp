/*
 * Splits a channel text into a command name and its value lines, and converts single lines to a
 * Boolean or a connection number. The converters write their output only on success.
 */
#include "spotserver/SpotServerCommands.h"

#include <QRegularExpression>

TSpotServerCommand ParseSpotServerCommand(const QString& Text)
{
  TSpotServerCommand command;
  // Only the first "=" separates, so "A=B=C" gives the name "A" and the line "B=C".
  const qsizetype equals = Text.indexOf(u'=');
  if (equals < 0) {
    command.Name = Text;
    return command;
  }
  command.Name = Text.left(equals);
  const QString values = Text.mid(equals + 1);
  if (!values.isEmpty()) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    command.Lines = values.split(lineBreak);
    const bool endsWithBreak = values.endsWith(u'\n') || values.endsWith(u'\r');
    // The split leaves an empty part after a final break: "1\r\n2\r\n" gives "1", "2" and "", and
    // the last is removed.
    if (endsWithBreak) {
      command.Lines.removeLast();
    }
  }
  return command;
}

bool SpotCommandBool(const QString& Line, bool& Value)
{
  bool isNumber = false;
  const int number = Line.toInt(&isNumber);
  if (isNumber) {
    Value = number != 0;
    return true;
  }
  if (Line.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
    Value = true;
    return true;
  }
  if (Line.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
    Value = false;
    return true;
  }
  return false;
}

bool SpotCommandConnection(const QString& Line, int& Connection)
{
  bool isNumber = false;
  const int number = Line.toInt(&isNumber);
  if (!isNumber || number < 1 || number > 3) {
    return false;
  }
  Connection = number;
  return true;
}
