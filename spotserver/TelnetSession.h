#pragma once
// What one telnet connection does with the bytes it receives, apart from the
// socket: telnet commands are stripped (every option the server offers or
// asks for is refused, once per option), the remaining bytes go to the text
// file, are cut into lines at runs of CR, LF and BEL (a line is capped at
// 4 KiB, the rest of it dropped) and handed on one by one, and the login
// scripts answer their prompts. A script answers once per connection, and
// only before the first spot line and never to text inside a "DX de" line,
// so no cluster user can make the client send a script answer by posting its
// prompt. One object per connection, used only by that socket's thread.

#include "spotserver/TelnetTables.h"

#include <QByteArray>
#include <QString>

#include <bitset>
#include <functional>
#include <vector>

// Strips telnet command sequences from received bytes and refuses options.
class TTelnetCommandFilter {
public:
  // The data bytes of Block; Replies gets the refusals to send (IAC WONT for
  // DO, IAC DONT for WILL, each option refused once).
  QByteArray Filter(const QByteArray& Block, QByteArray& Replies);

private:
  enum TState { tsData, tsCommand, tsOption, tsSubnegotiation, tsSubnegotiationCommand };
  void Refuse(quint8 Option, QByteArray& Replies);

  TState FState = tsData;
  quint8 FCommand = 0;
  int FSubnegotiationLength = 0;
  std::bitset<256> FRefusedDo;
  std::bitset<256> FRefusedWill;
};

// Cuts blocks of bytes into lines; a line may span blocks.
class TTelnetLineSplitter {
public:
  static constexpr int MaxLineBytes = 4096;
  using TOnLine = std::function<void(const QByteArray& Line, int Start, int End)>;

  // Calls OnLine for each line Block ends, with the range of Block that
  // holds the line's bytes (Start 0 for a line begun in an earlier block).
  // A run of several line-end bytes ends one line; an empty line is none.
  void Split(const QByteArray& Block, const TOnLine& OnLine);
  // The bytes of the line not yet ended, and where they began in the last
  // block (0 when they began in an earlier one).
  const QByteArray& Pending() const { return FPending; }
  int PendingStart() const { return FPendingStart; }

private:
  void Append(const char* Begin, const char* End);

  QByteArray FPending;
  int FPendingStart = 0;
};

class TTelnetSession {
public:
  struct TActions {
    // Bytes for the server.
    std::function<void(const QByteArray& Bytes)> Send;
    // Received bytes for the connection's text file.
    std::function<void(const QByteArray& Bytes)> WriteText;
    // One received line; true when it was a spot line that gave a spot.
    std::function<bool(const QString& Line)> HandleLine;
  };

  TTelnetSession(std::vector<TScript> Scripts, TActions Actions);

  void HandleBlock(const QByteArray& Received);

private:
  void RunScripts(const QByteArray& Text);

  TActions FActions;
  std::vector<TScript> FScripts;
  std::vector<bool> FScriptAnswered;
  bool FScriptsActive = true;
  TTelnetCommandFilter FCommands;
  TTelnetLineSplitter FLines;
};

// A line's bytes as text: the 8-bit code page, then HTML character
// references decoded.
QString TelnetLineText(const QByteArray& Line);
