// The transmit pane of the digital-mode terminal: the transmit position,
// inserting text with files, value tags and leading commands, the commands
// that act when the transmission reaches them, the after-receive actions,
// the macro buttons' text and automatic CQ.

#include "digital/DigitalTerminal.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "Utils/UTCTime.h"
#include "logstore/LogDataModule.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "station/GetCharThread.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace {

const QString MacrosSection = QStringLiteral("DigitalMacros");
const QString LineBreak = QStringLiteral("\r\n");
const QString DefaultAutoCQ = QStringLiteral(
    "[TX]CQ CQ CQ DE [MYCALL] [MYCALL] [MYCALL][LF]CQ CQ CQ DE [MYCALL] [MYCALL] [MYCALL][LF]CQ CQ CQ DE [MYCALL] "
    "[MYCALL] [MYCALL][LF]PSE K[RX]");
constexpr int DefaultAutoCQInt = 10;
// The MMVARI control needs a moment after the last character before it
// leaves transmit.
constexpr int MMVariRXDelayMs = 50;

QString AutoCQText(const TQZIniFile* file)
{
  const QString text =
      file != nullptr ? file->ReadString(MacrosSection, QStringLiteral("AutoCQ"), QString()) : QString();
  return text.isEmpty() ? DefaultAutoCQ : text;
}

int AutoCQInt(const TQZIniFile* file)
{
  return file != nullptr ? file->ReadInteger(MacrosSection, QStringLiteral("AutoCQInt"), DefaultAutoCQInt)
                         : DefaultAutoCQInt;
}

// Outside text (an edit, a log field) as plain text: without brackets it can
// never become a command.
QString Plain(QString Text)
{
  Text.remove(QLatin1Char('['));
  Text.remove(QLatin1Char(']'));
  return Text;
}

void ReplaceTag(QString& S, const char* Tag, const QString& Value)
{
  const QString tag = QLatin1Char('[') + QLatin1String(Tag) + QLatin1Char(']');
  if (S.contains(tag, Qt::CaseInsensitive)) {
    S.replace(tag, Value, Qt::CaseInsensitive);
  }
}

// A transmit-time "[DATE:pattern]" or "[TIME:pattern]": the pattern with an
// hour offset "(n)" taken out, filled with the local time moved by it.
QString DateTimeTagValue(bool IsDate, const QString& Argument)
{
  // Takes out the first "(n)": "hh:mm(2)" becomes the pattern "hh:mm" with 2 hours added.
  static const QRegularExpression offset(QStringLiteral("\\(([^)]*)\\)"));
  QString pattern = Argument;
  int hours = 0;
  const QRegularExpressionMatch match = offset.match(pattern);
  if (match.hasMatch()) {
    hours = StrToIntLoose(match.captured(1));
    pattern.remove(match.capturedStart(), match.capturedLength());
  }
  // The offset moves date and time together, so at 23:30 an offset of 2 gives the next day's date.
  const QDateTime when = QDateTime::currentDateTime().addSecs(qint64(hours) * 3600);
  if (pattern.isEmpty()) {
    return IsDate ? QLocale::system().toString(when.date(), QLocale::ShortFormat)
                  : QLocale::system().toString(when.time(), QLocale::ShortFormat);
  }
  return IsDate ? FormatDateByPattern(pattern, false, when.date()) : FormatTimeByPattern(pattern, false, when.time());
}

// Every value tag through the shared expander; a control command, with or
// without its argument, stays for the leading and transmit-time steps.
void ExpandValueTags(QString& S, TMacroContext& Macros)
{
  qsizetype open = S.indexOf(QLatin1Char('['));
  while (open >= 0) {
    const qsizetype close = S.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) {
      return;
    }
    const QString inner = S.mid(open + 1, close - open - 1);
    // The part before the first colon is looked up, so a command with an argument is recognised
    // too; it is skipped whole and left in the text.
    if (MacroCommandIndex(inner.section(QLatin1Char(':'), 0, 0)) > 0) {
      open = S.indexOf(QLatin1Char('['), close);
      continue;
    }
    QString value = S.mid(open, close - open + 1);
    ExpandMacroVariables(value, Macros);
    S.replace(open, close - open + 1, value);
    // The search goes on behind the inserted value, so brackets inside a value are not expanded
    // again and the loop cannot run forever.
    open = S.indexOf(QLatin1Char('['), open + value.size());
  }
}

}  // namespace

TQZIniFile* TDigitalTerminal::MacroFile() const
{
  return FMacros.MacroFile(QStringLiteral("DIGITAL"));
}

// ---- Transmit position

void TDigitalTerminal::SetTxPosition(int Value)
{
  TTxText& pane = FView.TxText();
  // Position 0 always empties the pane, also when nothing was sent yet.
  if (Value <= 0) {
    pane.Clear();
    return;
  }
  const int current = pane.ReadOnlyPos();
  if (Value == current) {
    return;
  }
  pane.SetReadOnlyPos(std::min(Value, int(pane.Text().size())), current);
}

