#include "platform/RuntimeFolder.h"
#include "tests/platform/RuntimeFixture.h"

#include <QFile>

#include <atomic>
#include <thread>

class RuntimeFolderTest : public TRuntimeFolderTest {};

// Two last handles that close at the same moment: one of them must see the
// other gone, remove the file and run the clean-up, whichever order the
// threads take. Repeated, as the unlucky order is a matter of timing.
TEST_F(RuntimeFolderTest, TwoLastHandlesClosingAtOnceRemoveTheObject)
{
  const QString path = RuntimePath() + QStringLiteral("/object.test");
  for (int round = 0; round < 300; ++round) {
    TRuntimeObjectFile first;
    TRuntimeObjectFile second;
    QString error;
    ASSERT_TRUE(first.Open("object.test", {}, &error)) << error.toStdString();
    ASSERT_TRUE(second.Open("object.test", {}, &error)) << error.toStdString();
    EXPECT_TRUE(second.Existed());

    std::atomic<int> ready{0};
    std::atomic<int> cleanUps{0};
    const auto closeAtOnce = [&](TRuntimeObjectFile& File) {
      ++ready;
      while (ready.load() < 2) {
      }
      File.Close([&] { ++cleanUps; });
    };
    std::thread other(closeAtOnce, std::ref(second));
    closeAtOnce(first);
    other.join();

    ASSERT_EQ(cleanUps.load(), 1) << "round " << round;
    ASSERT_FALSE(QFile::exists(path)) << "round " << round;
  }
}
