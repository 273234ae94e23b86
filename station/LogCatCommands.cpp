#include "station/LogCatCommands.h"

#include "station/RigParams.h"
#include "station/Trx.h"

#include <array>
#include <utility>

namespace {

// The commands that change the radio or read its VFO: run on the main thread.
// Every other command is a query; one the emulation does not know is refused.
const std::array<QByteArray, 7> SetPrefixes = {"FA", "FB", "MD", "RX", "TX", "FR", "FT"};
// The queries whose answer is fixed or made from the radio's state.
const std::array<std::pair<QByteArray, QByteArray>, 4> FixedAnswers = {
    {{"ID", "ID015;"}, {"FW", "FW0005;"}, {"IS", "IS 3000;"}, {"PS", "PS;"}}};

const std::array<std::pair<char, TRigParam>, 8> ModeDigits = {{{'1', pmSSB_L},
                                                               {'2', pmSSB_U},
                                                               {'3', pmCW_U},
                                                               {'4', pmFM},
                                                               {'5', pmAM},
                                                               {'6', pmDIG_L},
                                                               {'7', pmCW_L},
                                                               {'9', pmDIG_U}}};

constexpr int FreqDigits = 11;

bool HasPrefix(const QByteArray& Command, const QByteArray& Prefix)
{
  return Command.startsWith(Prefix);
}

template <size_t N>
bool HasOneOf(const QByteArray& Command, const std::array<QByteArray, N>& Prefixes)
{
  for (const QByteArray& prefix : Prefixes) {
    if (HasPrefix(Command, prefix)) {
      return true;
    }
  }
  return false;
}

bool IsFreqQuery(const QByteArray& Command)
{
  return Command == "FA" || Command == "FB";
}

QByteArray FreqText(quint64 Hz)
{
  return QByteArray::number(Hz).rightJustified(FreqDigits, '0');
}

// VFO and split positions of the IF answer.
QByteArray VfoSplitText(const TLogCatRadioState& State)
{
  if (State.Vfo == ParamBit(pmVfoAA)) {
    return "000";
  }
  if (State.Vfo == ParamBit(pmVfoBB)) {
    return "100";
  }
  const bool ab = State.Vfo == ParamBit(pmVfoAB);
  if (State.TxOn) {
    return ab ? "101" : "001";
  }
  return ab ? "001" : "101";
}

bool IsVfoOneOf(quint32 Vfo, std::initializer_list<TRigParam> Params)
{
  for (TRigParam param : Params) {
    if (Vfo == ParamBit(param)) {
      return true;
    }
  }
  return false;
}

// The digits after the two command letters as a number; false when they are
// not all digits or do not fit.
bool ParseValue(const QByteArray& Command, quint64& Value)
{
  const QByteArray digits = Command.mid(2);
  for (char c : digits) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  bool ok = false;
  Value = digits.toULongLong(&ok);
  return ok;
}

// The third character as a digit, the only one these commands read.
bool ThirdDigit(const QByteArray& Command, char& Digit)
{
  Digit = Command.size() > 2 ? Command.at(2) : '\0';
  return Digit >= '0' && Digit <= '9';
}

QByteArray SetFrequency(TTrxData& Radio, const QByteArray& Command)
{
  quint64 hz = 0;
  if (!ParseValue(Command, hz)) {
    return LogCatRefusal;
  }
  Radio.SetTrxFreqTx(hz);
  return {};
}

QByteArray SetMode(TTrxData& Radio, const QByteArray& Command)
{
  char digit = 0;
  if (!ThirdDigit(Command, digit)) {
    return LogCatRefusal;
  }
  for (const auto& [modeDigit, param] : ModeDigits) {
    if (modeDigit == digit) {
      Radio.SetTrxMode(ParamBit(param));
    }
  }
  return {};
}

QByteArray VfoCommand(TTrxData& Radio, const QByteArray& Command)
{
  if (Command == "FR") {
    return IsVfoOneOf(Radio.Vfo(), {pmVfoBA, pmVfoBB, pmVfoB}) ? "FR1;" : "FR0;";
  }
  if (HasPrefix(Command, "FR")) {
    return {};
  }
  if (Command == "FT") {
    return IsVfoOneOf(Radio.Vfo(), {pmVfoAB, pmVfoBB, pmVfoB}) ? "FT1;" : "FT0;";
  }
  char digit = 0;
  if (!ThirdDigit(Command, digit)) {
    return LogCatRefusal;
  }
  Radio.SetVfo(ParamBit(digit != '0' ? pmVfoAB : pmVfoAA));
  return {};
}

}  // namespace

TLogCatRadioState LogCatRadioState(const TTrxData& Radio)
{
  return {Radio.TrxFreqRx(), Radio.TrxMode(), Radio.Vfo(), Radio.TxOn()};
}

TLogCatAction LogCatCommandAction(const QByteArray& Command)
{
  if (HasPrefix(Command, "AI")) {
    return lcaPurge;
  }
  const bool query = Command == "ID" || Command == "IF" || IsFreqQuery(Command) || Command == "MD" || Command == "FW" ||
                     Command == "IS" || Command == "PS";
  if (!query && HasOneOf(Command, SetPrefixes)) {
    return lcaSetCommand;
  }
  return lcaAnswer;
}

bool LogCatCommandNeedsState(const QByteArray& Command)
{
  return Command == "IF" || IsFreqQuery(Command) || Command == "MD";
}

QByteArray LogCatAnswer(const QByteArray& Command, const TLogCatRadioState& State)
{
  for (const auto& [query, answer] : FixedAnswers) {
    if (Command == query) {
      return answer;
    }
  }
  if (Command == "IF") {
    return LogCatIFAnswer(State);
  }
  if (IsFreqQuery(Command)) {
    return Command + FreqText(State.FreqRx) + ';';
  }
  if (Command == "MD") {
    return QByteArray("MD") + LogCatModeDigit(State.Mode) + ';';
  }
  // An unknown command, or a known query with something after it.
  return LogCatRefusal;
}

QByteArray LogCatIFAnswer(const TLogCatRadioState& State)
{
  return QByteArray("IF") + FreqText(State.FreqRx) + "00000+200000000" + (State.TxOn ? '1' : '0') +
         LogCatModeDigit(State.Mode) + VfoSplitText(State) + "0000;";
}

char LogCatModeDigit(quint32 Mode)
{
  for (const auto& [digit, param] : ModeDigits) {
    if (Mode == ParamBit(param)) {
      return digit;
    }
  }
  return '0';
}

QByteArray DoLogCatSetCommand(TTrxData& Radio, const QByteArray& Command)
{
  if (HasPrefix(Command, "FA") || HasPrefix(Command, "FB")) {
    return SetFrequency(Radio, Command);
  }
  if (HasPrefix(Command, "MD")) {
    return SetMode(Radio, Command);
  }
  if (HasPrefix(Command, "RX") || HasPrefix(Command, "TX")) {
    Radio.SetTxOn(HasPrefix(Command, "TX"));
    return {};
  }
  if (HasPrefix(Command, "FR") || HasPrefix(Command, "FT")) {
    return VfoCommand(Radio, Command);
  }
  return {};
}
