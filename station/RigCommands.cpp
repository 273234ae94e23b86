#include "station/RigCommands.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// The enumerator names in TRigParam order.
const std::array<const char*, RigParamCount> ParamNames = {
    "pmNone",     "pmFreq",  "pmFreqA",  "pmFreqB", "pmPitch",  "pmRitOffset", "pmRit0",    "pmVfoAA",
    "pmVfoAB",    "pmVfoBA", "pmVfoBB",  "pmVfoA",  "pmVfoB",   "pmVfoEqual",  "pmVfoSwap", "pmSplitOn",
    "pmSplitOff", "pmRitOn", "pmRitOff", "pmXitOn", "pmXitOff", "pmRx",        "pmTx",      "pmCW_U",
    "pmCW_L",     "pmSSB_U", "pmSSB_L",  "pmDIG_U", "pmDIG_L",  "pmAM",        "pmFM"};

// The mode bits with their group and their name in traces.
struct TModeNames {
  TRigParam Param;
  const char* Group;
  const char* Name;
};
const std::array<TModeNames, 8> ModeNames = {{
    {pmCW_U, "CW", "CW_U"},
    {pmCW_L, "CW", "CW_L"},
    {pmSSB_U, "SSB", "SSB_U"},
    {pmSSB_L, "SSB", "SSB_L"},
    {pmDIG_U, "RTTY", "RTTY_U"},
    {pmDIG_L, "RTTY", "RTTY_L"},
    {pmAM, "AM", "AM"},
    {pmFM, "FM", "FM"},
}};

const TModeNames* FindMode(quint32 ModeBit)
{
  for (const TModeNames& mode : ModeNames) {
    if (ParamBit(mode.Param) == ModeBit) {
      return &mode;
    }
  }
  return nullptr;
}

// The name table: the enumerator name upper-cased, "PMUNKNOWN" for pmNone.
QString TableName(int Param)
{
  return Param == pmNone ? QStringLiteral("PMUNKNOWN") : QString::fromLatin1(ParamNames[Param]).toUpper();
}

int StrictInteger(const QString& Text)
{
  qint32 value = 0;
  if (!TryStrToIntStrict(Text, value)) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer").arg(Text).toStdString());
  }
  return value;
}

quint32 HexNumber(const QString& Text)
{
  bool ok = false;
  const quint32 value = Text.trimmed().toUInt(&ok, 16);
  if (!ok) {
    throw EConvertError(QStringLiteral("'%1' is not a valid hex number").arg(Text).toStdString());
  }
  return value;
}

TQZByteArray HexBytes(const QString& Text)
{
  TQZByteArray bytes;
  bytes.FromHexStr(Text, true);
  return bytes;
}

bool IsParenthesized(const QString& Text)
{
  return Text.startsWith(QLatin1Char('('));
}

// The bytes of "(" text ")", without the parentheses.
QByteArray ParenthesizedBytes(const QString& Text)
{
  QString inner = Text.mid(1);
  if (inner.endsWith(QLatin1Char(')'))) {
    inner.chop(1);
  }
  return EncodeText8(inner);
}

// Bits from a hex text, and a mask of FF over each non-zero byte of them.
TValidate BitsWithOwnMask(const TQZByteArray& Bits)
{
  TValidate validate;
  validate.Bits = Bits;
  validate.Mask.SetByteArrayLength(Bits.Length());
  for (int i = 0; i < Bits.Length(); ++i) {
    validate.Mask.SetByte(i, Bits.GetByte(i) == 0 ? 0x00 : 0xFF);
  }
  return validate;
}

// Mask and bits from two hex texts, both as long as the mask text gives.
TValidate MaskAndBits(const QString& Mask, const QString& Bits)
{
  TValidate validate;
  validate.Mask = HexBytes(Mask);
  validate.Bits = HexBytes(Bits);
  validate.Bits.SetByteArrayLength(validate.Mask.Length());
  return validate;
}

