/*
 * Several handles opened on one name inside a single process compete for a named mutex, partly
 * from other threads, to check who owns it, when a wait times out and what frees it. The fixture
 * gives the mutex tests a runtime folder of their own and fails them if a lock file is left there,
 * so the handles must be gone by TearDown. The last test only maps names to file names and needs
 * no folder.
 */
#include "platform/NamedMutex.h"
#include "platform/RuntimeFolder.h"
#include "platform/SharedMemory.h"
#include "tests/platform/RuntimeFixture.h"

#include <QFile>

#include <sys/stat.h>
#include <atomic>
#include <thread>

class NamedMutexTest : public TRuntimeFolderTest {};

TEST_F(NamedMutexTest, SecondHandleSeesItExistedAndFolderIsPrivate)
{
  QString error;
  auto first = TNamedMutex::Create("Global\\C__Prog_x.exe", false, &error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_FALSE(first->Existed());
  auto second = TNamedMutex::Create("Global\\C__Prog_x.exe", false, &error);
  EXPECT_TRUE(second->Existed());
  auto other = TNamedMutex::Create("Global\\another", false, &error);
  EXPECT_FALSE(other->Existed());

  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(RuntimePath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(NamedMutexTest, ReentrantForOwnerAndTimesOutForOthers)
{
  auto mutex = TNamedMutex::Create("m", true, nullptr);  // created here, so owned
  EXPECT_EQ(mutex->Acquire(0), wrSignaled);              // re-entrant
  auto otherHandle = TNamedMutex::Create("m", true, nullptr);
  // Starts at a value no check expects, so a thread that never stored its result would show.
  std::atomic<unsigned> result{wrFailed};
  std::thread([&] { result = otherHandle->Acquire(50); }).join();
  EXPECT_EQ(result.load(), wrTimeout);

  // Creation as owner and the Acquire above count as two holds, so two releases succeed and the
  // third fails.
  EXPECT_TRUE(mutex->Release());
  EXPECT_TRUE(mutex->Release());
  EXPECT_FALSE(mutex->Release());  // holds nothing any more
  std::thread([&] {
    result = otherHandle->Acquire(1000);
    otherHandle->Release();
  }).join();
  EXPECT_EQ(result.load(), wrSignaled);
}

TEST_F(NamedMutexTest, ClosingAHeldHandleFreesIt)
{
  auto holder = TNamedMutex::Create("held", false, nullptr);
  auto waiter = TNamedMutex::Create("held", false, nullptr);
  std::thread([&] {
    holder->Acquire(WaitInfinite);
    // Destroyed without a Release, so the waiter can succeed only if closing the handle frees the
    // mutex.
    holder.reset();
  }).join();
  EXPECT_EQ(waiter->Acquire(1000), wrSignaled);
  waiter->Release();
}

TEST(SafeObjectNameTest, PathsBecomeOneFileNameAndLongNamesStayDistinct)
{
  EXPECT_EQ(SafeObjectName("C:\\Prog\\x.exe"), QByteArray("C__Prog_x.exe"));
  EXPECT_EQ(SafeObjectName("/opt/zelqo/ClusterRelay.QzMutexRead"), QByteArray("_opt_zelqo_ClusterRelay.QzMutexRead"));
  // The prefix keeps the result from naming the parent folder.
  EXPECT_EQ(SafeObjectName(".."), QByteArray("_.."));
  // Both names have 314 characters and differ only in the first, so keeping just their ends would
  // make them equal.
  const QString longA = QString(300, 'a') + ".QzReadMapFile";
  const QString longB = "b" + QString(299, 'a') + ".QzReadMapFile";
  EXPECT_LE(SafeObjectName(longA).size(), 120);
  EXPECT_TRUE(SafeObjectName(longA).endsWith(".QzReadMapFile"));
  EXPECT_NE(SafeObjectName(longA), SafeObjectName(longB));
}
