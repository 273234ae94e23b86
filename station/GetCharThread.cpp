/*
 * Feeds the CW window's text to a keyer, a small piece at a time, so that text can still be typed
 * or changed just ahead of the sending position. Execute runs one of two loops on the worker
 * thread, for the keying server or for the WinKeyer. Each loop waits until its keyer has room,
 * then has FetchChars run on the main thread, where NextChar resolves macros inside the window's
 * text. The piece comes back in FCharsToSend, which the worker reads once the synchronized call
 * has returned. An end mark in it finishes the transmission.
 */
#include "station/GetCharThread.h"

#include "station/CWKeyerServer.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/WinKey2.h"

#include "Utils/GlobalTypes.h"
#include "platform/CodePage.h"

namespace {

// Variable groups a single step may resolve; a macro that keeps expanding
// into itself is sent as text after that.
constexpr int MaxExpansionsPerChar = 64;

// Its length, 6, is what the first streamed letter of the call replaces in the window.
const QString CallGroup = QStringLiteral("[CALL]");

// Digits by cut-number style: the letters that replace 0 ... 9 ('-' keeps
// the digit). Styles 1 and 2 change 0 only where it leads a group.
const char* const CutTables[] = {
    "----------", "T---------", "O---------", "T---------", "O---------",
    "T--------N", "O--------N", "TA-------N", "TA---E---N", "TAU--E--DN",
};

// The table is indexed by the code less 0x410, so the caller must have checked the range. The hard
// sign yields no bytes. The last entry is split in two literals because "\x1BAA" would be read as
// one long hex escape.
QByteArray CyrillicCapital(QChar C)
{
  // А ... Я (U+0410 ... U+042F) as the keyer's Latin letters; a merged sign
  // is 0x1B followed by its two letters.
  static const char* const Signs[32] = {"A",
                                        "B",
                                        "W",
                                        "G",
                                        "D",
                                        "E",
                                        "V",
                                        "Z",
                                        "I",
                                        "J",
                                        "K",
                                        "L",
                                        "M",
                                        "N",
                                        "O",
                                        "P",
                                        "R",
                                        "S",
                                        "T",
                                        "U",
                                        "F",
                                        "H",
                                        "C",
                                        "\x1BOE",
                                        "\x1BOT",
                                        "Q",
                                        "",
                                        "Y",
                                        "X",
                                        "\x1BUI",
                                        "\x1BIM",
                                        "\x1B"
                                        "AA"};
  return QByteArray(Signs[C.unicode() - 0x410]);
}

// Prefers the active radio's number; the thread's own radio serves when there is no active one.
int ActiveRadioNumber(const TTrxData* Radio)
{
  return Trx() && Trx()->Active() ? Trx()->Active()->NumberRadio() : Radio->NumberRadio();
}

}  // namespace

quint8 AfterRXFlags(const QString& Letters)
{
  const QString upper = Letters.toUpper();
  return (upper.contains(QLatin1Char('C')) ? arClear : 0) | (upper.contains(QLatin1Char('S')) ? arSave : 0) |
         (upper.contains(QLatin1Char('F')) ? arFocusEntry : 0);
}

// Returned by reference so that the window can be entered and removed by plain assignment.
TCWSendWindow*& CWSendWindow()
{
  static TCWSendWindow* window = nullptr;
  return window;
}

// Style 9 turns "599" into "ENN". Style 1 turns "005" into "T05", as just the first zero leads its
// group. Style 0 and styles out of range change nothing.
QChar CutNumber(QChar Character, int Style, bool Leading)
{
  if (Character < QLatin1Char('0') || Character > QLatin1Char('9') || Style < 1 || Style > 9) {
    return Character;
  }
  const int digit = Character.unicode() - '0';
  if ((Style == 1 || Style == 2) && !Leading) {
    return Character;
  }
  const char letter = CutTables[Style][digit];
  return letter == '-' ? Character : QChar(QLatin1Char(letter));
}

// Works on decoded text because the Cyrillic test needs Unicode values; other characters beyond
// ASCII are encoded back to their 8-bit form.
QByteArray WinKeyBytes(const QByteArray& Chars)
{
  QByteArray bytes;
  const QString text = DecodeText8(Chars);
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() >= 0x410 && c.unicode() <= 0x42F) {
      bytes += CyrillicCapital(c);
    } else if (c == QLatin1Char('_')) {
      bytes += "||";
    } else if (c.unicode() < 0x80) {
      bytes += char(c.unicode());
    } else {
      bytes += EncodeText8(QString(c));
    }
  }
  return bytes;
}

// With a MinSpeed of 10 the byte 148 means 10 + 20 = 30; the subtraction takes off the marker bit
// 7.
int WinKeyKnobSpeed(int MinSpeed, quint8 Byte)
{
  return MinSpeed + Byte - 128;
}

