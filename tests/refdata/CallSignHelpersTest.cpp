// Call-sign text tests and the selected-calls list.

#include "CountryTestData.h"
#include "Utils/IniFile.h"
#include "refdata/CallSignHelpers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(CallSignText, CallsAndWordsThatLookLikeCalls)
{
  FreeCountryTables();
  EXPECT_TRUE(IsValidCall(QStringLiteral("K1ABC"), QString()));
  EXPECT_TRUE(IsValidCall(QStringLiteral("4X4AB"), QString()));
  EXPECT_FALSE(IsValidCall(QStringLiteral("HELLO"), QString()));
  EXPECT_FALSE(IsValidCall(QStringLiteral("K1ABCDE"), QString()));
  EXPECT_TRUE(IsValidCall(QStringLiteral("HELLO"), QStringLiteral("HELLO")));
  EXPECT_TRUE(IsValidCall(QString(), QString()));

  QString call;
  ExtractViaCall(QStringLiteral("QSL via k1abc 73"), call);
  EXPECT_EQ(call, u"K1ABC");
  ExtractViaCall(QStringLiteral("VIA BUREAU"), call);
  EXPECT_TRUE(call.isEmpty());
  ExtractViaCall(QStringLiteral("QSL DIRECT"), call);
  EXPECT_TRUE(call.isEmpty());

  EXPECT_FALSE(LooksLikeCall(QStringLiteral("TEST1")));
  EXPECT_FALSE(LooksLikeCall(QStringLiteral("NIL")));
  EXPECT_FALSE(LooksLikeCall(QStringLiteral("VK/ZL")));
  EXPECT_TRUE(LooksLikeCall(QStringLiteral("K1A")));
  EXPECT_FALSE(LooksLikeCall(QStringLiteral("K1")));
  EXPECT_TRUE(LooksLikeCall(QStringLiteral("ABCDEFGHIJKL")));
  EXPECT_FALSE(LooksLikeCall(QStringLiteral("ABCDEFGHIJKLM")));

  EXPECT_TRUE(IsPortableCall(QStringLiteral("K1ABC/P")));
  EXPECT_TRUE(IsPortableCall(QStringLiteral("K1ABC/MM")));
  EXPECT_FALSE(IsPortableCall(QStringLiteral("K1ABC/p")));
  EXPECT_FALSE(IsPortableCall(QStringLiteral("K1ABC/QRP")));
}

TEST(CallSignText, SuffixesPrefixesAndLeadingCharacters)
{
  const std::pair<const char*, const char*> suffixCases[] = {
      {"K1ABC/P/QRP", "K1ABC"}, {"K1ABC/QRP/P", "K1ABC"}, {"DL/K1ABC/BCN", "DL/K1ABC"},
      {"K1ABC/3", "K1ABC/3"},   {"K1ABC", "K1ABC"},       {"/P", ""},
      {"K1ABCP", "K1ABCP"},
  };
  for (const auto& [from, to] : suffixCases) {
    QString call = QString::fromLatin1(from);
    RemoveCallSuffixes(call);
    EXPECT_EQ(call, QString::fromLatin1(to)) << from;
  }

  QString text;
  LeadingCallChars(QStringLiteral("DL/K1ABC de the"), text);
  EXPECT_EQ(text, u"DL/K1ABC");
  LeadingCallChars(QStringLiteral(" K1ABC"), text);
  EXPECT_TRUE(text.isEmpty());

  ReplaceCallPrefix(QStringLiteral("UA9ABC"), QStringLiteral("UA9"), QStringLiteral("RA9"), text);
  EXPECT_EQ(text, u"RA9ABC");
  ReplaceCallPrefix(QStringLiteral("UA9ABC"), QStringLiteral("UA0"), QStringLiteral("RA0"), text);
  EXPECT_TRUE(text.isEmpty());
}