// Hex pairs, with dots between them allowed ("0D", "0D.0A").
bool IsHexBytesText(const QString& Text)
{
  QString digits = Text;
  digits.remove(QLatin1Char('.'));
  const auto isHexDigit = [](QChar C) {
    const QChar upper = C.toUpper();
    return (C >= u'0' && C <= u'9') || (upper >= u'A' && upper <= u'F');
  };
  return !digits.isEmpty() && digits.size() % 2 == 0 && std::all_of(digits.begin(), digits.end(), isHexDigit);
}

// A reply end given as hex pairs (ReplyEnd=0D, as files give a carriage
// return) is its bytes; any other text gives Other.
QByteArray HexReplyEndOr(const QString& Text, const QByteArray& Other)
{
  return IsHexBytesText(Text) ? HexBytes(Text).ByteArray() : Other;
}

// A status command's reply end: the text of "(" text ")" or hex pairs; any
// other form ends nothing.
QByteArray StatusReplyEnd(const QString& Text)
{
  if (IsParenthesized(Text) && Text.endsWith(QLatin1Char(')'))) {
    return ParenthesizedBytes(Text);
  }
  return HexReplyEndOr(Text, QByteArray());
}

// An empty or missing length is 0; any other text must be an integer.
int ReplyLengthOf(const QString& Text)
{
  return Text.isEmpty() ? 0 : StrictInteger(Text);
}

// A flag byte of a BYTE key; a key of another shape gives an empty entry.
TFlagByte ParseFlagByte(const QString& Text)
{
  const QStringList parts = Text.split(QLatin1Char('|'));
  if (parts.size() != 4) {
    MSG(QStringLiteral("Error read FlagByte from CAT-ini file!"), QStringLiteral("Error!"));
    return {};
  }
  return {StrictInteger(parts[0]), HexNumber(parts[1]), HexNumber(parts[2]), ParamNameToBit(parts[3])};
}

void ShowReadError(const QString& FileName)
{
  MSG(QStringLiteral("Can not open ") + FileName, QStringLiteral("Error"), mbOK | mbIconError);
}

}  // namespace

bool TValidate::Passes(const TQZByteArray& Data) const
{
  if (Bits.IsEmpty()) {
    return true;
  }
  if (Data.Length() != Bits.Length()) {
    return false;
  }
  for (int i = 0; i < Data.Length(); ++i) {
    if ((Data.GetByte(i) & Mask.GetByte(i)) != Bits.GetByte(i)) {
      return false;
    }
  }
  return true;
}

// ---- Value syntax

TQZByteArray ParseCommandBytes(const QString& Text)
{
  if (!IsParenthesized(Text)) {
    return HexBytes(Text);
  }
  QByteArray bytes = ParenthesizedBytes(Text);
  bytes.replace('.', '\0');
  return TQZByteArray(bytes);
}

TValidate ParseValidate(const QString& Text)
{
  if (Text.isEmpty()) {
    return {};
  }
  if (IsParenthesized(Text)) {
    const QByteArray chars = ParenthesizedBytes(Text.section(QLatin1Char('|'), 0, 0));
    TValidate validate;
    validate.Mask.SetByteArrayLength(int(chars.size()));
    validate.Bits.SetByteArrayLength(int(chars.size()));
    for (int i = 0; i < chars.size(); ++i) {
      const bool wildcard = chars[i] == '.';
      validate.Mask.SetByte(i, wildcard ? 0x00 : 0xFF);
      validate.Bits.SetByte(i, wildcard ? 0x00 : quint8(chars[i]));
    }
    return validate;
  }
  const QStringList parts = Text.split(QLatin1Char('|'));
  return parts.size() == 2 ? MaskAndBits(parts[0], parts[1]) : BitsWithOwnMask(HexBytes(parts[0]));
}