int WinKeyEchoCount(const QByteArray& Bytes)
{
  int count = 0;
  for (int i = 0; i < Bytes.size(); ++i) {
    const quint8 b = quint8(Bytes[i]);
    if (b == quint8(cwWinKeySpeed)) {
      // The speed byte may itself lie in the printable range, for example 40, and must not be
      // counted as a character.
      ++i;
    } else if (b >= 0x20 && b <= 0x7F && b != '|') {
      ++count;
    }
  }
  return count;
}

// CWForm is used at once to obtain the macro context and the server, so it must not be null, and
// it has to outlive the thread.
TGetCharThread::TGetCharThread(TCWSendWindow* CWForm, TTrxData* Radio, bool WinKeyPath)
    : FCWForm(CWForm),
      FMacros(CWForm->MacroContext()),
      FServer(CWForm->KeyerServer()),
      FRadio(Radio),
      FWinKeyPath(WinKeyPath)
{
}

TGetCharThread::~TGetCharThread()
{
  // The worker must have ended before the members are destroyed, since Execute uses them until its
  // last line.
  TerminateAndWait();
}

// Control codes, line breaks and speed signs keep the loop going; an ordinary character, the end
// mark or the end of the text stops it. The result also stays in FCharsToSend, where the worker
// picks it up.
QByteArray TGetCharThread::FetchChars()
{
  FCharsToSend.clear();
  FSpeedDelta = 0;
  FAutoSend = FCWForm->AutoSend();
  // TxPosition counts the characters sent, while FRequestCharPos is the 1-based position of the
  // next one.
  FRequestCharPos = FCWForm->TxPosition() + 1;
  for (;;) {
    const QChar c = NextChar();
    if (c == cwNothing) {
      break;
    }
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      ++FRequestCharPos;
    } else if (c == cwEndMark) {
      // The position is not advanced for the end mark or a speed change, because RunCommandGroup
      // has already cut their group out of the text.
      FCharsToSend += char(cwEndMark);
      break;
    } else if (c == cwSpeedChange) {
      // The speed follows its code as three digits, so 25 is written as "025".
      FCharsToSend += char(cwSpeedChange) + QByteArray::number(FSetSpeed).rightJustified(3, '0');
    } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
      AddSpeedStep(c == QLatin1Char('<') ? 1 : -1);
      ++FRequestCharPos;
    } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
      FSetNumberStyle = c == QLatin1Char('{');
      ++FRequestCharPos;
    } else {
      const QChar sent = FSetNumberStyle ? CutNumber(c, FCWForm->NumberStyle(), FIsNextCharLeading) : c;
      FCharsToSend += EncodeText8(QString(sent));
      FIsNextCharLeading = c == QLatin1Char(' ');
      // While the call is streamed, StreamCallChar has already set the position behind the letter;
      // advancing again would skip one.
      if (!FSendingCallMacros) {
        ++FRequestCharPos;
      }
      break;
    }
  }
  if (FSpeedDelta != 0) {
    FCWForm->SetSpeedQuietly(FCWForm->Speed() + FSpeedDelta);
  }
  // Applied after the relative steps, so a speed set by a macro wins over "<" and ">" met in the
  // same fetch. Zero, left by an unreadable argument, does not touch the box.
  if (FSetSpeed > 0) {
    FCWForm->SetSpeedQuietly(FSetSpeed);
    FSetSpeed = 0;
  }
  if (FRequestCharPos > 1) {
    FCWForm->SetTxPosition(FRequestCharPos - 1);
  }
  return FCharsToSend;
}

void TGetCharThread::AddSpeedStep(int Step)
{
  if (!FWinKeyPath) {
    // The keying server raises its own speed by each "<"; the box follows.
    FSpeedDelta += 20 * Step;
    FCharsToSend += Step > 0 ? '<' : '>';
    return;
  }
  FSpeedDelta += 4 * Step;
  // The box is not updated until the fetch ends, so the steps so far are added here: from 20, "<<"
  // writes 24 and then 28.
  const int wpm = FCWForm->Speed() + FSpeedDelta;
  if (wpm >= 5 && wpm <= 99) {
    FCharsToSend += cwWinKeySpeed;
    FCharsToSend += char(wpm);
  }
}