int TDigitalTerminal::GetTxPosition() const
{
  return FView.TxText().ReadOnlyPos();
}

// ---- Inserting text

bool TDigitalTerminal::InsertFiles(QString& S)
{
  const QString open = QStringLiteral("[FILE:");
  for (qsizetype start = S.indexOf(open); start >= 0; start = S.indexOf(open, start)) {
    const qsizetype close = S.indexOf(QLatin1Char(']'), start);
    if (close < 0) {
      // A tag without its closing bracket stays as plain text and does not count as a failure.
      return true;
    }
    const QString path = S.mid(start + open.size(), close - start - open.size()).trimmed();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      MSG(QStringLiteral("Can not read the file \"%1\":\r\n%2").arg(path, file.errorString()), QStringLiteral("Error!"),
          mbOK | mbIconError, false);
      return false;
    }
    // Line ends are unified and the final one is dropped: "a\nb\r\n" gives "a\r\nb".
    QStringList lines = DecodeText8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
      if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
      }
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) {
      lines.removeLast();
    }
    const QString content = lines.join(LineBreak);
    S.replace(start, close - start + 1, content);
    // Skips the inserted text, so a file tag inside a file is not followed and a file naming
    // itself cannot loop.
    start += content.size();
  }
  return true;
}

QString TDigitalTerminal::LastQSOText()
{
  TLogDataModule* module = FLinks != nullptr ? FLinks->LogModule() : nullptr;
  if (module == nullptr) {
    return QString();
  }
  try {
    // Rows come oldest first and each overwrites the last, so the newest contact remains; without
    // a match the text stays empty.
    TSqlStatement query = module->LogConnection.Prepare(
        QStringLiteral("SELECT KeyField, Call, DateQSO, TimeQSO, BandADIF, Mode FROM ") +
        QuoteSqlName(module->LogName()) +
        QStringLiteral(" WHERE Call = ?1 ORDER BY CAST(DateQSO AS INTEGER) ASC, TimeQSO ASC"));
    query.Bind(1, FView.Field(dfCall));
    QString last;
    while (query.Step()) {
      last = QStringLiteral("Last QSO ") +
             FormatDateByPattern(QStringLiteral("DD MMM YYYY"), false, SerialToDate(query.ColumnDouble(2))) +
             QLatin1Char(' ') + query.ColumnText(4) + QLatin1Char(' ') + query.ColumnText(5);
    }
    return last;
  } catch (const std::exception& Error) {
    EngineMessage(QStringLiteral("[LASTQSO]: ") + QString::fromUtf8(Error.what()));
    return QString();
  }
}

QString TDigitalTerminal::ExpandDigitalMacros(QString S)
{
  // The tag replaces the whole text, not just itself, by the automatic CQ text and switches
  // automatic CQ on.
  if (S.contains(QStringLiteral("[AUTOCQ]"))) {
    SetAutoCQ(true);
    S = AutoCQText(MacroFile());
  }
  // Joins macros into one transmission: "[TX]CQ[RX][TX]K[RX]" becomes "[TX]CQK[RX]", without a
  // drop to receive in between.
  for (const char* pair : {"[RX][TX]", "[TX][RX]"}) {
    S.remove(QLatin1String(pair), Qt::CaseInsensitive);
  }
  const auto orDefault = [this](TTerminalField Field, const char* Default) {
    const QString text = Plain(FView.Field(Field));
    return text.isEmpty() ? QString::fromLatin1(Default) : text;
  };
  // A plain date or time tag is filled here, at insertion, in UTC; ExecuteDateTimeTag fills one
  // with a pattern in local time.
  const QDateTime now = NowUTC();
  ReplaceTag(S, "CALL", Plain(FView.Field(dfCall)));
  ReplaceTag(S, "NAME", orDefault(dfName, "OM"));
  ReplaceTag(S, "QTH", Plain(FView.Field(dfQTH)));
  ReplaceTag(S, "RSTS", orDefault(dfRSTS, "599"));
  ReplaceTag(S, "RSTR", orDefault(dfRSTR, "599"));
  ReplaceTag(S, "LF", LineBreak);
  ReplaceTag(S, "KHZ", QString::number(std::llround(double(FRadios->FreqRx()) / 1000.0)));
  ReplaceTag(S, "MODE", FRadios->ModeName());
  ReplaceTag(S, "BAND", FRadios->BandTx());
  ReplaceTag(S, "DATE", QLocale::system().toString(now.date(), QLocale::ShortFormat));
  ReplaceTag(S, "TIME", QLocale::system().toString(now.time(), QLocale::ShortFormat));
  ReplaceTag(S, "GD", GetGreetingForTime(FView.Field(dfCall)));
  if (S.contains(QStringLiteral("[LASTQSO]"), Qt::CaseInsensitive)) {
    ReplaceTag(S, "LASTQSO", LastQSOText());
  }
  // Runs last, so the terminal's own values win over the shared ones for the same tag.
  ExpandValueTags(S, FMacros);
  return S;
}

