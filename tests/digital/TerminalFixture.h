/*
 * Runs a real TDigitalTerminal against in-memory fakes, so that a test can drive it and then read
 * what it did from their public members. SetUp stores the engine choice and registers the
 * recording engine's factory before it builds the terminal. The terminal works on the fixture's
 * view, links and macro context but takes ownership of the radios, so FRadios is valid only until
 * the terminal is reset. Engine calls go into a list held by the fixture and stay readable after
 * the engine is gone. TearDown undoes these steps with the terminal destroyed first, while all it
 * refers to still exists.
 */
#pragma once
// The digital-mode terminal without its window: a view that keeps the
// transmit pane as a string, a radio pair that records what it is told (and
// moves its dial on a custom command, as a band switch would), a recording
// engine in the fldigi slot, the view and macros settings, the windows
// above the terminal faked (the fixture's log, the contest window's and the
// main window's keys recorded), and the QSO entry's save counted.

#include "digital/DigitalTerminal.h"
#include "station/Macros.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/station/CWFakes.h"

#include <map>

class TStringTxText : public TTxText {
public:
  QString Text() const override { return FText; }
  // Only the text changes; the caret and the read-only limit stay where they were, so the caller
  // has to move them when the length changes.
  void Replace(int Pos, int Length, const QString& Text) override { FText.replace(Pos, Length, Text); }
  // Both positions return to 0 with the text, as they would otherwise point past its end.
  void Clear() override
  {
    FText.clear();
    FReadOnlyPos = 0;
    FCaret = 0;
  }
  int ReadOnlyPos() const override { return FReadOnlyPos; }
  void SetReadOnlyPos(int Value, int) override
  {
    FReadOnlyPos = Value;
    // The caret may not stay inside the read-only part: with the limit set to 5, a caret at 2
    // moves to 5 and one at 9 stays.
    FCaret = std::max(FCaret, Value);
  }
  int Caret() const override { return FCaret; }
  void SetCaret(int Value) override { FCaret = Value; }

  QString FText;
  int FReadOnlyPos = 0;
  int FCaret = 0;
};

// Status and Fields keep the latest text for each key, while Captions and Received accumulate; a
// test that wants only new output clears them itself.
class TFakeDigitalView : public TDigitalView {
public:
  TTxText& TxText() override { return Tx; }
  void SetCaption(const QString& Text) override { Captions << Text; }
  void SetStatusText(int Panel, const QString& Text) override { Status[Panel] = Text; }
  void ShowActive(bool Value) override { Active = Value; }
  // A field never set reads as an empty string. The lookup goes through count and at because
  // operator[] is not available on a const map.
  QString Field(TTerminalField Which) const override { return Fields.count(Which) ? Fields.at(Which) : QString(); }
  void SetField(TTerminalField Which, const QString& Text) override { Fields[Which] = Text; }
  void ClearRxPane() override { ++RxCleared; }
  void AddCharToRXWindow(const QString& Text) override { Received += Text; }

  TStringTxText Tx;
  QStringList Captions;
  std::map<int, QString> Status;
  std::map<TTerminalField, QString> Fields;
  bool Active = false;
  int RxCleared = 0;
  QString Received;
};

// The order of the members matters: Publish fills the struct by position.
struct TPublished {
  int Radio;
  QString Mode, SubMode;
  quint32 Code;
};

// Plain values in place of a radio. Setting the receive frequency leaves Tx alone, so a test can
// tell which of the two was moved.
class TRecordingRadios : public TDigitalRadios {
public:
  bool HasActive() const override { return true; }
  quint64 FreqRx() const override { return Rx; }
  quint64 FreqTx() const override { return Tx; }
  void SetFreqRx(quint64 Hz) override { Rx = Hz; }
  bool TxOn() const override { return Ptt; }
  void SetTxOn(bool On) override { Ptt = On; }
  void SetCarrierFreq(quint32 Hz) override { Carrier = Hz; }
  void SendCustomCommand(const QByteArray& Command, const QByteArray&) override
  {
    Commands << QString::fromLatin1(Command);
    // From the starting value, 14080000 becomes 14085000; Tx is unchanged.
    Rx += 5000;  // the command moved the dial
  }
  void Publish(int Radio, const QString& Mode, const QString& SubMode, quint32 Code) override
  {
    Published.push_back({Radio, Mode, SubMode, Code});
  }
  QString ModeName() const override { return QStringLiteral("RTTY"); }
  QString BandTx() const override { return QStringLiteral("20M"); }

