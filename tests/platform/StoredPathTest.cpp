#include "platform/StoredPath.h"

#include <gtest/gtest.h>

TEST(StoredPath, OldPlatformPathsBecomeNative)
{
  struct {
    const char* Stored;
    const char* Expected;
  } cases[] = {
      {"", ""},
      {"Log\\my.qzd2", "/data/Log/my.qzd2"},
      {"Log/my.qzd2", "/data/Log/my.qzd2"},
      {"C:\\Zelqo\\Log\\my.qzd2", "/Zelqo/Log/my.qzd2"},
      {"/home/op/log.qzd2", "/home/op/log.qzd2"},
      {"..\\x.ini", "/x.ini"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeStoredPath(QString::fromUtf8(c.Stored), QStringLiteral("/data")), QString::fromUtf8(c.Expected))
        << c.Stored;
  }
}

TEST(StoredPath, TypedNamesStayInTheirFolder)
{
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "..\\..\\etc", "c:x", "tab\there"}) {
    EXPECT_FALSE(IsFileSafeName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsFileSafeName(MakeFileSafeName(QString::fromUtf8(bad)))) << bad;
    EXPECT_TRUE(SafeChildPath(QStringLiteral("/v"), QString::fromUtf8(bad)).isEmpty()) << bad;
  }
  EXPECT_EQ(SafeChildPath(QStringLiteral("/v/"), QStringLiteral("My View")), QStringLiteral("/v/My View"));
  EXPECT_EQ(MakeFileSafeName(QStringLiteral("a/b:c")), QStringLiteral("a_b_c"));
}
