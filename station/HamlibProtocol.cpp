#include "station/HamlibProtocol.h"

#include "Utils/IniFile.h"
#include "station/RigParams.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const QString RIGSetup = QStringLiteral("RIGSetup");

// rigctld's names of the radio modes with a bit. CW reverse is "CWR" both
// ways, so it is never sent as an unknown mode.
const std::array<std::pair<quint32, const char*>, 8> ModeNames = {{
    {ParamBit(pmCW_U), "CW"},
    {ParamBit(pmCW_L), "CWR"},
    {ParamBit(pmSSB_U), "USB"},
    {ParamBit(pmSSB_L), "LSB"},
    {ParamBit(pmDIG_U), "RTTYR"},
    {ParamBit(pmDIG_L), "RTTY"},
    {ParamBit(pmAM), "AM"},
    {ParamBit(pmFM), "FM"},
}};

// rigctld's data modes, read as the band plan's data modes.
const std::array<std::pair<quint32, const char*>, 3> DataModeNames = {{
    {ParamBit(pmDIG_U), "PKTUSB"},
    {ParamBit(pmDIG_L), "PKTLSB"},
    {ParamBit(pmFM), "PKTFM"},
}};

// Every mode name a "m" reply may hold.
const QStringList HamlibModeNames = {
    "USB",    "LSB",    "CW",    "CWR",     "RTTY",    "RTTYR", "AM",  "FM",  "WFM", "AMS",
    "PKTLSB", "PKTUSB", "PKTFM", "ECSSUSB", "ECSSLSB", "FA",    "SAM", "SAL", "SAH", "DSB",
};

constexpr quint64 LowestFreq = 100000;

bool IsReportLine(const QByteArray& Line)
{
  return Line.startsWith("RPRT");
}

bool IsIgnoredLine(const QByteArray& Line)
{
  return Line.contains("RPRT") || Line.contains("None");
}

// Lines a reply of Request has once its first line is known; 0: up to the
// RPRT line.
int ReplyLineCount(THamlibRequest Request, const QByteArray& FirstLine)
{
  switch (Request) {
    case hrMode:
    case hrSplit:
      return IsReportLine(FirstLine) ? 1 : 2;
    case hrSet:
    case hrExtended:
      return 0;
    default:
      return 1;
  }
}

// A frequency line into Freq; values of 100000 Hz or less are no frequency.
bool ApplyFreqLine(const QByteArray& Line, quint64& Freq)
{
  bool number = false;
  const quint64 freq = Line.toULongLong(&number);
  if (!number || freq <= LowestFreq || freq == Freq) {
    return false;
  }
  Freq = freq;
  return true;
}

bool ApplyModeLine(const QByteArray& Line, THamlibData& Data)
{
  const QString mode = QString::fromLatin1(Line);
  if (!HamlibModeNames.contains(mode) || mode == Data.Mode) {
    return false;
  }
  Data.Mode = mode;
  Data.ModeInt = ModeToInt(mode);
  return true;
}

bool ApplySplitLine(const QByteArray& Line, THamlibData& Data)
{
  if (Line != "0" && Line != "1") {
    return false;
  }
  const quint32 split = Line == "1" ? ParamBit(pmSplitOn) : ParamBit(pmSplitOff);
  if (split == Data.Split) {
    return false;
  }
  Data.Split = split;
  return true;
}

bool ApplyPttLine(const QByteArray& Line, THamlibData& Data)
{
  if (Line.size() != 1 || Line[0] < '0' || Line[0] > '3') {
    return false;
  }
  const quint32 tx = Line[0] == '0' ? ParamBit(pmRx) : ParamBit(pmTx);
  if (tx == Data.Tx) {
    return false;
  }
  Data.Tx = tx;
  return true;
}

// The text of an ordinal setting, the default's text when out of range.
QString OrdinalText(const TQZIniFile& File, const QString& Key, int Default, const QStringList& Texts)
{
  const int ordinal = File.ReadInteger(RIGSetup, Key, Default);
  return Texts.value(ordinal, Texts[Default]);
}

}  // namespace

QString IntToMode(quint32 ModeInt)
{
  for (const auto& [bit, name] : ModeNames) {
    if (bit == ModeInt) {
      return QLatin1String(name);
    }
  }
  return QStringLiteral("???");
}

quint32 ModeToInt(const QString& Mode)
{
  const auto bitOf = [&Mode](const auto& Names) -> quint32 {
    for (const auto& [bit, name] : Names) {
      if (Mode == QLatin1String(name)) {
        return bit;
      }
    }
    return 0;
  };
  const quint32 bit = bitOf(ModeNames);
  return bit != 0 ? bit : bitOf(DataModeNames);
}

int StatusCycleLength(bool SplitReadable, bool SplitOn)
{
  return SplitReadable ? (SplitOn ? 5 : 4) : 3;
}

THamlibRequest StatusRequest(int Step, bool SplitReadable, bool SplitOn)
{
  constexpr THamlibRequest Cycle[] = {hrFreq, hrMode, hrPtt, hrSplit, hrSplitFreq};
  return Cycle[Step % StatusCycleLength(SplitReadable, SplitOn)];
}

bool IsReportReply(const QList<QByteArray>& Lines)
{
  return IsReportLine(Lines.value(0));
}