  quint64 Rx = 14080000, Tx = 14080000;
  bool Ptt = false;
  quint32 Carrier = 12345;
  QStringList Commands;
  std::vector<TPublished> Published;
};

// Records what the terminal asks of its engine.
class TRecordingEngine : public TDigitalEngine {
public:
  // Holds a reference, so the list must outlive the engine.
  explicit TRecordingEngine(QStringList& Calls) : FCalls(Calls) {}
  // Matches the slot in which the fixture registers this engine.
  TEngineType Type() const override { return etFldigi; }
  void Open() override { FCalls << QStringLiteral("Open"); }
  void Close() override { FCalls << QStringLiteral("Close"); }
  void TX() override { FCalls << QStringLiteral("TX"); }
  void RX() override { FCalls << QStringLiteral("RX"); }
  void RX_Now() override { FCalls << QStringLiteral("RX_Now"); }
  void TX_Tone() override { FCalls << QStringLiteral("TX_Tone"); }
  QString ModeName() const override { return QStringLiteral("PSK"); }
  QString SubModeName() const override { return QStringLiteral("BPSK31"); }
  int Carrier() const override { return 1500; }
  bool UsesMixers() const override { return false; }

private:
  QStringList& FCalls;
};

class TFakeTerminalLinks : public TDigitalTerminalLinks {
public:
  bool ContestWindowOpen() const override { return ContestOpen; }
  // The key is recorded but left unchanged, although it is passed by reference, so the caller goes
  // on as if it had not been consumed.
  void ContestKeyDown(int& Key, Qt::KeyboardModifiers) override { ContestKeys << Key; }
  void MainKeyDown(int& Key, Qt::KeyboardModifiers) override { MainKeys << Key; }
  TLogDataModule* LogModule() const override { return Module; }
  void Connect(TDigitalTerminal& Terminal) override { Connected = &Terminal; }

  bool ContestOpen = false;
  QList<int> ContestKeys;
  QList<int> MainKeys;
  TLogDataModule* Module = nullptr;
  TDigitalTerminal* Connected = nullptr;
};

class TTerminalTest : public TDigitalTest {
protected:
  // The macros file, and the QSO entry counting its saves.
  class TMacros : public TFakeMacroContext {
  public:
    // Bound to the fixture's counter, so a test reads the number of saves from FSaves.
    explicit TMacros(int& Saves) : FSaves(Saves) {}
    void SaveEntryQSO() override { ++FSaves; }
    int& FSaves;
  };

  void SetUp() override
  {
    TDigitalTest::SetUp();
    SetViewIniFile(FView.get());
    FMacros = std::make_unique<TQZIniFile>(FDir.path() + "/INI/DigitalMacros.ini");
    FMacroContext.AnyFile = FMacros.get();
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etFldigi);
    // The lambda captures the fixture for its call list, so the previous factory is kept and put
    // back in TearDown.
    FPreviousFldigi = RegisterDigitalEngine(
        etFldigi, [this](TDigitalEngineHost&) { return std::make_unique<TRecordingEngine>(FEngineCalls); });
    auto radios = std::make_unique<TRecordingRadios>();
    // Taken before the move, which leaves radios empty.
    FRadios = radios.get();
    FTerminalLinks.Module = FModule.get();
    FTerminal = std::make_unique<TDigitalTerminal>(FFakeView, std::move(radios), FMacroContext, &FTerminalLinks);
    QObject::connect(FTerminal.get(), &TDigitalTerminal::Message, FTerminal.get(),
                     [this](const QString& Line) { FMessages << Line; });
    // Makes this terminal the global one, for code that reaches it through DigitalTerminal().
    DigitalTerminal() = FTerminal.get();
  }
  void TearDown() override
  {
    // The global pointer is cleared before the terminal is destroyed, so that it never refers to a
    // dead object.
    DigitalTerminal() = nullptr;
    // Reset here and not left to the destructor: FMacros and FMacroContext are declared later and
    // would be destroyed before the terminal that uses them.
    FTerminal.reset();
    RegisterDigitalEngine(etFldigi, FPreviousFldigi);
    SetViewIniFile(nullptr);
    TDigitalTest::TearDown();
  }

  TFakeDigitalView FFakeView;
  TFakeTerminalLinks FTerminalLinks;
  TRecordingRadios* FRadios = nullptr;
  std::unique_ptr<TDigitalTerminal> FTerminal;
  std::unique_ptr<TQZIniFile> FMacros;
  TDigitalEngineFactory FPreviousFldigi;
  QStringList FEngineCalls;
  int FSaves = 0;
  TMacros FMacroContext{FSaves};
};