bool TDigitalTerminal::RunLeadingCommands(QString& S, bool& TxAsked)
{
  int length = 0;
  QString name, argument;
  // Each command found is cut from the front until text comes first: "[TX]CQ" leaves "CQ" with
  // TxAsked set. The switch to transmit is left to the caller, because the text is not in the pane
  // yet.
  while (ParseCommandMacros(S, length, name, argument, FMacros)) {
    S.remove(0, length);
    if (name == QLatin1String("TX")) {
      TxAsked = true;
    } else if (name == QLatin1String("TXCLEAR") || name == QLatin1String("TXANDCLEAR")) {
      FView.ClearRxPane();
      TxAsked = true;
    }
  }
  return true;
}

void TDigitalTerminal::AddTextToTxWindow(const QString& S, bool Clear)
{
  QString text = S;
  // Files go in before the tags are expanded, so tags inside a file work too. If one cannot be
  // read, the pane stays untouched.
  if (!InsertFiles(text)) {
    return;
  }
  text = ExpandDigitalMacros(text);
  bool txAsked = false;
  RunLeadingCommands(text, txAsked);
  // A bare "[TX]" leaves no text but must still start the transmission.
  if (text.isEmpty() && !txAsked) {
    return;
  }
  TTxText& pane = FView.TxText();
  if (Clear) {
    SetTxPosition(0);
  } else {
    pane.SetCaret(int(pane.Text().size()));
  }
  // Text put before the transmit position would never be sent, so the position moves back to the
  // caret.
  if (pane.Caret() < pane.ReadOnlyPos()) {
    SetTxPosition(pane.Caret());
  }
  const int caret = pane.Caret();
  pane.Replace(caret, 0, text);
  pane.SetCaret(caret + int(text.size()));
  // Comes last, so that the engine finds the text when it starts to send.
  if (txAsked) {
    TX();
  }
}

// ---- Taking text to send

QString TDigitalTerminal::GetTextToSend()
{
  const QString text = FView.TxText().Text();
  const int position = GetTxPosition();
  // Takes the text up to the next bracket: "CQ [RX]" returns "CQ " and moves the position to 3. A
  // bracket right at the position gives an empty piece, and the position stays until RunTxCommands
  // has dealt with it.
  qsizetype end = text.indexOf(QLatin1Char('['), position);
  if (end < 0) {
    end = text.size();
  }
  const QString piece = text.mid(position, end - position);
  if (!piece.isEmpty()) {
    SetTxPosition(int(end));
  }
  return piece;
}

QChar TDigitalTerminal::GetNextTxChar()
{
  RunTxCommands();
  // Read after the commands, since they may have moved the position or changed the text.
  const QString text = FView.TxText().Text();
  const int position = GetTxPosition();
  if (position >= text.size()) {
    return QChar();
  }
  SetTxPosition(position + 1);
  return text[position];
}

void TDigitalTerminal::RunTxCommands()
{
  // Commands can follow each other directly, so the loop goes on until text comes first or a
  // bracket turns out not to be a command.
  while (true) {
    const QString text = FView.TxText().Text();
    const int position = GetTxPosition();
    if (position >= text.size() || text[position] != QLatin1Char('[') || !ExecuteTxCommand()) {
      return;
    }
  }
}

void TDigitalTerminal::ReturnToReceive()
{
  if (FEngineType == etMMVari) {
    // The terminal is looked up again when the timer fires, because it may be gone by then.
    QTimer::singleShot(MMVariRXDelayMs, [] {
      if (DigitalTerminal() != nullptr) {
        DigitalTerminal()->RX();
      }
    });
    return;
  }
  RX();
}

bool TDigitalTerminal::ExecuteDateTimeTag()
{
  const QString text = FView.TxText().Text();
  const int position = GetTxPosition();
  const QString rest = text.mid(position);
  const bool isDate = rest.startsWith(QStringLiteral("[DATE"), Qt::CaseInsensitive);
  if (!isDate && !rest.startsWith(QStringLiteral("[TIME"), Qt::CaseInsensitive)) {
    return false;
  }
  const qsizetype close = rest.indexOf(QLatin1Char(']'));
  if (close < 0) {
    return false;
  }
  // Both tags start with five characters. "[TIME:hh:mm]" leaves ":hh:mm", whose colon is cut
  // below, while "[TIMER]" leaves "R" and is refused.
  const QString inner = rest.mid(5, close - 5);
  if (!inner.isEmpty() && !inner.startsWith(QLatin1Char(':'))) {
    return false;  // another word that begins like the tag
  }
  FView.TxText().Replace(position, int(close) + 1, DateTimeTagValue(isDate, inner.mid(1)));
  return true;
}