TValue ParseValue(const QString& Text)
{
  const QStringList parts = Text.split(QLatin1Char('|'));
  if (parts.size() < 5) {
    throw EConvertError(QStringLiteral("'%1' is not a value").arg(Text).toStdString());
  }
  TValue value;
  value.InUse = true;
  value.StartPos = StrictInteger(parts[0]);
  value.Length = StrictInteger(parts[1]);
  value.Format = StrToValueFormat(parts[2]);
  value.Multiply = StrToFloatLoose(parts[3], 0);
  value.Add = StrToFloatLoose(parts[4], 0);
  value.ParamID = parts.size() > 5 ? ParamNameToBit(parts[5]) : StateUnknown;
  return value;
}

TFlag ParseFlag(const QString& Text)
{
  const QStringList parts = Text.split(QLatin1Char('|'));
  TFlag flag;
  if (parts.size() == 2) {
    flag.Validate = ParseValidate(parts[0]);
  } else if (parts.size() == 3) {
    flag.Validate = MaskAndBits(parts[0], parts[1]);
  } else {
    throw EConvertError(QStringLiteral("'%1' is not a flag").arg(Text).toStdString());
  }
  flag.ParamID = ParamNameToBit(parts.last());
  return flag;
}

// ---- The file

TRigCommands::TRigCommands(const QString& FileName, bool CheckSetAnswer, bool NoStatusCommands)
{
  Clear();
  TQZIniFile file(FileName, true);
  file.SaveWhenExit = false;
  FIniFile = &file;
  FFileName = FileName;
  try {
    ReadSections(CheckSetAnswer, NoStatusCommands);
  } catch (const EConvertError& E) {
    qWarning("Rig file %s, section %s: %s", qPrintable(FileName), qPrintable(FSection), E.what());
    ShowReadError(FileName);
  }
  FIniFile = nullptr;
}

void TRigCommands::Clear()
{
  InitCommands.clear();
  StatusCommands.clear();
  SetCommands.fill(TRigCommand());
  ReadableParams = WriteableParams = 0;
}

void TRigCommands::ReadSections(bool CheckSetAnswer, bool NoStatusCommands)
{
  QStringList sections;
  FIniFile->GetSectionList(sections);
  for (const QString& section : sections) {
    FSection = section;
    const QString upper = section.toUpper();
    if (upper.startsWith(QLatin1String("INIT"))) {
      ReadInitCommandFromIniFile();
    } else if (upper.startsWith(QLatin1String("STATUS"))) {
      if (!NoStatusCommands) {
        ReadStatusCommandFromIniFile();
      }
    } else {
      ReadSetCommandFromIniFile(CheckSetAnswer);
    }
  }
}

// Blanks and tabs around a value belong to no command.
QString TRigCommands::Key(const char* Name) const
{
  return FIniFile->ReadString(FSection, QLatin1String(Name), QString()).trimmed();
}

bool TRigCommands::ReadCommandAndReply(TRigCommand& Command) const
{
  Command.CommandArray = ParseCommandBytes(Key("Command"));
  if (Command.CommandArray.IsEmpty()) {
    return false;
  }
  Command.Validate = ParseValidate(Key("Validate"));
  Command.ReplyLength = ReplyLengthOf(Key("ReplyLength"));
  return true;
}

void TRigCommands::ReadInitCommandFromIniFile()
{
  TRigCommand command;
  if (!ReadCommandAndReply(command)) {
    return;
  }
  command.InUse = true;
  InitCommands.push_back(command);
}

void TRigCommands::ReadStatusCommandFromIniFile()
{
  TRigCommand command;
  if (!ReadCommandAndReply(command)) {
    return;
  }
  if (command.ReplyLength == 0) {
    command.ReplyLength = command.Validate.Bits.Length();
  }
  command.ReplyEnd = StatusReplyEnd(Key("ReplyEnd"));
  for (const QString& text : PrefixedValues(QStringLiteral("VALUE"))) {
    const TValue value = ParseValue(text);
    if (KnownFormat(value, text, "the value is not read")) {
      command.GetValues.push_back(value);
      ReadableParams |= value.ParamID;
    }
  }
  for (const QString& text : PrefixedValues(QStringLiteral("FLAG"))) {
    command.Flags.push_back(ParseFlag(text));
    ReadableParams |= command.Flags.back().ParamID;
  }
  for (const QString& text : PrefixedValues(QStringLiteral("BYTE"))) {
    command.FlagBytes.push_back(ParseFlagByte(text));
    ReadableParams |= command.FlagBytes.back().ParamID;
  }
  command.InUse = true;
  StatusCommands.push_back(command);
}