// Reads the active call afresh for each letter, so the part not yet sent can still change. With
// "ABC", the first step replaces "[CALL]" by "ABC" and sends A; if the call then becomes "ABD",
// the next step shows "ABD" and sends B. Letters already sent are kept in FSendingCallChar.
QChar TGetCharThread::StreamCallChar()
{
  const QString call = ActiveCall().Call();
  if (call.size() < FSendingCallCharPos) {
    FSendingCallMacros = false;
    return cwNothing;
  }
  const QChar c = call[FSendingCallCharPos - 1];
  FSendingCallChar += c;
  // FLengthCall still holds an earlier value at the first letter, when the group itself is what
  // stands in the text.
  const int replaced = FSendingCallCharPos == 1 ? int(CallGroup.size()) : FLengthCall;
  const QString shown = FSendingCallChar + call.mid(FSendingCallCharPos);
  FCWForm->ReplaceTxText(FBeginCallMacrosPos, replaced, shown);
  FLengthCall = int(shown.size());
  FRequestCharPos = FBeginCallMacrosPos + int(FSendingCallChar.size());
  ++FSendingCallCharPos;
  return c;
}

// Cuts the group out of the text before looking at its name. An unknown name therefore returns
// false with the group gone, and NextChar goes on with what moved up into its place.
bool TGetCharThread::RunCommandGroup(int GroupLength, const QString& Name, const QString& Argument, QChar& Code)
{
  FCWForm->ReplaceTxText(FRequestCharPos, GroupLength, QString());
  if (FCaret >= FRequestCharPos) {
    // A caret inside the group lands where the group began, one behind it moves left by its
    // length: for a group of 6 at position 5, caret 7 becomes 4 and caret 12 becomes 6.
    FCaret = qMax(FRequestCharPos - 1, FCaret - GroupLength);
  }
  if (Name == QLatin1String("RX")) {
    FCWForm->AddAfterRXFlags(AfterRXFlags(Argument));
    Code = cwEndMark;
  } else if (Name == QLatin1String("SETSPEED")) {
    bool ok = false;
    const int speed = Argument.trimmed().toInt(&ok);
    FSetSpeed = ok ? speed : 0;
    Code = cwSpeedChange;
  } else if (Name == QLatin1String("RXSAVE")) {
    FCWForm->AddAfterRXFlags(arSave);
    Code = cwEndMark;
  } else if (Name == QLatin1String("RXCLEAR") || Name == QLatin1String("RXANDCLEAR")) {
    FCWForm->AddAfterRXFlags(arClear);
    Code = cwEndMark;
  } else {
    return false;
  }
  return true;
}

QChar TGetCharThread::NextChar()
{
  // Remembered before any replacement, adjusted with each one, and put back once a character or
  // code is found.
  FCaret = FCWForm->CaretPosition();
  for (int expansions = 0;;) {
    if (FSendingCallMacros) {
      const QChar c = StreamCallChar();
      if (c != cwNothing) {
        return c;
      }
    }
    const QString text = FCWForm->TxText();
    // The position is past the last character, so there is nothing to send yet.
    if (text.isEmpty() || text.size() < FRequestCharPos) {
      return cwNothing;
    }
    const QChar c = text[FRequestCharPos - 1];
    const QString rest = text.mid(FRequestCharPos - 1);
    const int close = int(rest.indexOf(QLatin1Char(']')));
    // A "[" without its "]" is sent as text, so the window never stalls.
    if (c != QLatin1Char('[') || close < 0 || expansions >= MaxExpansionsPerChar) {
      FCWForm->SetCaretPosition(FCaret);
      return c;
    }
    ++expansions;
    int length = 0;
    QString name, argument;
    if (ParseCommandMacros(rest, length, name, argument, FMacros)) {
      QChar code;
      if (RunCommandGroup(length, name, argument, code)) {
        FCWForm->SetCaretPosition(FCaret);
        return code;
      }
      continue;
    }
    name = rest.mid(1, close - 1);
    // An empty call is not streamed but resolved below like any other variable.
    if (name == QLatin1String("CALL") && !ActiveCall().Call().isEmpty()) {
      FSendingCallMacros = true;
      FBeginCallMacrosPos = FRequestCharPos;
      FSendingCallCharPos = 1;
      FSendingCallChar.clear();
      continue;
    }
    const QString value = MacroVariableValue(name, FMacros);
    // The position stays on the first character of the value, so groups inside it are resolved on
    // the next pass; this is what the expansion limit bounds.
    FCWForm->ReplaceTxText(FRequestCharPos, close + 1, value);
    if (FCaret >= FRequestCharPos) {
      FCaret += int(value.size()) - (close + 1);
    }
  }
}

bool TGetCharThread::FetchOnMainThread()
{
  return TThreadHelper::SynchronizeBool(this, [this] {
    FetchChars();
    return true;
  });
}

void TGetCharThread::Execute()
{
  if (FWinKeyPath) {
    ExecuteWinKey();
  } else {
    ExecuteServer();
  }
}

