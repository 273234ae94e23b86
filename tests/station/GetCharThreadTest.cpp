// The CW send thread against a fake keying server that treats the shared
// buffer as the real one does: it takes each text, empties the buffer and
// writes "(R" once it has keyed the end mark.

#include "station/GetCharThread.h"

#include "Utils/GlobalTypes.h"
#include "platform/CodePage.h"
#include "tests/station/CWFakes.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/FakeActiveCallSources.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The send window kept in plain fields: the setters store what the send code does, and a test
// reads the fields back. Nothing here is locked, so a test reads them after SendAll has seen the
// thread end, or drives FetchChars on its own thread.
class TFakeCWWindow : public TCWSendWindow {
public:
  QString Text;
  int Position = 0;
  int Caret = 0;
  int SpeedValue = 100;
  int Style = 0;
  bool Auto = false;
  quint8 Flags = 0;
  int Cleared = 0;
  int SwitchedOff = 0;

  QString TxText() const override { return Text; }
  // Pos counts from 1 and QString from 0, so Pos 1 replaces from the first character.
  void ReplaceTxText(int Pos, int Length, const QString& S) override { Text.replace(Pos - 1, Length, S); }
  int TxPosition() const override { return Position; }
  void SetTxPosition(int Value) override { Position = Value; }
  int CaretPosition() const override { return Caret; }
  void SetCaretPosition(int Value) override { Caret = Value; }
  int Speed() const override { return SpeedValue; }
  void SetSpeedQuietly(int Value) override { SpeedValue = Value; }
  double DashLength() const override { return 3.25; }
  double DashDotDelay() const override { return 1.0; }
  double LetterDelay() const override { return 3.0; }
  int NumberStyle() const override { return Style; }
  bool AutoSend() const override { return Auto; }
  int RXDelay() const override { return 30; }
  void AddAfterRXFlags(quint8 Value) override { Flags |= Value; }
  void ClearTxWindow() override
  {
    Text.clear();
    // The position goes back with the text, or it would point past the end of an empty window.
    Position = 0;
    ++Cleared;
  }
  void SwitchTxOff() override { ++SwitchedOff; }
  TMacroContext& MacroContext() const override { return Macros; }
  TCWKeyerServer& KeyerServer() const override { return *Server; }

  mutable TFakeMacroContext Macros;
  // A server that takes nothing unless a test's server is in place.
  TFakeKeyerServer Quiet;
  // KeyerServer() dereferences this without a check, so it must point to a live server at all
  // times.
  TCWKeyerServer* Server = &Quiet;
};

// The shared buffer and the server's side of it; the window's server while
// it lives.
class TFakeKeyingServer : public TCWKeyerServer {
public:
  // The thread starts last, when the window and the radio are already connected to this server.
  TFakeKeyingServer(TFakeCWWindow& Window, TTrxData& Radio) : FWindow(Window)
  {
    FWindow.Server = this;
    // Told on the send thread.
    FRadioLink = QObject::connect(&Radio, &TTrxData::CWServerCommand, [this](const QString& Command) {
      const std::lock_guard<std::mutex> hold(FLock);
      FCommands << Command;
    });
    FThread = std::thread([this] { Run(); });
  }
  ~TFakeKeyingServer() override
  {
    // The thread is joined first because it uses the members, and destroying a joinable
    // std::thread ends the program. The window outlives this server, so it is handed back its
    // quiet one.
    FStop = true;
    FThread.join();
    QObject::disconnect(FRadioLink);
    FWindow.Server = &FWindow.Quiet;
  }
  void WriteBuffer(const QByteArray& Text) override
  {
    const std::lock_guard<std::mutex> hold(FLock);
    // Replaces the buffer and does not append: a text the server has not taken yet is lost, so the
    // sender has to wait for an empty buffer.
    FBuffer = Text;
  }
  QByteArray ReadBuffer() override
  {
    const std::lock_guard<std::mutex> hold(FLock);
    return FBuffer;
  }
  void StartCW(int Radio, int Speed, int Dash, int Gap, int Letter, int Priority) override
  {
    const std::lock_guard<std::mutex> hold(FLock);
    FCommands << QStringLiteral("STARTCW%1#%2,%3,%4,%5,%6")
                     .arg(Radio)
                     .arg(Speed)
                     .arg(Dash)
                     .arg(Gap)
                     .arg(Letter)
                     .arg(Priority);
  }
  void SetSpeed(int, int, int, int, int) override {}
  QList<QByteArray> Chunks() const
  {
    const std::lock_guard<std::mutex> hold(FLock);
    return FChunks;
  }
  QStringList Commands() const
  {
    const std::lock_guard<std::mutex> hold(FLock);
    return FCommands;
  }

private:
  void Run()
  {
    while (!FStop) {
      {
        const std::lock_guard<std::mutex> hold(FLock);
        // "(R" is the server's own answer and stays until the sender overwrites it; without this
        // test it would be recorded as a chunk and wiped. "T" is recorded and leaves an empty
        // buffer, a chunk with the end mark leaves "(R".
        if (!FBuffer.isEmpty() && FBuffer != "(R") {
          FChunks << FBuffer;
          FBuffer = FBuffer.contains(char(cwEndMark)) ? QByteArray("(R") : QByteArray();
        }
      }
      // Sleeps outside the block above, so the lock is free for the sender meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TFakeCWWindow& FWindow;
  mutable std::mutex FLock;
  QByteArray FBuffer;
  QList<QByteArray> FChunks;
  QStringList FCommands;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  QMetaObject::Connection FRadioLink;
};

class GetCharThreadTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    CWSendWindow() = &Window;
  }
  void TearDown() override
  {
    // The thread is stopped while the window pointer is still set, since it works on that window.
    Radio.StopTXThread();
    CWSendWindow() = nullptr;
    // The sources are a local object of the test, so the pointer must not outlast it.
    ActiveCall().SetSources(nullptr);
    RadioTest::TearDown();
  }
  // Runs the thread until it has ended and switched the radio to receive.
  void SendAll()
  {
    // Transmit is switched on first, so that a test can tell that the thread itself switched it
    // off.
    Radio.SetTxOn(true);
    Radio.StartTXThread();
    ASSERT_TRUE(Radio.HasTXThread());
    EXPECT_TRUE(WaitUntil(5000, [this] { return !Radio.HasTXThread(); }));
  }

