#include "station/Macros.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "platform/CodePage.h"
#include "platform/MainThreadCall.h"
#include "station/MacroSettings.h"
#include "station/Trx.h"

#include <QRegularExpression>

namespace {

// Function-key values may name further function keys; this bounds a macro
// that names itself, directly or through others.
constexpr int MaxMacroNesting = 8;

// The key the QSO entry clears its fields with.
constexpr int WipeKey = 192;

void SaveQSO(TMacroContext& Context)
{
  if (Context.ContestIsOpen()) {
    Context.AppendQSOInLog();
  } else {
    Context.SaveEntryQSO();
  }
}

void SetFrequencyKHz(TTrxData& Radio, const QString& Argument)
{
  bool ok = false;
  const qulonglong kHz = Argument.trimmed().toULongLong(&ok);
  if (!ok) {
    MSG(QStringLiteral("'%1' is not a valid frequency in kHz.").arg(Argument), QStringLiteral("Error"),
        mbOK | mbIconError, false);
    return;
  }
  Radio.SetTrxFreqTx(kHz * 1000);
}

// The commands that act on the active radio.
void ExecuteRadioCommand(const QString& Name, const QString& Argument)
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (radio == nullptr) {
    return;
  }
  if (Name == QLatin1String("SETFREQ")) {
    SetFrequencyKHz(*radio, Argument);
  } else if (Name == QLatin1String("CATMODE")) {
    radio->SetModeName(Argument, radio->TrxFreqTx());
  } else if (Name == QLatin1String("CATCMD")) {
    radio->SendCustomCommand(EncodeText8(Argument), QByteArrayLiteral("|"));
  } else if (Name == QLatin1String("TUNE_ON")) {
    radio->SetTune(true);
  } else if (Name == QLatin1String("TUNE_OFF")) {
    radio->SetTune(false);
  } else if (Name == QLatin1String("TUNE")) {
    radio->SetTune(!radio->Tune());
  } else if (Name == QLatin1String("ALIGN")) {
    radio->BackEnd().AlignPanorama(radio->TrxFreqRx());
  }
}

QString ContestVariableValue(const QString& Name, const TMacroContext& Context)
{
  static const QStringList names = {QStringLiteral("MYCALL"), QStringLiteral("CALL"),     QStringLiteral("NRSEND"),
                                    QStringLiteral("NRRCV"),  QStringLiteral("NRRCV2"),   QStringLiteral("RSTR"),
                                    QStringLiteral("RSTS"),   QStringLiteral("NUMBERQSO")};
  return names.contains(Name) ? Context.ContestValue(Name) : QString();
}

// 1 ... 12 for "F1" ... "F12", else 0.
int FunctionKeyNumber(const QString& Name)
{
  static const QRegularExpression key(QStringLiteral("^F([1-9]|1[0-2])$"));
  const QRegularExpressionMatch match = key.match(Name);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString FunctionKeyMacro(const QString& Name, const TMacroContext& Context)
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (radio == nullptr) {
    return QString();
  }
  const QString group = radio->TrxDXCCMode();
  QString section;
  if (group == QLatin1String("CW")) {
    section = QStringLiteral("CWMacros");
  } else if (group == QLatin1String("DIGITAL")) {
    section = QStringLiteral("DigitalMacros");
  } else {
    return QString();
  }
  return ReadMacroString(Context.MacroFile(group), section, Name, GetModifierKeysState());
}

// False when the QSO entry shows no field of that name.
bool EntryFieldValue(const QString& Name, QString& Value, const TMacroContext& Context)
{
  if (!Context.EntryFieldText(Name, Value)) {
    return false;
  }
  if (Name == QLatin1String("NAME") && Value.isEmpty()) {
    Value = QStringLiteral("OM");
  }
  return true;
}

QString GeneralVariableValue(const QString& Name, const TMacroContext& Context)
{
  if (Name == QLatin1String("MYCALL")) {
    return MyData.GetCallsign();
  }
  if (Name == QLatin1String("MYNAME")) {
    return MyData.GetName();
  }
  if (Name == QLatin1String("MYQTH")) {
    return MyData.GetQTH();
  }
  if (Name == QLatin1String("MYLOC")) {
    return MyData.GetLocator();
  }
  if (Name == QLatin1String("GD")) {
    return GetGreetingForTime(ActiveCall().GetQSOEntryCall());
  }
  if (Name == QLatin1String("CALL")) {
    return ActiveCall().GetQSOEntryCall();
  }
  if (Name == QLatin1String("NEXTCALL")) {
    return Context.NextCall();
  }
  QString text;
  if (EntryFieldValue(Name, text, Context)) {
    return text;
  }
  return FunctionKeyNumber(Name) > 0 ? FunctionKeyMacro(Name, Context) : QString();
}

