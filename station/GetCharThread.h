#pragma once
// `TGetCharThread`, the CW send thread of a radio: it moves the CW window's
// send position forward one character at a time, resolving macro groups as
// the position reaches them and streaming the active call letter by letter,
// and hands the result to the CW keying server's shared buffer or to the
// radio's WinKeyer. Every access to the window happens in FetchChars, which
// runs on the main thread; the window itself is reached through
// TCWSendWindow, which the CW window implements, and with it the macro
// context and the keying server the window was given.

#include "Utils/ThreadHelper.h"

#include <QByteArray>
#include <QString>

class TCWKeyerServer;
class TMacroContext;
class TTrxData;
class TWinKey2;

// Codes NextChar gives besides characters.
inline constexpr char16_t cwNothing = 0;
inline constexpr char16_t cwEndMark = 20;
inline constexpr char16_t cwSpeedChange = 21;
// The WinKeyer's buffered speed change, followed by the speed byte.
inline constexpr char cwWinKeySpeed = 28;

// After-receive flags of the CW window.
inline constexpr quint8 arClear = 0x1;
inline constexpr quint8 arSave = 0x2;
inline constexpr quint8 arFocusEntry = 0x4;
// The flags the letters of an [RX:...] argument ask for (C, S, F).
quint8 AfterRXFlags(const QString& Letters);

// What the send thread needs of the CW window. Main thread only.
class TCWSendWindow {
public:
  virtual ~TCWSendWindow() = default;
  virtual QString TxText() const = 0;
  // Replaces Length characters at the 1-based position Pos.
  virtual void ReplaceTxText(int Pos, int Length, const QString& Text) = 0;
  // The number of characters sent (coloured and read-only).
  virtual int TxPosition() const = 0;
  virtual void SetTxPosition(int Value) = 0;
  // The caret as a 0-based character index.
  virtual int CaretPosition() const = 0;
  virtual void SetCaretPosition(int Value) = 0;
  virtual int Speed() const = 0;
  // Shows a new speed without sending it to the keying path or saving it.
  virtual void SetSpeedQuietly(int Value) = 0;
  // Dash length, element gap and letter gap in dot lengths.
  virtual double DashLength() const = 0;
  virtual double DashDotDelay() const = 0;
  virtual double LetterDelay() const = 0;
  virtual int NumberStyle() const = 0;
  virtual bool AutoSend() const = 0;
  virtual int RXDelay() const = 0;
  virtual void AddAfterRXFlags(quint8 Flags) = 0;
  virtual void ClearTxWindow() = 0;
  // Switches the window's transmission off (as the TX button does).
  virtual void SwitchTxOff() = 0;
  // What the window's macros are resolved against, and the keying server
  // its text goes to; both outlive the window.
  virtual TMacroContext& MacroContext() const = 0;
  virtual TCWKeyerServer& KeyerServer() const = 0;
};

// The CW window while it exists; null otherwise.
TCWSendWindow*& CWSendWindow();

// A digit converted by the cut-number style 0 ... 9; other characters stay.
QChar CutNumber(QChar Character, int Style, bool Leading);

// The bytes a WinKeyer is sent for upper-cased text: Cyrillic capitals as
// Latin letters or merged signs, "_" as "||", everything else unchanged.
QByteArray WinKeyBytes(const QByteArray& Chars);
// The speed in words per minute a knob byte (bits 7-6 = 10) stands for.
int WinKeyKnobSpeed(int MinSpeed, quint8 Byte);
// The characters of Bytes the keyer will echo (0x20 ... 0x7F, not "|", not
// the two bytes of a speed code).
int WinKeyEchoCount(const QByteArray& Bytes);

class TGetCharThread : public TThread {
public:
  // WinKeyPath: the text goes to the radio's WinKeyer, else to the keying
  // server.
  TGetCharThread(TCWSendWindow* CWForm, TTrxData* Radio, bool WinKeyPath);
  ~TGetCharThread() override;

  void Pause() { FDoPause = true; }
  // One step: the control codes met before the next character, plus that
  // character or the end mark; moves the window's send position. Main
  // thread.
  QByteArray FetchChars();

protected:
  void Execute() override;

private:
  QChar NextChar();
  QChar StreamCallChar();
  bool RunCommandGroup(int GroupLength, const QString& Name, const QString& Argument, QChar& Code);
  void AddSpeedStep(int Step);
  void ExecuteServer();
  void ExecuteWinKey();
  void HandleWinKeyByte(quint8 Byte, int& Outstanding, bool& EndFlag);
  bool FetchOnMainThread();

  TCWSendWindow* const FCWForm;
  TMacroContext& FMacros;
  TCWKeyerServer& FServer;
  TTrxData* const FRadio;
  const bool FWinKeyPath;
  QByteArray FCharsToSend;
  bool FIsNextCharLeading = true;
  bool FSetNumberStyle = false;
  int FRequestCharPos = 1;
  bool FSendingCallMacros = false;
  int FBeginCallMacrosPos = 0;
  int FLengthCall = 0;
  int FSendingCallCharPos = 0;
  QString FSendingCallChar;
  std::atomic<bool> FDoPause{false};
  int FSetSpeed = 0;
  int FSpeedDelta = 0;
  int FCaret = 0;
  // Read with the last step, for the thread's own decisions.
  bool FAutoSend = false;
};
