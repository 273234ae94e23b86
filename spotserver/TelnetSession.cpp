#include "spotserver/TelnetSession.h"

#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

namespace {

// Telnet command bytes (RFC 854).
enum : quint8 { tcSE = 240, tcSB = 250, tcWILL = 251, tcWONT = 252, tcDO = 253, tcDONT = 254, tcIAC = 255 };

const QByteArray LiveSpotStart = QByteArrayLiteral("DX de");

bool IsLineEnd(char C)
{
  return C == '\r' || C == '\n' || C == '\a';
}

// A line that is, or may still become, a "DX de" line.
bool MayBeLiveSpotLine(const QByteArray& Line)
{
  return Line.startsWith(LiveSpotStart) || LiveSpotStart.startsWith(Line);
}

}  // namespace

// ---- TTelnetCommandFilter

QByteArray TTelnetCommandFilter::Filter(const QByteArray& Block, QByteArray& Replies)
{
  if (FState == tsData && !Block.contains(char(tcIAC))) {
    return Block;
  }
  QByteArray data;
  data.reserve(Block.size());
  for (const char c : Block) {
    const quint8 byte = quint8(c);
    switch (FState) {
      case tsData:
        if (byte == tcIAC) {
          FState = tsCommand;
        } else {
          data.append(c);
        }
        break;
      case tsCommand:
        if (byte == tcIAC) {
          data.append(c);  // an escaped data byte 255
          FState = tsData;
        } else if (byte >= tcWILL) {
          FCommand = byte;
          FState = tsOption;
        } else if (byte == tcSB) {
          FSubnegotiationLength = 0;
          FState = tsSubnegotiation;
        } else {
          FState = tsData;
        }
        break;
      case tsOption:
        Refuse(byte, Replies);
        FState = tsData;
        break;
      case tsSubnegotiation:
        // A subnegotiation that never ends must not swallow the connection.
        if (byte == tcIAC) {
          FState = tsSubnegotiationCommand;
        } else if (++FSubnegotiationLength > TTelnetLineSplitter::MaxLineBytes) {
          FState = tsData;
        }
        break;
      case tsSubnegotiationCommand:
        FState = byte == tcSE ? tsData : tsSubnegotiation;
        break;
    }
  }
  return data;
}

// We never enable an option: a DO is answered WONT and a WILL is answered
// DONT, once per option, so a repeated request gets no second answer.
void TTelnetCommandFilter::Refuse(quint8 Option, QByteArray& Replies)
{
  std::bitset<256>* refused = FCommand == tcDO ? &FRefusedDo : FCommand == tcWILL ? &FRefusedWill : nullptr;
  if (refused == nullptr || refused->test(Option)) {
    return;
  }
  refused->set(Option);
  Replies.append(char(tcIAC)).append(char(FCommand == tcDO ? tcWONT : tcDONT)).append(char(Option));
}

// ---- TTelnetLineSplitter

void TTelnetLineSplitter::Split(const QByteArray& Block, const TOnLine& OnLine)
{
  const char* const begin = Block.constData();
  const char* const end = begin + Block.size();
  FPendingStart = 0;
  const char* p = begin;
  while (p < end) {
    const char* const textStart = p;
    while (p < end && !IsLineEnd(*p)) {
      ++p;
    }
    if (p > textStart) {
      if (FPending.isEmpty()) {
        FPendingStart = int(textStart - begin);
      }
      Append(textStart, p);
    }
    if (p == end) {
      return;
    }
    if (!FPending.isEmpty()) {
      OnLine(FPending, FPendingStart, int(p - begin));
      FPending.clear();
    }
    while (p < end && IsLineEnd(*p)) {
      ++p;
    }
  }
}

void TTelnetLineSplitter::Append(const char* Begin, const char* End)
{
  const qsizetype room = MaxLineBytes - FPending.size();
  if (room > 0) {
    FPending.append(Begin, std::min<qsizetype>(room, End - Begin));
  }
}

// ---- TTelnetSession

TTelnetSession::TTelnetSession(std::vector<TScript> Scripts, TActions Actions)
    : FActions(std::move(Actions)), FScripts(std::move(Scripts)), FScriptAnswered(FScripts.size(), false)
{
}

void TTelnetSession::HandleBlock(const QByteArray& Received)
{
  QByteArray replies;
  const QByteArray data = FCommands.Filter(Received, replies);
  if (!replies.isEmpty()) {
    FActions.Send(replies);
  }
  if (data.isEmpty()) {
    return;
  }
  FActions.WriteText(data);
  // The scripts see the block's text before its first spot line, without
  // the "DX de" lines, which any cluster user can fill.
  QByteArray scriptText;
  int taken = 0;
  const bool collecting = FScriptsActive;
  FLines.Split(data, [&](const QByteArray& Line, int Start, int End) {
    const bool spot = FActions.HandleLine(TelnetLineText(Line));
    if (FScriptsActive && (spot || MayBeLiveSpotLine(Line))) {
      scriptText.append(data.constData() + taken, Start - taken);
      taken = End;
      FScriptsActive = !spot;
    }
  });
  if (FScriptsActive) {
    const bool pendingIsSpot = !FLines.Pending().isEmpty() && MayBeLiveSpotLine(FLines.Pending());
    const int stop = pendingIsSpot ? std::max(taken, FLines.PendingStart()) : int(data.size());
    scriptText.append(data.constData() + taken, stop - taken);
  }
  if (collecting && !scriptText.isEmpty()) {
    RunScripts(scriptText);
  }
}

void TTelnetSession::RunScripts(const QByteArray& Text)
{
  for (size_t i = 0; i < FScripts.size(); ++i) {
    const TScript& script = FScripts[i];
    if (!FScriptAnswered[i] && !script.Prompt.isEmpty() && !script.Answer.isEmpty() && Text.contains(script.Prompt)) {
      FScriptAnswered[i] = true;
      FActions.Send(script.Answer + "\r\n");
    }
  }
}

// ---- Line text

// StripHtmlTags decodes character references once it removed the tags; the
// text between two "<" holds none, so each piece is only decoded.
QString TelnetLineText(const QByteArray& Line)
{
  const QString text = DecodeText8(Line);
  if (!text.contains(u'&')) {
    return text;
  }
  QStringList pieces = text.split(u'<');
  for (QString& piece : pieces) {
    piece = StripHtmlTags(piece);
  }
  return pieces.join(u'<');
}
