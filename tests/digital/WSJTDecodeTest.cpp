// What a decoded text tells the link, and the report as the log writes it.
#include "digital/WSJTUnit.h"

#include <gtest/gtest.h>

TEST(WSJTDecodeTest, DecodeAnalysis)
{
  struct TCase {
    const char* Why;
    const char* Message;
    const char* DxCall;
    const char* DxGrid;
    bool IsCQ;
    bool IsMyCall;
    bool IsSelected;
  };
  const TCase cases[] = {
      {"directed CQ with a locator", "CQ DX DL1ABC JO62", "DL1ABC", "JO62", true, false, true},
      {"CQ and a call alone", "CQ DL1ABC", "DL1ABC", "", true, false, true},
      {"four letters that are no locator", "CQ TEST DL1ABC", "DL1ABC", "", true, false, true},
      {"RR73 is not taken as a locator", "K1ABC DL1ABC RR73", "DL1ABC", "", true, true, true},
      {"answer with a locator, to me", "K1ABC DL1ABC JO62", "DL1ABC", "JO62", false, true, true},
      {"answer to another station", "W1XYZ G4ABC -05", "G4ABC", "", false, false, false},
      {"hashed call without brackets", "K1ABC <DL1ABC/P> -05", "DL1ABC/P", "", false, true, false},
      {"unresolved hash", "K1ABC <...> R-05", "???", "", false, true, false},
      {"ends with 73: free like a CQ", "W1XYZ G4ABC 73", "G4ABC", "", true, false, false},
      {"one word: nothing", "TNX", "", "", false, false, false},
      {"blanks do not count as words", "  CQ   DL1ABC  ", "DL1ABC", "", true, false, true},
  };
  for (const TCase& c : cases) {
    const TWSJTDecodeAnalysis a = AnalyseWSJTDecode(c.Message, "K1ABC", "DL1ABC");
    EXPECT_EQ(a.DxCall, c.DxCall) << c.Why;
    EXPECT_EQ(a.DxGrid, c.DxGrid) << c.Why;
    EXPECT_EQ(a.IsCQ, c.IsCQ) << c.Why;
    EXPECT_EQ(a.IsMyCall, c.IsMyCall) << c.Why;
    EXPECT_EQ(a.IsSelectedDXCall, c.IsSelected) << c.Why;
  }
}

TEST(WSJTDecodeTest, ReportFormat)
{
  const std::pair<const char*, const char*> cases[] = {
      {"-5", "-05"}, {"7", "+07"}, {"12", "+12"}, {"0", "+00"}, {"-15", "-15"}, {"x", "???"}, {"", "???"},
  };
  for (const auto& [report, expected] : cases) {
    EXPECT_EQ(FormatWSJTReport(report), expected) << report;
  }
}