  TFakeCWWindow Window;
  TTrxData Radio{1};
};

TEST_F(GetCharThreadTest, TextWithRXIsKeyedCharByCharThenStopsAndReceives)
{
  TFakeKeyingServer server(Window, Radio);
  Window.Text = QStringLiteral("TEST[RX]");
  SendAll();
  // The [RX] macro is taken out of the text and sent as an end mark in a chunk of its own.
  EXPECT_EQ(server.Chunks(), (QList<QByteArray>{"T", "E", "S", "T", QByteArray(1, char(cwEndMark))}));
  // STOPCW1 comes through the radio's CWServerCommand signal; StartCW records only the start.
  EXPECT_TRUE(WaitUntil(2000, [&] { return server.Commands().contains(QStringLiteral("STOPCW1")); }));
  // The window's lengths go out in hundredths: 3.25, 1.0 and 3.0 become 325, 100 and 300.
  EXPECT_EQ(server.Commands().first(), QStringLiteral("STARTCW1#100,325,100,300,0"));
  EXPECT_FALSE(Radio.TxOn());
  EXPECT_EQ(Window.Position, 4);
  EXPECT_EQ(Window.Text, QStringLiteral("TEST"));
}

TEST_F(GetCharThreadTest, AutoSendWithEmptyWindowEndsAtOnce)
{
  TFakeKeyingServer server(Window, Radio);
  Window.Auto = true;
  SendAll();
  EXPECT_EQ(server.Chunks(), (QList<QByteArray>{QByteArray(1, char(cwEndMark))}));
}

TEST_F(GetCharThreadTest, RXLettersSetAfterReceiveFlags)
{
  TFakeKeyingServer server(Window, Radio);
  Window.Text = QStringLiteral("K[RX:SF]");
  SendAll();
  // S sets arSave and F sets arFocusEntry; the exact comparison also rules out further flags.
  EXPECT_EQ(Window.Flags, arSave | arFocusEntry);
  EXPECT_EQ(server.Chunks().last(), QByteArray(1, char(cwEndMark)));
}

// Each "<" adds 20 and each ">" takes 20 away: 100 to 140, then 120. Step signs are fetched
// together with the letter after them, and no thread runs here.
TEST_F(GetCharThreadTest, SpeedStepsOnTheKeyingServerPath)
{
  TGetCharThread thread(&Window, &Radio, false);
  Window.Text = QStringLiteral("<<A>B");
  EXPECT_EQ(thread.FetchChars(), QByteArray("<<A"));
  EXPECT_EQ(Window.SpeedValue, 140);
  EXPECT_EQ(thread.FetchChars(), QByteArray(">B"));
  EXPECT_EQ(Window.SpeedValue, 120);
  EXPECT_EQ(Window.Position, 5);
}

TEST_F(GetCharThreadTest, SpeedStepsOnTheWinKeyPathStopAt99)
{
  struct TCase {
    int Speed;
    QByteArray Expected;
  };
  // "<" adds 4 on this path. 95 gives 99, sent as 0x1C and 0x63; 96 gives 100, so only the letter
  // goes out, though the box still moves. The literal is split because "A" would otherwise be read
  // as part of the hex escape.
  for (const TCase& c : {TCase{95, QByteArray("\x1C\x63"
                                              "A")},
                         TCase{96, QByteArray("A")}}) {
    TGetCharThread thread(&Window, &Radio, true);
    Window.Text = QStringLiteral("<A");
    Window.Position = 0;
    Window.SpeedValue = c.Speed;
    EXPECT_EQ(thread.FetchChars(), c.Expected) << c.Speed;
    EXPECT_EQ(Window.SpeedValue, c.Speed + 4);
  }
}

