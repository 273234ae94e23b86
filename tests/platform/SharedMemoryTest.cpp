/*
 * Opens named shared memory blocks through one or two handles and looks at them both through the
 * mapped bytes and as files under /dev/shm. The first opener creates a zeroed block, later ones
 * join it, and the last close removes it, which the fixture checks again after each test. Names go
 * through Unique, as the fixture finds the blocks of this process by its id.
 */
#include "platform/SharedMemory.h"
#include "tests/platform/RuntimeFixture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <atomic>
#include <cstring>
#include <thread>

class SharedMemoryTest : public TRuntimeFolderTest {};

TEST_F(SharedMemoryTest, FirstOpenerCreatesZeroedBlockThatOthersShare)
{
  // Starts as an error, so smeNone afterwards proves that Open sets it on success too.
  TSharedMemoryError kind = smeMap;
  QString error;
  auto first = TSharedMemory::Open(Unique("/opt/x:y\\chan.QzReadMapFile"), 256, &kind, &error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_EQ(kind, smeNone);
  EXPECT_FALSE(first->Existed());
  EXPECT_EQ(std::count(first->Data(), first->Data() + 256, 0), 256);
  std::strcpy(first->Data(), "hello");

  auto second = TSharedMemory::Open(Unique("/opt/x:y\\chan.QzReadMapFile"), 256, &kind, &error);
  EXPECT_TRUE(second->Existed());
  EXPECT_STREQ(second->Data(), "hello");
  // Two handles, yet one file: the second opened the same block and made none of its own.
  EXPECT_EQ(OurShm().size(), 1);
}

TEST_F(SharedMemoryTest, BlockIsPrivateToTheUserAndGoneAfterTheLastClose)
{
  {
    auto block = TSharedMemory::Open(Unique("private"), 256, nullptr, nullptr);
    ASSERT_EQ(OurShm().size(), 1);
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm/" + OurShm().first()).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::strcpy(block->Data(), "old");
  }
  // A fresh block starts empty: nothing of the old one is handed over.
  auto again = TSharedMemory::Open(Unique("private"), 256, nullptr, nullptr);
  EXPECT_EQ(again->Data()[0], 0);
}

TEST_F(SharedMemoryTest, BlockOpenToOtherUsersIsRefused)
{
  auto holder = TSharedMemory::Open(Unique("foreign"), 256, nullptr, nullptr);
  ASSERT_TRUE(holder);
  // Stands in for a block someone else made open to everybody.
  ASSERT_EQ(chmod(("/dev/shm/" + OurShm().first()).toLocal8Bit().constData(), 0666), 0);
  // Starts as no error, so the refusal itself must have set smeOpen.
  TSharedMemoryError kind = smeNone;
  EXPECT_FALSE(TSharedMemory::Open(Unique("foreign"), 256, &kind, nullptr));
  EXPECT_EQ(kind, smeOpen);
}

TEST_F(SharedMemoryTest, WaiterOnAWordWakesWhenAnotherHandleEmptiesIt)
{
  auto writer = TSharedMemory::Open(Unique("word"), 256, nullptr, nullptr);
  auto reader = TSharedMemory::Open(Unique("word"), 256, nullptr, nullptr);
  // Set before the thread starts; with a zero byte there the waiter would leave its loop at once.
  std::atomic_ref<char>(writer->Data()[0]).store('x');
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    auto firstWord = [&] { return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(writer->Data())).load(); };
    // Reads the word afresh after each wait, as a return alone does not prove a change. The mask
    // picks the word's lowest byte, which is Data()[0] on a little-endian machine.
    for (uint32_t word = firstWord(); (word & 0xFF) != 0; word = firstWord()) {
      writer->WaitWhileWord(0, word, 10000);
    }
    woke = true;
  });
  // Gives the thread time to enter the wait; if it is slower, it finds the byte already cleared
  // and the test still passes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The store must come before the wake: a waiter woken first could read the old word and go back
  // to sleep.
  std::atomic_ref<char>(reader->Data()[0]).store(0);
  reader->WakeWord(0);
  waiter.join();
  EXPECT_TRUE(woke);
}