void TRigCommands::ReadSetCommandFromIniFile(bool CheckSetAnswer)
{
  TRigCommand command;
  command.CommandArray = ParseCommandBytes(Key("Command"));
  if (command.CommandArray.IsEmpty()) {
    return;
  }
  if (CheckSetAnswer) {
    command.Validate = ParseValidate(Key("Validate"));
    command.ReplyLength = ReplyLengthOf(Key("ReplyLength"));
    // A set command's reply end in any other form is taken as it stands.
    const QString replyEnd = Key("ReplyEnd");
    command.ReplyEnd = HexReplyEndOr(replyEnd, EncodeText8(replyEnd));
  }
  const QString value = Key("Value");
  if (!value.isEmpty()) {
    command.SetValue = ParseValue(value);
    if (!KnownFormat(command.SetValue, value, "the command is not sent")) {
      return;
    }
  }
  command.InUse = true;
  command.ParamID = ParamNameToBit(FSection);
  WriteableParams |= command.ParamID;
  SetCommands[StrToParam(FSection)] = command;
}

// A number in a format this reader does not know would be sent as zeros or
// read as 0: such a value is left out, and the file's author told where.
bool TRigCommands::KnownFormat(const TValue& Value, const QString& Text, const char* Consequence) const
{
  if (Value.Format != vfNone) {
    return true;
  }
  AddToMessagesList(QStringLiteral("Rig file ") + QFileInfo(FFileName).fileName() + QStringLiteral(", section [") +
                    FSection + QStringLiteral("]: unknown value format \"") + Text.section(QLatin1Char('|'), 2, 2) +
                    QStringLiteral("\"; ") + QLatin1String(Consequence));
  return false;
}

QStringList TRigCommands::PrefixedValues(const QString& Prefix) const
{
  QStringList lines;
  FIniFile->ReadSection(FSection, lines);
  QStringList values;
  for (const QString& line : lines) {
    if (line.startsWith(Prefix, Qt::CaseInsensitive)) {
      values.append(line.section(QLatin1Char('='), 1).trimmed());
    }
  }
  return values;
}

// ---- Parameter names

TRigParam StrToParam(const QString& S)
{
  for (int i = 0; i < RigParamCount; ++i) {
    if (S.compare(QLatin1String(ParamNames[i]), Qt::CaseInsensitive) == 0) {
      return TRigParam(i);
    }
  }
  return pmNone;
}

QString ParamToStr(TRigParam Param)
{
  return QString::fromLatin1(ParamNames[Param]);
}

quint32 ParamNameToBit(const QString& Name)
{
  const QString upper = Name.toUpper();
  for (int i = 0; i < RigParamCount; ++i) {
    if (upper == TableName(i)) {
      return ParamBit(TRigParam(i));
    }
  }
  return StateUnknown;
}

QString ParamBitToName(quint32 Bit)
{
  for (int i = 0; i < RigParamCount; ++i) {
    if (Bit == ParamBit(TRigParam(i))) {
      return TableName(i);
    }
  }
  return QStringLiteral("UNKNOWN");
}

QString ModeGroupName(quint32 ModeBit)
{
  const TModeNames* mode = FindMode(ModeBit);
  return mode ? QString::fromLatin1(mode->Group) : QString();
}

QString ModeParamName(quint32 ModeBit)
{
  const TModeNames* mode = FindMode(ModeBit);
  return mode ? QString::fromLatin1(mode->Name) : QString();
}