QByteArray RequestText(THamlibRequest Request)
{
  switch (Request) {
    case hrFreq:
      return QByteArrayLiteral("f");
    case hrMode:
      return QByteArrayLiteral("m");
    case hrPtt:
      return QByteArrayLiteral("t");
    case hrSplit:
      return QByteArrayLiteral("s");
    case hrSplitFreq:
      return QByteArrayLiteral("i");
    default:
      return QByteArray();
  }
}

QByteArray FreeCommandLine(const QString& Command, THamlibRequest& Request)
{
  const QByteArray line = Command.toUtf8();
  if (line.startsWith('+')) {
    Request = hrExtended;
    return line;
  }
  if (line.startsWith(';') || line.startsWith('|') || line.startsWith(',')) {
    Request = hrOneLine;
    return line;
  }
  Request = hrExtended;
  return '+' + line;
}

void THamlibReplyReader::Feed(const QByteArray& Bytes)
{
  FPartial += Bytes;
  qsizetype start = 0;
  for (qsizetype end = FPartial.indexOf('\n'); end >= 0; end = FPartial.indexOf('\n', start)) {
    QByteArray line = FPartial.mid(start, end - start);
    if (line.endsWith('\r')) {
      line.chop(1);
    }
    FLines.append(line.trimmed());
    start = end + 1;
  }
  FPartial.remove(0, start);
}

bool THamlibReplyReader::TakeReply(THamlibRequest Request, QList<QByteArray>& Lines)
{
  if (FLines.isEmpty()) {
    return false;
  }
  qsizetype count = ReplyLineCount(Request, FLines.first());
  if (count == 0) {
    const auto report = std::find_if(FLines.begin(), FLines.end(), IsReportLine);
    if (report == FLines.end()) {
      return false;
    }
    count = report - FLines.begin() + 1;
  }
  if (FLines.size() < count) {
    return false;
  }
  Lines = FLines.mid(0, count);
  FLines.remove(0, count);
  return true;
}

void THamlibReplyReader::Clear()
{
  FLines.clear();
  FPartial.clear();
}

bool ApplyStatusReply(THamlibRequest Request, const QList<QByteArray>& Lines, THamlibData& Data)
{
  // The mode reply's second line is the passband, never a value of its own.
  const QByteArray& line = Lines.value(0);
  if (IsIgnoredLine(line)) {
    return false;
  }
  switch (Request) {
    case hrFreq:
      return ApplyFreqLine(line, Data.Freq);
    case hrMode:
      return ApplyModeLine(line, Data);
    case hrPtt:
      return ApplyPttLine(line, Data);
    case hrSplit:
      return ApplySplitLine(line, Data);
    case hrSplitFreq:
      return ApplyFreqLine(line, Data.FreqTx);
    default:
      return false;
  }
}

QStringList CWMacroCommands(const QString& Macros)
{
  QString text = Macros;
  text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const qsizetype rx = text.indexOf(QLatin1String("[RX]"));
  if (rx < 0) {
    return {QStringLiteral("b ") + text};
  }
  return {QStringLiteral("b ") + text.left(rx), QStringLiteral("T 0")};
}

quint16 LocalRigctldPort(int TrxNumber)
{
  return TrxNumber == 2 ? 4534 : 4532;
}

QStringList RigctldArguments(const TQZIniFile& CATSetupFile, quint16 Port)
{
  static const QStringList Bauds = {"110",   "300",   "600",   "1200",  "2400",  "4800",  "9600",
                                    "14400", "19200", "38400", "56000", "57600", "115200"};
  static const QStringList DataBits = {"5", "6", "7", "8"};
  static const QStringList Parities = {"None", "Odd", "Even", "Mark", "Space"};
  static const QStringList StopBits = {"1", "1.5", "2"};
  const QString disable = QStringLiteral("Disable");
  const QString dtr = CATSetupFile.ReadString(RIGSetup, QStringLiteral("DTRControl"), disable);
  const QString rts = CATSetupFile.ReadString(RIGSetup, QStringLiteral("RTSControl"), disable);
  const auto onOff = [](bool On) { return On ? QStringLiteral("ON") : QStringLiteral("OFF"); };
  const QString config =
      QStringLiteral("data_bits=") + OrdinalText(CATSetupFile, QStringLiteral("ByteSize"), 3, DataBits) +
      QStringLiteral(",serial_parity=") + OrdinalText(CATSetupFile, QStringLiteral("Parity"), 0, Parities) +
      QStringLiteral(",stop_bits=") + OrdinalText(CATSetupFile, QStringLiteral("StopBits"), 0, StopBits) +
      QStringLiteral(",rts_state=") + onOff(rts == QLatin1String("Enable")) + QStringLiteral(",dtr_state=") +
      onOff(dtr == QLatin1String("Enable")) + QStringLiteral(",serial_handshake=") +
      (rts == QLatin1String("Handshake") ? QStringLiteral("Hardware") : QStringLiteral("None"));
  return {QStringLiteral("-m"), CATSetupFile.ReadString(RIGSetup, QStringLiteral("Radio"), QStringLiteral("None")),
          QStringLiteral("-r"), CATSetupFile.ReadString(RIGSetup, QStringLiteral("COMPort"), QString()),
          QStringLiteral("-T"), QStringLiteral("127.0.0.1"),
          QStringLiteral("-t"), QString::number(Port),
          QStringLiteral("-s"), OrdinalText(CATSetupFile, QStringLiteral("BaudRate"), 6, Bauds),
          QStringLiteral("-C"), config};
}