TEST(CallSignText, IOTAAndRDAReferences)
{
  EXPECT_TRUE(IsValidIOTAReference(QString()));
  EXPECT_TRUE(IsValidIOTAReference(QStringLiteral("EU-005")));
  EXPECT_FALSE(IsValidIOTAReference(QStringLiteral("EU-05")));
  EXPECT_FALSE(IsValidIOTAReference(QStringLiteral("XX-005")));
  EXPECT_FALSE(IsValidIOTAReference(QStringLiteral("EU-0A5")));

  const std::pair<const char*, const char*> cases[] = {
      {"QRV FROM EU 005, QSL VIA", "EU-005"},
      {"OC-123.", "OC-123"},
      {"EU0051", ""},
      {"iota af-014", "AF-014"},
      {"EURO EU005", "EU-005"},  // the first "EU" gives nothing, the search goes on
      {"NA-1", ""},
      {"AS-0071 OC-001", "OC-001"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    QString ref;
    EXPECT_EQ(ExtractIOTAReference(QString::fromLatin1(text), ref), *expected != 0) << text;
    EXPECT_EQ(ref, QString::fromLatin1(expected)) << text;
  }

  EXPECT_TRUE(IsRDAReference(QStringLiteral("MA-01")));
  EXPECT_FALSE(IsRDAReference(QStringLiteral("MA01")));
  EXPECT_FALSE(IsRDAReference(QStringLiteral("MA-012")));
}

class SelectedCalls : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    FMainIni = std::make_unique<TQZIniFile>(FFolder.filePath(QStringLiteral("zelqo.ini")));
    FViewIni = std::make_unique<TQZIniFile>(FFolder.filePath(QStringLiteral("zelqo_view.ini")));
    SetSelectedCallsSettings(FMainIni.get(), FViewIni.get());
    SetSelectedCallsChangedHook([this] { ++FRecolours; });
  }
  void TearDown() override
  {
    SetSelectedCallsSettings(nullptr, nullptr);
    SetSelectedCallsChangedHook(nullptr);
    LoadSelectedCallsList();
  }

  QTemporaryDir FFolder;
  std::unique_ptr<TQZIniFile> FMainIni;
  std::unique_ptr<TQZIniFile> FViewIni;
  int FRecolours = 0;
};

TEST_F(SelectedCalls, EmptySettingSelectsNothing)
{
  LoadSelectedCallsList();
  EXPECT_TRUE(SelectedCallsList().isEmpty());
  EXPECT_FALSE(IsCallInSelectedList(QStringLiteral("K1ABC")));
  EXPECT_EQ(FRecolours, 1);
}

TEST_F(SelectedCalls, SavedListMatchesCallsAndMasks)
{
  SaveSelectedCallsList({u"K1ABC"_qs, u"DL*"_qs, u"UA?ZZ"_qs});
  EXPECT_EQ(FMainIni->ReadString(u"ColorOfCountryStatus"_qs, u"SelectedCallsList"_qs, QString()), u"K1ABC;DL*;UA?ZZ");
  EXPECT_EQ(FRecolours, 1);
  EXPECT_EQ(SelectedCallsList().size(), 3);
  EXPECT_TRUE(IsCallInSelectedList(QStringLiteral("K1ABC")));
  EXPECT_TRUE(IsCallInSelectedList(QStringLiteral("DL1XYZ")));
  EXPECT_TRUE(IsCallInSelectedList(QStringLiteral("UA9ZZ")));
  // Mask and call must both be used up.
  EXPECT_FALSE(IsCallInSelectedList(QStringLiteral("UA9ZZZ")));
  EXPECT_FALSE(IsCallInSelectedList(QStringLiteral("K1ABCD")));
}

TEST_F(SelectedCalls, ViewKeepsTheListWhenTheMainSettingsSaySo)
{
  FMainIni->WriteBool(u"ColorOfCountryStatus"_qs, u"SaveSelectedCallsInView"_qs, true);
  SaveSelectedCallsList({u"K1ABC"_qs});
  EXPECT_EQ(FViewIni->ReadString(u"ColorOfCountryStatus"_qs, u"SelectedCallsList"_qs, QString()), u"K1ABC");
  EXPECT_TRUE(FMainIni->ReadString(u"ColorOfCountryStatus"_qs, u"SelectedCallsList"_qs, QString()).isEmpty());
  // A trailing ";" adds no empty line.
  FViewIni->WriteString(u"ColorOfCountryStatus"_qs, u"SelectedCallsList"_qs, u"K1ABC;K2ABC;"_qs);
  LoadSelectedCallsList();
  EXPECT_EQ(SelectedCallsList(), QStringList({u"K1ABC"_qs, u"K2ABC"_qs}));
}

}  // namespace
