#include "spotserver/SpotServerCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(SpotServerCommandsTest, NameBeforeTheFirstEqualsAndValueLines)
{
  const struct {
    const char* Text;
    const char* Name;
    QStringList Lines;
  } cases[] = {
      {"SETUP", "SETUP", {}},
      {"SETUP=", "SETUP", {}},
      {"INIPATH", "INIPATH", {}},
      {"MYCALL=K1ABC", "MYCALL", {"K1ABC"}},
      // The empty third line counts.
      {"SETUP_TELNET=2\n-1\n\n0", "SETUP_TELNET", {"2", "-1", "", "0"}},
      {"CONTEST_MODES=CW\r\nSSB\rRTTY\n", "CONTEST_MODES", {"CW", "SSB", "RTTY"}},
      {"TELNETCMD=1\nSET/NAME=Joe", "TELNETCMD", {"1", "SET/NAME=Joe"}},
      {"setup", "setup", {}},
  };
  for (const auto& c : cases) {
    const TSpotServerCommand command = ParseSpotServerCommand(QString::fromLatin1(c.Text));
    EXPECT_EQ(command.Name, QLatin1String(c.Name)) << c.Text;
    EXPECT_EQ(command.Lines, c.Lines) << c.Text;
  }
}

TEST(SpotServerCommandsTest, BooleanAndConnectionLines)
{
  const struct {
    const char* Line;
    bool Valid;
    bool Value;
  } booleans[] = {{"0", true, false},     {"-1", true, true}, {"7", true, true},     {"true", true, true},
                  {"FALSE", true, false}, {"", false, false}, {"yes", false, false}, {"1.5", false, false}};
  for (const auto& c : booleans) {
    bool value = !c.Value;
    EXPECT_EQ(SpotCommandBool(QLatin1String(c.Line), value), c.Valid) << c.Line;
    if (c.Valid) {
      EXPECT_EQ(value, c.Value) << c.Line;
    }
  }
  for (const char* wrong : {"0", "4", "-1", "x", ""}) {
    int connection = 9;
    EXPECT_FALSE(SpotCommandConnection(QLatin1String(wrong), connection)) << wrong;
    EXPECT_EQ(connection, 9);
  }
  int connection = 0;
  EXPECT_TRUE(SpotCommandConnection(QStringLiteral("3"), connection));
  EXPECT_EQ(connection, 3);
}

}  // namespace
