#include "Utils/ChannelRing.h"
#include "tests/platform/RuntimeFixture.h"

#include <cstring>

namespace {

// A ring over a real shared block; both sides in this process, as the
// channel tests run them in two.
class ChannelRingTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    FBlock = TSharedMemory::Open(Unique("ring"), TChannelRing::BlockSize, nullptr, nullptr);
    ASSERT_NE(FBlock, nullptr);
    FRing = TChannelRing(FBlock.get());
  }

  void TearDown() override
  {
    FBlock.reset();
    TRuntimeFolderTest::TearDown();
  }

  void SetWord(size_t Offset, uint32_t Value) { std::memcpy(FBlock->Data() + Offset, &Value, sizeof(Value)); }

  std::unique_ptr<TSharedMemory> FBlock;
  TChannelRing FRing;
};

}  // namespace

TEST_F(ChannelRingTest, FullRingRefusesUntilTheReaderTakesAndOneNoticePerLook)
{
  EXPECT_FALSE(FRing.Waiting());
  for (uint32_t i = 0; i < TChannelRing::SlotCount; ++i) {
    ASSERT_TRUE(FRing.Append(QByteArray::number(i)));
  }
  EXPECT_TRUE(FRing.Waiting());
  EXPECT_TRUE(FRing.Full());
  EXPECT_FALSE(FRing.Append("one too many"));
  // One notice until the reader looks, however many texts follow.
  EXPECT_TRUE(FRing.ClaimNotice());
  EXPECT_FALSE(FRing.ClaimNotice());

  const uint32_t end = FRing.BeginReading();
  EXPECT_TRUE(FRing.ClaimNotice());  // a text after the look is told again
  QByteArray text;
  ASSERT_TRUE(FRing.Take(end, text));
  EXPECT_EQ(text, "0");
  EXPECT_TRUE(FRing.Append("after"));  // the freed slot takes a new text
  for (uint32_t i = 1; i < TChannelRing::SlotCount; ++i) {
    ASSERT_TRUE(FRing.Take(end, text));
    EXPECT_EQ(text, QByteArray::number(i));
  }
  EXPECT_FALSE(FRing.Take(end, text));  // "after" came after the look
  EXPECT_TRUE(FRing.Waiting());
  ASSERT_TRUE(FRing.Take(FRing.BeginReading(), text));
  EXPECT_EQ(text, "after");
  EXPECT_FALSE(FRing.Waiting());
}

TEST_F(ChannelRingTest, PositionsABrokenPeerLeftLoseTheWaitingTextsButNothingElse)
{
  struct TCase {
    uint32_t Head, Tail;
    const char* Why;
  } cases[] = {
      {TChannelRing::SlotCount + 1, 0, "more texts than slots"},
      {5, 6, "the tail ahead of the head"},
      {0xFFFFFFFFu, 0x7FFFFFFFu, "far apart"},
  };
  for (const TCase& c : cases) {
    SetWord(0, c.Head);
    SetWord(64, c.Tail);
    EXPECT_TRUE(FRing.Full()) << c.Why;
    QByteArray text;
    EXPECT_FALSE(FRing.Take(FRing.BeginReading(), text)) << c.Why;
    // Reset: the ring works again from where the head stood.
    EXPECT_TRUE(FRing.Append("again")) << c.Why;
    ASSERT_TRUE(FRing.Take(FRing.BeginReading(), text)) << c.Why;
    EXPECT_EQ(text, "again") << c.Why;
  }
}
