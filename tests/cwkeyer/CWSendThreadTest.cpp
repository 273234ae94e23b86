#include "Utils/CWMapBuffer.h"
#include "cwkeyer/CWSendThread.h"
#include "cwkeyer/MorseTable.h"
#include "tests/cwkeyer/CWTestSupport.h"
#include "tests/support/RigctldPeer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Timing of the machine running the tests: a loaded machine may be a few
// milliseconds late; the benchmark holds the real figure.
constexpr double ToleranceMs = 12;

class CWSendThreadTest : public testing::Test {
protected:
  void SetUp() override
  {
    QString error;
    FBuffer = TCWMapBuffer::Open(
        QStringLiteral("cwtest.") + testing::UnitTest::GetInstance()->current_test_info()->name(), error);
    ASSERT_TRUE(FBuffer) << error.toStdString();
  }

  void Start(int Speed, double Dash = 3, double ElementGap = 1, double LetterGap = 3)
  {
    FThread = std::make_unique<TCWSendThread>(FLine, FBuffer.get(), Speed, Dash, ElementGap, LetterGap);
    FThread->Start();
  }

  QByteArray BufferText()
  {
    QByteArray text;
    FBuffer->Read(text);
    return text;
  }

  // Writes each piece as the main program does: only into an empty buffer.
  void Stream(const std::vector<QByteArray>& Pieces)
  {
    for (const QByteArray& piece : Pieces) {
      ASSERT_TRUE(WaitForCondition(5000, [this] { return BufferText().isEmpty(); }));
      FBuffer->Write(piece);
    }
  }

  // Waits until the thread took the last text and sent it.
  void WaitSent(int IdleMs = 400)
  {
    ASSERT_TRUE(WaitForCondition(5000, [this] { return BufferText().isEmpty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(IdleMs));
    FThread.reset();
  }

  TCWSignal Signal() const { return ReadSignal(FLine->Edges()); }

  std::unique_ptr<TCWMapBuffer> FBuffer;
  std::shared_ptr<TRecordingCWLine> FLine = std::make_shared<TRecordingCWLine>();
  std::unique_ptr<TCWSendThread> FThread;
};

TEST_F(CWSendThreadTest, ElementsAndGapsHaveTheirLengths)
{
  Start(100);
  Stream({"A", "E"});
  WaitSent();
  const TCWSignal signal = Signal();
  ASSERT_EQ(signal.Marks.size(), 3u);
  EXPECT_NEAR(signal.Marks[0], 60, ToleranceMs);
  EXPECT_NEAR(signal.Marks[1], 180, ToleranceMs);
  EXPECT_NEAR(signal.Marks[2], 60, ToleranceMs);
  ASSERT_EQ(signal.Gaps.size(), 2u);
  EXPECT_NEAR(signal.Gaps[0], 60, ToleranceMs);   // inside A
  EXPECT_NEAR(signal.Gaps[1], 180, ToleranceMs);  // between the letters
  EXPECT_FALSE(FLine->LastOn());
}

TEST_F(CWSendThreadTest, OneTextHasElementGapsOnlyAndSingleLettersLetterGaps)
{
  struct TCase {
    std::vector<QByteArray> Pieces;
    const char* Elements;
    int LetterGaps;
  };
  const TCase cases[] = {
      {{"AB"}, ".--...", 0},
      {{"A", "B"}, ".--...", 1},
      {{"|", "S", "K", "|"}, "...-.-", 0},  // one sign
      {{"E", " ", "E"}, "..", 1},           // a word space: one long gap
  };
  // A unit long enough that a loaded machine's late wake-up, or a piece
  // written late, stays well below the two units that part a letter gap
  // from an element gap.
  constexpr int UnitMs = 50;
  for (const TCase& c : cases) {
    FLine = std::make_shared<TRecordingCWLine>();
    Start(6000 / UnitMs);
    Stream(c.Pieces);
    WaitSent(3 * UnitMs);
    const TCWSignal signal = Signal();
    EXPECT_EQ(signal.Elements(2 * UnitMs), QByteArray(c.Elements)) << c.Elements;
    int letterGaps = 0;
    for (const double gap : signal.Gaps) {
      letterGaps += gap >= 2 * UnitMs ? 1 : 0;
    }
    EXPECT_EQ(letterGaps, c.LetterGaps) << c.Elements;
  }
}

TEST_F(CWSendThreadTest, InTextControlsChangeTheSpeed)
{
  struct TCase {
    std::vector<QByteArray> Pieces;
    double Dot;
  };
  const TCase cases[] = {
      {{"<", "<", "E"}, 40},  // 100 + 50 cpm
      {{"\x15"
        "150",
        "E"},
       40},                                   // a new speed at once
      {{">", ">", ">", ">", ">", "E"}, 600},  // never below 10 cpm
  };
  for (const TCase& c : cases) {
    FLine = std::make_shared<TRecordingCWLine>();
    Start(100);
    Stream(c.Pieces);
    WaitSent(static_cast<int>(c.Dot * 4));
    const TCWSignal signal = Signal();
    ASSERT_EQ(signal.Marks.size(), 1u);
    EXPECT_NEAR(signal.Marks[0], c.Dot, ToleranceMs);
  }
}

TEST_F(CWSendThreadTest, EndMarkerAloneAnswersAndKeysNothing)
{
  Start(100);
  Stream({QByteArray(1, CWEndMarker)});
  ASSERT_TRUE(WaitForCondition(2000, [this] { return FThread->Finished(); }));
  EXPECT_EQ(BufferText(), QByteArray("(R"));
  EXPECT_EQ(FLine->OnCount(), 0);
}

TEST_F(CWSendThreadTest, TextThatSendsNothingDoesNotStopTheStream)
{
  Start(600);
  Stream({"(", "E"});
  WaitSent(100);
  EXPECT_EQ(Signal().Elements(20), QByteArray("."));
}

TEST_F(CWSendThreadTest, SetSpeedIsTakenAtTheNextLetterGap)
{
  Start(100);
  Stream({"E"});
  FThread->SetNewCWSpeed(150);
  Stream({"E"});
  WaitSent();
  const TCWSignal signal = Signal();
  ASSERT_EQ(signal.Marks.size(), 2u);
  EXPECT_NEAR(signal.Marks[1], 40, ToleranceMs);
}

TEST_F(CWSendThreadTest, FreeingStopsALongElementAndKeysOff)
{
  Start(10);  // a dash of 1.8 s
  Stream({"T"});
  ASSERT_TRUE(WaitForCondition(2000, [this] { return FLine->LastOn(); }));
  const auto before = std::chrono::steady_clock::now();
  FThread.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 200ms);
  EXPECT_FALSE(FLine->LastOn());
}

}  // namespace
