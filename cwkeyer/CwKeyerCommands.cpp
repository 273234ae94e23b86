#include "cwkeyer/CwKeyerCommands.h"

#include "Utils/MessageBox.h"
#include "cwkeyer/CWLine.h"
#include "station/CWPTTLines.h"

#include <QStringList>

#include <unistd.h>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

// The command's radio digit, for the commands that carry it in their name.
int RadioDigit(const QString& Text, int Index)
{
  return Text.at(Index) == u'1' ? 1 : 2;
}

bool IsNamedCommand(const QString& Text, const QString& Name)
{
  return Text == Name + u'1' || Text == Name + u'2';
}

}  // namespace

int CommandField(const QString& Text)
{
  bool ok = false;
  const int value = Text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

TCwKeyerCommands::TCwKeyerCommands(TCWMapBuffer* Buffer, TTakeDescriptor TakeDescriptor, TLineOpener LineOpener,
                                   int CWOnLimitMs)
    : FBuffer(Buffer), FTakeDescriptor(std::move(TakeDescriptor)), FLineOpener(std::move(LineOpener))
{
  for (int number = 1; number <= 2; ++number) {
    TRadio& radio = RadioOf(number);
    InitCWPTTData(radio.Data);
    radio.Data.NumberRadio = number;
    radio.Data.Ident = QStringLiteral("CW");
    radio.CWOnLimit.setSingleShot(true);
    radio.CWOnLimit.setInterval(CWOnLimitMs);
    QObject::connect(&radio.CWOnLimit, &QTimer::timeout, [this, &radio] {
      qWarning("CW_ON of radio %d released after %d s without CW_OFF", radio.Data.NumberRadio,
               radio.CWOnLimit.interval() / 1000);
      KeyLine(radio, false);
    });
  }
}

TCwKeyerCommands::~TCwKeyerCommands()
{
  Shutdown();
}

void TCwKeyerCommands::Command(const QString& Text)
{
  if (SetupCommand(Text)) {
    return;
  }
  if (Text.startsWith(QLatin1String("STARTCW")) && Text.size() >= 9 && Text.at(8) == u'#' &&
      IsNamedCommand(Text.left(8), QStringLiteral("STARTCW"))) {
    StartCW(RadioOf(RadioDigit(Text, 7)), Text);
  } else if (Text.startsWith(QLatin1String("SETSPEED")) && Text.size() >= 10 && Text.at(9) == u'#' &&
             IsNamedCommand(Text.left(9), QStringLiteral("SETSPEED"))) {
    TRadio& radio = RadioOf(RadioDigit(Text, 8));
    if (radio.Thread && !radio.Thread->Finished()) {
      radio.Thread->SetNewCWSpeed(CommandField(Text.mid(10, 4)));
    }
  } else if (IsNamedCommand(Text, QStringLiteral("STOPCW"))) {
    StopCW(RadioOf(RadioDigit(Text, 6)));
  } else if (IsNamedCommand(Text, QStringLiteral("CW_ON"))) {
    TRadio& radio = RadioOf(RadioDigit(Text, 5));
    KeyLine(radio, true);
    radio.CWOnLimit.start();
  } else if (IsNamedCommand(Text, QStringLiteral("CW_OFF"))) {
    KeyLine(RadioOf(RadioDigit(Text, 6)), false);
  }
}

bool TCwKeyerCommands::SetupCommand(const QString& Text)
{
  const QStringList parts = Text.split(u'#');
  const QString& name = parts.front();
  if (name == QLatin1String("CLOSEPORT")) {
    if (parts.size() == 2) {
      ClosePort(RadioOf(parts[1]));
    }
    return true;
  }
  const bool setup = name == QLatin1String("SETUPCOMPORT") || name == QLatin1String("SETUPOMNIRIG") ||
                     name == QLatin1String("SETUPLPT");
  if (!setup || parts.size() < 2) {
    return setup;
  }
  if (parts.size() != 4) {
    return true;
  }
  TRadio& radio = RadioOf(parts[1]);
  ClosePort(radio);
  if (name == QLatin1String("SETUPCOMPORT")) {
    SetupComPort(radio, parts[2], parts[3]);
  } else if (name == QLatin1String("SETUPOMNIRIG")) {
    SetupOmniRig(radio, parts[2], parts[3]);
  } else {
    SetupLPT(radio, parts[2], parts[3]);
  }
  return true;
}

void TCwKeyerCommands::SetupComPort(TRadio& Radio, const QString& Number, const QString& Line)
{
  Radio.Data.PortHandle = static_cast<quint32>(CommandField(Number));
  Radio.Data.ControlPin = CommandField(Line);
  Radio.Data.PortType = cwpttCOMPort;
  Radio.Data.PortName = QStringLiteral("passed port ") + Number;
  // Only a serial port the main program passed us is keyed: a bare number
  // could name any file this process has open.
  const int fd = FTakeDescriptor ? FTakeDescriptor(Radio.Data.PortHandle) : -1;
  if (fd < 0) {
    ReportPortError(Radio, QStringLiteral("no port was passed under this number"));
    return;
  }
  if (isatty(fd) != 1) {
    close(fd);
    ReportPortError(Radio, QStringLiteral("the passed file is not a serial port"));
    return;
  }
  OpenLine(Radio, fd);
}

void TCwKeyerCommands::SetupOmniRig(TRadio& Radio, const QString& Version, const QString& Line)
{
  Radio.Data.PortType = Version == QLatin1String("1") ? cwpttOmniRig : cwpttOmniRig_v2;
  Radio.Data.ControlPin = CommandField(Line);
  Radio.Data.PortName = QStringLiteral("OmniRig");
  // OmniRig's rigs are served by the main program's own CAT engine on this
  // system; the keying server cannot reach them.
  ReportPortError(Radio, QStringLiteral("OmniRig is not available to the keying server on this system"));
}

void TCwKeyerCommands::SetupLPT(TRadio& Radio, const QString& Port, const QString& Pin)
{
  Radio.Data.PortName = Port;
  Radio.Data.ControlPin = CommandField(Pin);
  Radio.Data.PortType = cwpttLPTPort;
  Radio.Data.LPTBase = LPTBaseOfName(Port);
  OpenLine(Radio, -1);
}

void TCwKeyerCommands::OpenLine(TRadio& Radio, int Fd)
{
  QString error;
  Radio.Line = FLineOpener(Radio.Data, Fd, error);
  if (!Radio.Line) {
    // An empty cause: the port routine has shown its own message.
    ReportPortError(Radio, error);
    return;
  }
  Radio.Data.Opened = true;
  KeyLine(Radio, false);
}

void TCwKeyerCommands::ReportPortError(TRadio& Radio, const QString& Cause)
{
  // Later keying of this radio does nothing.
  Radio.Data.PortType = cwpttNone;
  Radio.Data.Opened = false;
  Radio.Line.reset();
  if (Cause.isEmpty()) {
    return;
  }
  MSG(QStringLiteral("CWServer: Error open ") + Radio.Data.PortName + QStringLiteral("\r\nRadio №") +
          QString::number(Radio.Data.NumberRadio) + QStringLiteral("\r\n") + Cause,
      ErrorCaption, mbOK | mbIconError);
}

void TCwKeyerCommands::ClosePort(TRadio& Radio)
{
  Radio.CWOnLimit.stop();
  // The thread keys the line it holds; it stops before the port goes.
  Radio.Thread.reset();
  if (Radio.Line) {
    Radio.Line->Key(false);
  }
  Radio.Line.reset();
  const int number = Radio.Data.NumberRadio;
  InitCWPTTData(Radio.Data);
  Radio.Data.Opened = false;
  Radio.Data.NumberRadio = number;
}

void TCwKeyerCommands::ClosePassedPort(quint32 Number)
{
  for (TRadio& radio : FRadios) {
    if (radio.Data.PortType == cwpttCOMPort && radio.Data.PortHandle == Number) {
      ClosePort(radio);
    }
  }
}

void TCwKeyerCommands::StartCW(TRadio& Radio, const QString& Text)
{
  if (Radio.Thread && !Radio.Thread->Finished()) {
    return;
  }
  Radio.Thread = std::make_unique<TCWSendThread>(
      Radio.Line, FBuffer, CommandField(Text.mid(9, 4)), CommandField(Text.mid(13, 4)) / 100.0,
      CommandField(Text.mid(17, 4)) / 100.0, CommandField(Text.mid(21, 4)) / 100.0);
  Radio.Thread->SetPriorityCode(CommandField(Text.mid(25)));
  Radio.Thread->Start();
}

void TCwKeyerCommands::StopCW(TRadio& Radio)
{
  // Freeing the thread stops it and keys off; without one the line is keyed
  // off here, which also ends a CW_ON.
  Radio.Thread.reset();
  KeyLine(Radio, false);
}

void TCwKeyerCommands::KeyLine(TRadio& Radio, bool On)
{
  if (!On) {
    Radio.CWOnLimit.stop();
  }
  if (Radio.Line && !Radio.Line->Key(On)) {
    qWarning("radio %d: the CW line of %s could not be keyed %s", Radio.Data.NumberRadio,
             qPrintable(Radio.Data.PortName), On ? "on" : "off");
  }
}

void TCwKeyerCommands::Shutdown()
{
  for (TRadio& radio : FRadios) {
    radio.Thread.reset();
    KeyLine(radio, false);
  }
}