bool TDigitalTerminal::ExecuteTxCommand()
{
  const int position = GetTxPosition();
  const QString rest = FView.TxText().Text().mid(position);
  int length = 0;
  QString name, argument;
  if (!ParseCommandMacros(rest, length, name, argument, FMacros)) {
    // Date and time tags are filled in and sent next; any other "[" is
    // sent as text.
    ExecuteDateTimeTag();
    // False also after a filled-in tag, which makes RunTxCommands stop and let the text go out.
    return false;
  }
  // Passed before acting, so the command is not run twice and a clear below has the last word.
  SetTxPosition(position + length);
  if (name == QLatin1String("RX")) {
    // Flags only gather here; AfterRXActions acts on them and resets them.
    FMacrosAfterRX |= AfterRXFlags(argument);
    ReturnToReceive();
  } else if (name == QLatin1String("RXCLEAR") || name == QLatin1String("RXANDCLEAR")) {
    FMacrosAfterRX |= arClear;
    ReturnToReceive();
  } else if (name == QLatin1String("RXSAVE")) {
    FMacrosAfterRX |= arSave;
    ReturnToReceive();
  } else if (name == QLatin1String("CLEARRX")) {
    FView.ClearRxPane();
  } else if (name == QLatin1String("CLEARTX")) {
    // Empties the whole pane, so text behind the command is lost as well.
    SetTxPosition(0);
  } else if (name == QLatin1String("SETMODE") && FEngine != nullptr) {
    FEngine->SetModeByName(argument);
  }
  // "SAVE" has been stored by the shared executor already; the QSO button
  // is not clicked again, so the contact is stored once.
  return true;
}

void TDigitalTerminal::AfterRXActions()
{
  if (FMacrosAfterRX != 0) {
    if (FMacrosAfterRX & arClear) {
      SetTxPosition(0);
    }
    if (FMacrosAfterRX & arSave) {
      QSOClick();
    }
    if (FMacrosAfterRX & arFocusEntry) {
      ActiveCall().FocusEntry();
    }
    FMacrosAfterRX = 0;
  }
  // The pause between calls is counted from the return to receive, not from the start of the
  // transmission.
  if (AutoCQ()) {
    FAutoCQTimer->start();
  }
}

// ---- Macro buttons

void TDigitalTerminal::MacroButtonClick(const QString& Key, quint32 Mods)
{
  // Switched off before the text is added, so a macro with "[AUTOCQ]" can switch it on again.
  if (AutoCQ()) {
    SetAutoCQ(false);
  }
  AddTextToTxWindow(ReadMacroString(MacroFile(), MacrosSection, Key, Mods), false);
}

// ---- Automatic CQ

void TDigitalTerminal::SetAutoCQ(bool Value)
{
  FAfterAutoCQCall.clear();
  if (Value) {
    RefreshCaption(QStringLiteral(" (AutoCQ)"));
    // Holds the timer ticks left; the timer itself is started in AfterRXActions.
    FAutoCQTag = AutoCQInt(MacroFile());
    return;
  }
  RefreshCaption(QString());
  FAutoCQTag = 0;
  FAutoCQTimer->stop();
}

bool TDigitalTerminal::AutoCQTimerActive() const
{
  return FAutoCQTimer->isActive();
}

void TDigitalTerminal::AutoCQTimerTimer()
{
  // With an interval of 10, nine ticks show 9 down to 1 and the tenth acts.
  --FAutoCQTag;
  if (FAutoCQTag > 0) {
    RefreshCaption(QStringLiteral(" (AutoCQ %1)").arg(FAutoCQTag));
    return;
  }
  FAutoCQTimer->stop();
  FAutoCQTag = AutoCQInt(MacroFile());
  RefreshCaption(QStringLiteral(" (AutoCQ)"));
  if (!FAfterAutoCQCall.isEmpty()) {
    const QString call = FAfterAutoCQCall;
    // The own call is not entered as the other station, yet automatic CQ ends all the same.
    if (call != MyData.GetCallsign()) {
      FView.SetField(dfCall, call);
    }
    SetAutoCQ(false);
    return;
  }
  // Clears the pane first, so earlier CQ texts do not pile up.
  AddTextToTxWindow(AutoCQText(MacroFile()), true);
}

void TDigitalTerminal::StartAutoCQ()
{
  // One tick left makes the call below act at once instead of after a full interval.
  FAutoCQTag = 1;
  AutoCQTimerTimer();
  // The call above can end with automatic CQ off, when a marked call was waiting, so it is
  // switched on afterwards.
  SetAutoCQ(true);
}
