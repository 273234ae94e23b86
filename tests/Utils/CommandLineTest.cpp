/*
 * Checks how a command line is cut into parameters and searched for switches, how a program path
 * becomes a mutex name that reveals a second instance, and a few small system helpers. The parser
 * and switch tests work on fixed text. The mutex tests create real named objects inside the
 * runtime folder fixture, and the last test also asks the machine itself for its ports, address
 * and host name.
 */
#include "Utils/CommandLine.h"
#include "Utils/SystemInfo.h"
#include "tests/platform/RuntimeFixture.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, ParseNextParamSplitsLikeTheUsualCommandLine)
{
  const QString line = "  prog.exe \"\" /d=C:\\Data \"-BASE=my log.qzd2\" x\"a b\"y \"open";
  QStringList params;
  QString param;
  // Each call returns the position where the next one must start, and an empty parameter ends the
  // loop. The empty quotes in the line are skipped and do not end it. Quotes may open inside a
  // word, so x"a b"y gives "xa by", and an unclosed quote runs to the end of the line.
  for (int cursor = ParseNextParam(line, 0, param); !param.isEmpty(); cursor = ParseNextParam(line, cursor, param)) {
    params << param;
  }
  EXPECT_EQ(params, QStringList({"prog.exe", "/d=C:\\Data", "-BASE=my log.qzd2", "xa by", "open"}));
}

TEST(CommandLineTest, SwitchesNeedTheirNameAndAnEqualsSign)
{
  const QStringList args{"/usr/bin/Zelqo3", "/d=C:\\Data", "-BASE=my log.qzd2", "/Debug", "/home/user/file"};
  EXPECT_EQ(GetCmdLineParamOf(args, "D"), "C:\\Data");
  EXPECT_EQ(GetCmdLineParamOf(args, "Base"), "my log.qzd2");
  EXPECT_EQ(GetCmdLineParamOf(args, "Debug"), "");  // no "=": not given
  EXPECT_EQ(GetCmdLineParamOf(args, "home"), "");   // a path is not a switch
  EXPECT_EQ(GetCmdLineParamOf({"/x=1"}, "x"), "");  // nor is the program path
}

class GlobalMutexTest : public TRuntimeFolderTest {};

TEST_F(GlobalMutexTest, NamesAreMadeSafeAndTheSecondCreateSeesTheFirst)
{
  EXPECT_EQ(GlobalMutexName("C:\\Prog\\x.exe"), "Global\\C__Prog_x.exe");
  EXPECT_EQ(GlobalMutexName("/opt/z/x"), "Global\\_opt_z_x");
  // Starts as true, so the first check proves that the function wrote the flag.
  bool existed = true;
  // The handle must stay alive until the second create, which otherwise would find nothing.
  auto first = CreateGlobalMutex("/opt/zelqo/Zelqo3", false, &existed);
  EXPECT_FALSE(existed);
  auto second = CreateGlobalMutex("/opt/zelqo/Zelqo3", false, &existed);
  EXPECT_TRUE(existed);
  auto otherFolder = CreateGlobalMutex("/home/me/zelqo/Zelqo3", false, &existed);
  EXPECT_FALSE(existed);  // the same program file elsewhere is another instance
}

TEST(SystemInfoTest, SmallChecks)
{
  for (const char* valid : {"192.168.1.1", "0.0.0.0", "255.255.255.255"}) {
    EXPECT_TRUE(IsValidIPv4(valid)) << valid;
  }
  for (const char* invalid : {"256.1.1.1", "1.2.3", "1.2.3.4.5", "", "1..2.3", "a.b.c.d", "1.2.3.+4"}) {
    EXPECT_FALSE(IsValidIPv4(invalid)) << invalid;
  }
  EXPECT_EQ(AbsDiffUInt64(7000000, 14000000), 7000000u);
  EXPECT_EQ(AbsDiffUInt64(14000000, 7000000), 7000000u);
  EXPECT_EQ(AbsDiffUInt64(0, UINT64_MAX), UINT64_MAX);
  EXPECT_TRUE(RectsOverlap(QRect(0, 0, 10, 10), QRect(10, 0, 5, 5)));  // touching
  EXPECT_FALSE(RectsOverlap(QRect(0, 0, 10, 10), QRect(11, 0, 5, 5)));
  EXPECT_FALSE(RectsOverlap(QRect(0, 0, 10, 10), QRect(0, -20, 5, 5)));

  // Variable names are matched by letter case, and an unset variable expands to nothing.
  qputenv("TEMP", "/tmp/t");
  EXPECT_EQ(ExpandEnvPlaceholders("%TEMP%\\x"), "/tmp/t\\x");
  EXPECT_EQ(ExpandEnvPlaceholders("%temp%\\x"), "%temp%\\x");
  qunsetenv("TEMP");
  EXPECT_EQ(ExpandEnvPlaceholders("%TEMP%/x"), "/x");

  // The old entry must be cleared, or the count would not be exactly 30.
  QStringList ports{"stale"};
  GetComPortList(ports, false);
  EXPECT_EQ(ports.size(), 30);
  GetComPortList(ports, true);
  for (const QString& port : ports) {
    EXPECT_TRUE(port.startsWith("/dev/tty")) << port.toStdString();
  }
  EXPECT_TRUE(GetTempDir().endsWith('/'));
  EXPECT_TRUE(IsValidIPv4(GetLocalIPAddress()));
  EXPECT_FALSE(GetLocalHostName().isEmpty());
}