// Hands over one piece whenever the shared buffer is empty. A pause, or running out of text with
// auto-send on, ends the sending with an end mark; without auto-send the loop waits for more
// typing.
void TGetCharThread::ExecuteServer()
{
  int radio = FRadio->NumberRadio();
  TThreadHelper::SynchronizeSafe(this, [this, &radio] {
    // Kept for the STOPCW at the end, so that start and stop name the same radio even if the
    // active one changes meanwhile.
    radio = ActiveRadioNumber(FRadio);
    FServer.StartCW(radio, FCWForm->Speed(), qRound(FCWForm->DashLength() * 100), qRound(FCWForm->DashDotDelay() * 100),
                    qRound(FCWForm->LetterDelay() * 100), FRadio->CWPriority());
  });
  FCharsToSend.clear();
  FIsNextCharLeading = true;
  while (!Terminated()) {
    if (!FServer.ReadBuffer().isEmpty()) {
      SleepPrecise(1);
      continue;
    }
    if (!FDoPause) {
      FetchOnMainThread();
      const int end = int(FCharsToSend.indexOf(char(cwEndMark)));
      if (end >= 0) {
        FServer.WriteBuffer(FCharsToSend.left(end + 1));
        break;
      }
    }
    if (FDoPause || (FCharsToSend.isEmpty() && FAutoSend)) {
      FServer.WriteBuffer(QByteArray(1, char(cwEndMark)));
      break;
    }
    if (!FCharsToSend.isEmpty()) {
      FServer.WriteBuffer(FCharsToSend);
    } else {
      // After running dry, the next character typed counts as the start of a group for cut
      // numbers.
      FIsNextCharLeading = true;
    }
    SleepPrecise(1);
  }
  // The end mark has only been queued at this point; STOPCW is held back until the buffer reads
  // "(R" or the thread is terminated.
  while (!Terminated() && FServer.ReadBuffer() != "(R") {
    SleepPrecise(1);
  }
  FRadio->SendToCWServer(QStringLiteral("STOPCW%1").arg(radio));
  FServer.WriteBuffer({});
}

void TGetCharThread::ExecuteWinKey()
{
  FCharsToSend.clear();
  FIsNextCharLeading = true;
  int outstanding = 0;
  bool endFlag = false;
  while (!Terminated() && FRadio->WinKey() && FRadio->WinKey()->WinkeyConnected()) {
    // Fetching stops while three or more echoes are due, so the window's position stays close to
    // what is really being keyed.
    if (outstanding < 3 && !endFlag) {
      FetchOnMainThread();
      const int end = int(FCharsToSend.indexOf(char(cwEndMark)));
      if (end >= 0) {
        // The mark itself is not sent to the keyer; endFlag remembers it until the keyer reports
        // that it is idle.
        FCharsToSend.truncate(end);
        endFlag = true;
      }
      if (!FCharsToSend.isEmpty()) {
        // Upper-casing is done on decoded text so that Cyrillic letters become the capitals
        // WinKeyBytes converts.
        const QByteArray bytes = WinKeyBytes(EncodeText8(DecodeText8(FCharsToSend).toUpper()));
        outstanding += WinKeyEchoCount(bytes);
        FRadio->WinKey()->WriteText(bytes);
      } else {
        FIsNextCharLeading = true;
      }
    }
    quint8 byte = 0;
    while (FRadio->WinKey() && FRadio->WinKey()->ReadWaitingByte(byte)) {
      HandleWinKeyByte(byte, outstanding, endFlag);
    }
    SleepPrecise(50);
  }
  if (FRadio->WinKey()) {
    FRadio->WinKey()->StopSending();
  }
}

// The top two bits tell the kinds apart: 11 is a status, 10 the speed knob, anything else may be
// an echo. A status of 0xC4 means still busy and changes nothing; 0xC0 means idle.
void TGetCharThread::HandleWinKeyByte(quint8 Byte, int& Outstanding, bool& EndFlag)
{
  if ((Byte & 0xC0) == 0xC0) {
    if (Byte & 0x02) {
      // The operator took over with the paddles.
      Outstanding = 0;
      FCharsToSend.clear();
      TThreadHelper::SynchronizeSafe(this, [this] { FCWForm->ClearTxWindow(); });
    } else if (!(Byte & 0x04)) {
      // An idle keyer owes no more echoes, so the count restarts at zero even if some never
      // arrived.
      Outstanding = 0;
      FCharsToSend.clear();
      if (EndFlag || FAutoSend) {
        TThreadHelper::SynchronizeSafe(this, [this] { FCWForm->SwitchTxOff(); });
        EndFlag = false;
      }
    }
  } else if ((Byte & 0xC0) == 0x80) {
    TWinKey2* keyer = FRadio->WinKey();
    if (keyer && keyer->AnalogSpeedControl) {
      const int speed = WinKeyKnobSpeed(keyer->MinSpeed, Byte);
      TThreadHelper::SynchronizeSafe(this, [this, speed] { FCWForm->SetSpeedQuietly(speed); });
    }
  } else if (Byte >= 0x20 && Byte <= 0x7F && Outstanding > 0) {
    --Outstanding;
  }
}
