// The scanner interface: the argument list scanimage gets, and what happens
// without scanimage.

#include "platform/Scanner.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

TEST(ScannerTest, SettingsBecomeScanimageArguments)
{
  TScanSettings defaults;
  // The space in the path needs no quoting, as each argument is a list element of its own; default
  // settings add neither a resolution nor a mode.
  EXPECT_THAT(TScanner::ScanArguments("test:0", defaults, "/tmp/a b.pnm"),
              ElementsAre("-d", "test:0", "--format=pnm", "-o", "/tmp/a b.pnm"));
  const struct {
    TScanColors Colors;
    const char* Mode;
  } modes[] = {{scBlackWhite, "Lineart"}, {scGrayscale, "Gray"}, {scColor, "Color"}};
  for (const auto& m : modes) {
    const TScanSettings settings{true, 300, m.Colors};
    // Shell characters in the device name stay inside one argument and are passed on unchanged.
    EXPECT_THAT(TScanner::ScanArguments("dev;rm -rf", settings, "f"),
                ElementsAre("-d", "dev;rm -rf", "--format=pnm", "--resolution", "300", "--mode", m.Mode, "-o", "f"));
  }
}

TEST(ScannerTest, WithoutScanimageEveryCallSaysNotAvailable)
{
  TScanner scanner;
  // A path that does not exist takes the place of a system without scanimage.
  scanner.SetProgram("/nonexistent/scanimage");
  EXPECT_FALSE(scanner.Available());
  EXPECT_TRUE(scanner.Sources().isEmpty());
  EXPECT_FALSE(scanner.StartScan("test:0", {}, "/tmp/x.pnm"));
  // Read after the refused StartScan, whose reason it must hold.
  EXPECT_EQ(scanner.LastError(), ScanningNotAvailable);
  EXPECT_FALSE(scanner.Scanning());
}

}  // namespace