TEST_F(GetCharThreadTest, SetSpeedCommandSendsThreeDigitsAndSetsTheBox)
{
  TGetCharThread thread(&Window, &Radio, false);
  Window.Text = QStringLiteral("[SETSPEED:80]A");
  // 80 is padded to "080" behind the 0x15 byte, and the next letter comes in the same fetch.
  EXPECT_EQ(thread.FetchChars(), QByteArray("\x15"
                                            "080A"));
  EXPECT_EQ(Window.SpeedValue, 80);
  EXPECT_EQ(Window.Text, QStringLiteral("A"));
}

TEST_F(GetCharThreadTest, ChangedLastLetterOfTheStreamedCallIsSent)
{
  TFakeActiveCallSources entry;
  entry.FEntryOpen = true;
  entry.FEntryCall = QStringLiteral("DL1ABC");
  ActiveCall().SetSources(&entry);
  TGetCharThread thread(&Window, &Radio, false);
  Window.Text = QStringLiteral("[CALL] K");
  QByteArray sent;
  sent += thread.FetchChars();
  sent += thread.FetchChars();
  // "DL" is already fetched when the call changes. The six fetches left bring "1ABD K", and the
  // window's text is corrected as well.
  entry.FEntryCall = QStringLiteral("DL1ABD");
  for (int i = 0; i < 6; ++i) {
    sent += thread.FetchChars();
  }
  EXPECT_EQ(sent, QByteArray("DL1ABD K"));
  EXPECT_EQ(Window.Text, QStringLiteral("DL1ABD K"));
  EXPECT_EQ(Window.Position, 8);
}

TEST_F(GetCharThreadTest, UnmatchedBracketIsSentAsText)
{
  TGetCharThread thread(&Window, &Radio, false);
  Window.Text = QStringLiteral("[AB");
  // Without a closing bracket there is no macro to expand, so "[" goes out like any other
  // character.
  EXPECT_EQ(thread.FetchChars(), QByteArray("["));
  EXPECT_EQ(thread.FetchChars(), QByteArray("A"));
}

TEST_F(GetCharThreadTest, CutNumberGroupsFollowTheStyle)
{
  TGetCharThread thread(&Window, &Radio, false);
  Window.Style = 1;
  Window.Text = QStringLiteral("{0 10}");
  QByteArray sent;
  for (int i = 0; i < 4; ++i) {
    sent += thread.FetchChars();
  }
  // The braces are not sent. Style 1 cuts only a leading zero, so the one in "10" stays.
  EXPECT_EQ(sent, QByteArray("T 10"));
}

TEST(CutNumberTest, Styles)
{
  struct TCase {
    int Style;
    bool Leading;
    const char* Converted;  // 0 ... 9
  };
  // Styles 1 and 2 change the zero only when Leading is true; from 3 on it is changed without
  // that. Style 9 turns 1, 2, 5, 8 and 9 into A, U, E, D and N.
  const TCase cases[] = {
      {0, true, "0123456789"},  {1, true, "T123456789"},  {1, false, "0123456789"}, {2, true, "O123456789"},
      {2, false, "0123456789"}, {3, false, "T123456789"}, {4, false, "O123456789"}, {5, false, "T12345678N"},
      {6, false, "O12345678N"}, {7, false, "TA2345678N"}, {8, false, "TA234E678N"}, {9, false, "TAU34E67DN"},
  };
  for (const TCase& c : cases) {
    QString converted;
    for (char d = '0'; d <= '9'; ++d) {
      converted += CutNumber(QLatin1Char(d), c.Style, c.Leading);
    }
    EXPECT_EQ(converted, QLatin1String(c.Converted)) << c.Style << c.Leading;
  }
  EXPECT_EQ(CutNumber(QLatin1Char('A'), 9, true), QLatin1Char('A'));
}

TEST(WinKeyBytesTest, CyrillicUnderscoreAndEchoCount)
{
  const QByteArray bytes = WinKeyBytes(EncodeText8(QStringLiteral("ЧЯЪВ_A")));
  // Ч and Я have no single Latin letter in Morse, so each is 0x1B and two letters to be run
  // together, OE and AA. Ъ and В together leave just W, and the underscore becomes two bars.
  EXPECT_EQ(bytes, QByteArray("\x1BOE\x1B"
                              "AAW||A"));
  // Neither the speed command with its parameter byte nor the bar is counted, which leaves A and
  // B.
  EXPECT_EQ(WinKeyEchoCount(QByteArray("\x1C\x63"
                                       "AB|")),
            2);
  // 0x8A without its top bit is 10, added to the lowest speed 15.
  EXPECT_EQ(WinKeyKnobSpeed(15, 0x8A), 25);
}

}  // namespace
