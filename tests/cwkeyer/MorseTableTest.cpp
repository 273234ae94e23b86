#include "cwkeyer/CWSendThread.h"
#include "cwkeyer/MorseTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MorseTable, CharactersAndTextsGiveTheirElements)
{
  struct TCase {
    const char* Text;  // UTF-8, as the buffer holds it
    const char* Elements;
  };
  const TCase cases[] = {
      {"a", ".-"},
      {"Q", "--.-"},
      {"0", "-----"},
      {",", "--....--"},
      {"$*", "...-.-...-.-"},
      {"@", ".-.-"},
      {"(\"':;", ""},
      {"\xD0\x96", "...-"},  // Ж
      {"\xD1\x8F", ".-.-"},
      {"\xD0\xAA", ""},
      {"\xD0\xA9", "--.-"},  // я, Ъ, Щ
      {"AB", ".--..."},
      {"|SK|", "|...-.-|"},
      {"A B", ".- -..."},
      {"<>_", "<>_"},
      {"\x15"
       "150E",
       "\x15"
       "150."},
      {"\x14", "\x14"},
      {"\x15"
       "1",
       "\x15"
       "1"},
      {"\xE9", ""},  // a Windows-1252 byte from an old text: é sends nothing
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CWTextToElements(QByteArray(c.Text)), QByteArray(c.Elements)) << c.Text;
  }
}

TEST(CWTiming, FollowsSpeedAndFactorsWithinTheSpeedBounds)
{
  struct TCase {
    int Speed, Offset;
    double Dash, ElementGap, LetterGap;
    TCWTiming Expected;
  };
  const TCase cases[] = {
      {100, 0, 3, 1, 3, {60, 180, 60, 180}},        {100, 50, 3, 1, 3, {40, 120, 40, 120}},
      {1000, 0, 2.25, 0.75, 3.5, {6, 14, 4, 21}},                                        // 13.5 and 4.5: ties to even
      {0, 0, 3, 1, 3, {600, 1800, 600, 1800}},                                           // no speed: the lowest one
      {100, -200, 3, 1, 3, {600, 1800, 600, 1800}}, {5000, 0, 3, 1, 3, {6, 18, 6, 18}},  // the highest speed
  };
  for (const TCase& c : cases) {
    const TCWTiming t = CWTiming(c.Speed, c.Offset, c.Dash, c.ElementGap, c.LetterGap);
    EXPECT_EQ(t.Dot, c.Expected.Dot) << c.Speed << " " << c.Offset;
    EXPECT_EQ(t.Dash, c.Expected.Dash) << c.Speed;
    EXPECT_EQ(t.ElementGap, c.Expected.ElementGap) << c.Speed;
    EXPECT_EQ(t.LetterGap, c.Expected.LetterGap) << c.Speed;
  }
}

}  // namespace