// Outside text (a call, a name, a field) as plain text: without brackets it
// can name neither a command nor a variable.
QString WithoutBrackets(QString Value)
{
  Value.remove(QLatin1Char('['));
  Value.remove(QLatin1Char(']'));
  return Value;
}

void ExpandAtDepth(QString& Text, int Depth, TMacroContext& Context)
{
  qsizetype open = Text.indexOf(QLatin1Char('['));
  while (open >= 0) {
    const qsizetype close = Text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) {
      return;
    }
    const QString name = Text.mid(open + 1, close - open - 1);
    if (MacroCommandIndex(name) > 0) {
      open = Text.indexOf(QLatin1Char('['), close);
      continue;
    }
    QString value = MacroVariableValue(name, Context);
    if (FunctionKeyNumber(name) > 0 && Depth < MaxMacroNesting) {
      ExpandAtDepth(value, Depth + 1, Context);
    } else {
      value = WithoutBrackets(value);  // a function key past the nesting limit
    }
    Text.replace(open, close - open + 1, value);
    open = Text.indexOf(QLatin1Char('['), open + value.size());
  }
}

}  // namespace

const QStringList& MacroCommands()
{
  static const QStringList commands = {
      QStringLiteral("TX"),       QStringLiteral("RX"),         QStringLiteral("RXSAVE"),  QStringLiteral("SAVE"),
      QStringLiteral("RXCLEAR"),  QStringLiteral("RXANDCLEAR"), QStringLiteral("TXCLEAR"), QStringLiteral("TXANDCLEAR"),
      QStringLiteral("AUTOCQ"),   QStringLiteral("SETFREQ"),    QStringLiteral("CATMODE"), QStringLiteral("SETMODE"),
      QStringLiteral("CATCMD"),   QStringLiteral("CLEARTX"),    QStringLiteral("CLEARRX"), QStringLiteral("WIPE"),
      QStringLiteral("SETSPEED"), QStringLiteral("TXFOCUS"),    QStringLiteral("TUNE_ON"), QStringLiteral("TUNE_OFF"),
      QStringLiteral("TUNE"),     QStringLiteral("ALIGN")};
  return commands;
}

int MacroCommandIndex(const QString& Name)
{
  const qsizetype index = MacroCommands().indexOf(Name);
  return index < 0 ? -1 : int(index) + 1;
}

void ExecuteMacroCommand(const QString& Name, const QString& Argument, TMacroContext& Context)
{
  if (Name == QLatin1String("SAVE")) {
    SaveQSO(Context);
  } else if (Name == QLatin1String("WIPE")) {
    Context.EntryKeyDown(WipeKey);
  } else {
    ExecuteRadioCommand(Name, Argument);
  }
}

void CommandMacros(const QString& Name, const QString& Argument, TMacroContext& Context)
{
  if (IsMainThread()) {
    ExecuteMacroCommand(Name, Argument, Context);
  } else {
    RunOnMainThreadAndWait([&] { ExecuteMacroCommand(Name, Argument, Context); });
  }
}

bool ParseCommandMacros(const QString& Text, int& Length, QString& Name, QString& Argument, TMacroContext& Context)
{
  if (Text.isEmpty() || Text[0] != QLatin1Char('[')) {
    return false;
  }
  Length = 0;
  int depth = 0;
  for (qsizetype i = 1; i < Text.size() && Length == 0; ++i) {
    if (Text[i] == QLatin1Char('[')) {
      ++depth;
    } else if (Text[i] == QLatin1Char(']')) {
      if (depth == 0) {
        Length = int(i) + 1;
      } else {
        --depth;
      }
    }
  }
  if (Length == 0) {
    return false;
  }
  const QString inner = Text.mid(1, Length - 2);
  const qsizetype colon = inner.indexOf(QLatin1Char(':'));
  Name = colon < 0 ? inner : inner.left(colon);
  Argument = colon < 0 ? QString() : inner.mid(colon + 1);
  if (!Argument.isEmpty()) {
    ExpandMacroVariables(Argument, Context);
  }
  if (MacroCommandIndex(Name) < 0) {
    return false;
  }
  CommandMacros(Name, Argument, Context);
  return true;
}

void ExpandMacroVariables(QString& Text, TMacroContext& Context)
{
  ExpandAtDepth(Text, 0, Context);
}

QString MacroVariableValue(const QString& Name, TMacroContext& Context)
{
  if (MacroCommandIndex(Name) > 0) {
    return QString();
  }
  if (Context.ContestWindowExists()) {
    return WithoutBrackets(ContestVariableValue(Name, Context));
  }
  const QString value = GeneralVariableValue(Name, Context);
  // The operator's own macros keep their groups; everything else is outside
  // text.
  return FunctionKeyNumber(Name) > 0 ? value : WithoutBrackets(value);
}
