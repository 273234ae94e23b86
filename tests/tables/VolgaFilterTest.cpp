/*
 * Checks the path of a filter text from characters to accepted records. TVolgaParser cuts the text
 * into tokens and builds a list of conditions or the parts of a SELECT statement; TVolgaFilter
 * ties such a list to the fields of a cursor and tests one record at a time. TVolgaMask is tested
 * by itself with wildcard patterns. Most tests are tables of cases, with errors compared by their
 * exact text, so changing a message means changing it here as well.
 */
#include "tables/TableErrors.h"
#include "tables/VolgaFilter.h"
#include "tables/VolgaMask.h"
#include "tables/VolgaParser.h"
#include "tests/tables/TableTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Parses the text and collects its conditions from token 0 on. The parser is gone when the list is
// returned, so the conditions must hold all they need themselves.
std::vector<TVolgaCField> ParseFilter(const QByteArray& Text)
{
  TVolgaParser Parser;
  Parser.ParseText(Text);
  std::vector<TVolgaCField> List;
  Parser.PrepareFilterExpr(List, 0);
  return List;
}

// Returns the text of the EVolgaError the action throws, or a null string if it throws nothing, so
// an expected message that never comes shows up as a mismatch. An exception of another type is not
// caught here.
QString ErrorOf(const std::function<void()>& Action)
{
  try {
    Action();
  } catch (const EVolgaError& E) {
    return E.Text();
  }
  return QString();
}

TEST(VolgaParser, Tokens)
{
  TCLocaleGuard Locale;
  TVolgaParser Parser;
  // Reserved words come out in capitals while identifiers keep their case. A doubled quote inside
  // quotes stands for one, double quotes also make a quoted token, and a minus sign is a token of
  // its own, so -1.5 gives two.
  Parser.ParseText("  select a.Call,'it''s' from T where N>=-1.5 And x<>\"q\" ");
  std::vector<std::pair<QByteArray, TVolgaTokenType>> Got;
  for (const TVolgaToken& Token : Parser.TokenList()) {
    Got.emplace_back(Token.Token, Token.TokenType);
  }
  const std::vector<std::pair<QByteArray, TVolgaTokenType>> Expected = {
      {"SELECT", vttReserved}, {"a", vttIdent},       {".", vttPoint},    {"Call", vttIdent},     {",", vttComma},
      {"it's", vttQuoted},     {"FROM", vttReserved}, {"T", vttIdent},    {"WHERE", vttReserved}, {"N", vttIdent},
      {">=", vttCOper},        {"-", vttAOper},       {"1.5", vttNumber}, {"AND", vttLOper},      {"x", vttIdent},
      {"<>", vttCOper},        {"q", vttQuoted}};
  EXPECT_EQ(Got, Expected);
  Parser.ParseText("SUM(t.Points) COUNT(x) *= null TRUE false");
  // The parentheses of an aggregate leave no tokens: SUM, t, the point and Points are 0 to 3,
  // which puts COUNT at 4, x at 5 and *= at 6.
  ASSERT_EQ(Parser.TokenList().size(), 10u);
  EXPECT_EQ(Parser.TokenList()[0].TokenType, vttSum);
  EXPECT_EQ(Parser.TokenList()[4].TokenType, vttCount);
  EXPECT_EQ(Parser.TokenList()[6].TokenType, vttCOper);
  EXPECT_EQ(Parser.TokenList()[7].TokenType, vttNull);
}

TEST(VolgaParser, LexicalErrors)
{
  const std::vector<std::pair<QByteArray, QString>> Cases = {
      {"a = 'open", "Unmatched quote"},
      {"(a = 1", "Unmatched parentheses"},
      {"a = 1)", "Unmatched parentheses"},
      {"a ! 1", "Invalid symbol in parameter/identificator/reserved word"},
      {"a = $x", "Parameter $x is not valid identifier"},
      {"SELECT(a)", "Unsupported function SELECT in query"},
      {"COUNT(*)", "Symbol * is not supported in aggregate function argument"},
  };
  for (const auto& [Text, Message] : Cases) {
    // A fresh parser for each case keeps a failed parse from affecting the next one.
    TVolgaParser Parser;
    EXPECT_EQ(ErrorOf([&] { Parser.ParseText(Text); }), Message) << Text.constData();
  }
}

TEST(VolgaParser, ConditionLists)
{
  auto List = ParseFilter("Call = 'DL1A' AND t.N > -5 AND Name LIKE 'D%' AND A *= B");
  ASSERT_EQ(List.size(), 4u);
  EXPECT_EQ(List[0].Clause, vcEqual);
  EXPECT_EQ(List[0].TokenType2, vttQuoted);
  EXPECT_EQ(List[1].Alias, "t");
  // The lexer delivers the minus sign and the 5 separately; building the condition joins them
  // again. A plus sign is refused, as the case "a = +1" below shows.
  EXPECT_EQ(List[1].Name2, "-5");
  EXPECT_EQ(List[2].Clause, vcLike);
  EXPECT_EQ(List[3].Clause, vcLeftEqual);
  // A last condition without its right side is dropped without an error, leaving only the one on
  // Call.
  EXPECT_EQ(ParseFilter("Call = 'x' AND N <").size(), 1u);
  TVolgaParser Parser;
  Parser.ParseText("a = 1 GROUP BY a");
  std::vector<TVolgaCField> Grouped;
  // The list ends at GROUP, which is token 3 after a, = and 1. The result is 4, one past it, and
  // the condition before it is kept.
  EXPECT_EQ(Parser.PrepareFilterExpr(Grouped, 0), 4);
  // Only conditions joined by AND are taken. OR, NOT, arithmetic, parentheses, a missing AND and
  // IS all end in the same message.
  for (const char* Bad : {"a = 1 OR b = 2", "NOT a = 1", "a + 1", "a = +1", "(a = 1)", "a = 1 b = 2", "a IS 1"}) {
    EXPECT_EQ(ErrorOf([&] { ParseFilter(Bad); }), "Error in comparison expression") << Bad;
  }
}

TEST(VolgaParser, SelectStatements)
{
  TVolgaParser Parser;
  EXPECT_TRUE(
      Parser.PrepareSQLText("SELECT DISTINCT t.Call, SUM(Points) AS P FROM Log t WHERE Band = '20m' "
                            "GROUP BY Call"));
  // SELECT is token 0 and DISTINCT token 1, so the columns start at 2.
  EXPECT_EQ(Parser.StartToken, 2);
  ASSERT_EQ(Parser.ColumnList().size(), 2u);
  // Naming a column in GROUP BY changes its token type to vttGroup.
  EXPECT_EQ(Parser.ColumnList()[0].TokenType, vttGroup);
  EXPECT_EQ(Parser.ColumnList()[1].TokenType, vttSum);
  EXPECT_EQ(Parser.ColumnList()[1].AsName, "P");
  // Points and Band carry no alias in the text. Both get t, the alias of the only table in FROM.
  EXPECT_EQ(Parser.ColumnList()[1].Alias, "t");
  ASSERT_EQ(Parser.SourceList().size(), 1u);
  EXPECT_EQ(Parser.SourceList()[0].Origin, "Log");
  EXPECT_EQ(Parser.SourceList()[0].Alias, "t");
  ASSERT_EQ(Parser.WhereList().size(), 1u);
  EXPECT_EQ(Parser.WhereList()[0].Alias, "t");

  const std::vector<std::pair<QByteArray, QString>> Errors = {
      {"SELECT a FROM", "Fewer than 4 tokens in Select statement"},
      {"UPDATE a SET b", "SELECT reserved word is not found"},
      {"SELECT a b FROM T", "After a , invalid token b is found"},
      {"SELECT WHERE, a FROM T", "Invalid token WHERE in column part of SELECT statement"},
      {"SELECT a FROM T x y", "Invalid token y in FROM part of SELECT statement"},
      {"SELECT a FROM T WHERE a = 1 GROUP BY", "Invalid GROUP BY clause in SELECT statement"},
      {"SELECT a, SUM(b) FROM T GROUP BY b", "Invalid field b in GROUP BY clause"},
      {"SELECT a FROM T GROUP a", "Invalid GROUP BY clause in SELECT statement"},
      {"SELECT a , b , c", "SELECT or FROM part of select statement is not found"},
      {"SELECT q.a FROM T", "Field q.a is not belong to any table in FROM part"},
  };
  for (const auto& [Text, Message] : Errors) {
    // The same parser runs through all cases after a successful statement, so PrepareSQLText must
    // start from a clean state each time, even after an error.
    EXPECT_EQ(ErrorOf([&] { Parser.PrepareSQLText(Text); }), Message) << Text.constData();
  }
}

TEST(VolgaMask, Patterns)
{
  const struct {
    const char* Mask;
    const char* Text;
    bool Match;
  } Cases[] = {{"dl%", "DL1ABC", true}, {"dl%", "dl", true},      {"dl%", "XDL1", false},  {"%_", "", true},
               {"D?1*", "DL1X", true},  {"D_1", "DL12", false},   {"%a%b", "xaxxb", true}, {"%a%b", "xab x", false},
               {"abc", "ABC", true},    {"%1%1", "a1b1c1", true}, {"?", "", false}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(TVolgaMask(Case.Mask).Matches(Case.Text), Case.Match) << Case.Mask << " " << Case.Text;
  }
  QString Many;
  for (int I = 0; I < 31; ++I) {
    Many += "%a";
  }
  // 31 pairs make 62 characters, the number in the message. Without the first pair, 30 remain and
  // are accepted.
  EXPECT_EQ(ErrorOf([&] { TVolgaMask Mask(Many); }), QString("'%1' is an invalid mask at (62)").arg(Many));
  EXPECT_NO_THROW(TVolgaMask(Many.mid(2)));
}

// A small table for filter evaluation: Call, N, Flag, F, Other.
class VolgaFilterEval : public testing::Test {
protected:
  void SetUp() override
  {
    FCursor.AddField("Call", vftString, 40);
    FCursor.AddField("N", vftInteger, 0);
    FCursor.AddField("Flag", vftBoolean, 0);
    FCursor.AddField("F", vftDouble, 0);
    FCursor.AddField("Other", vftString, 40);
    FCursor.AddField("Day", vftDate, 0);
    const char* Rows[][6] = {{"DL1ABC", "5", "yes", "1.5", "DL1ABC", "2024-03-01"},
                             {"dl2x", "-3", "", "0", "x", "2024-03-02"},
                             {"UA9A", "10", "1", "-2.5", "it's", ""},
                             {"", "0", "", "7", "", "2024-03-01"}};
    // Each row goes through a buffer from NewRecBuf, filled at the field offsets. The buffer is
    // cleared once the record is saved, so the saved record must not depend on its contents.
    for (const auto& Row : Rows) {
      std::uint8_t* Buf = FCursor.NewRecBuf();
      for (int I = 0; I < 6; ++I) {
        const TVolgaField* Field = FCursor.GetFieldInfo(I);
        SetFieldFromText(Buf + Field->Offset, Row[I], *Field);
      }
      QString Msg;
      FCursor.SaveRecord(Buf, nullptr, Msg);
      FCursor.ClearData(Buf);
    }
  }

  // Returns the indexes of the accepted records. The list is declared before the filter and so
  // outlives it. Errors may come from parsing or from building the filter, and both reach the
  // caller.
  std::vector<int> Rows(const QByteArray& Text, bool IgnoreCase = false)
  {
    std::vector<TVolgaCField> List = ParseFilter(Text);
    TVolgaFilter Filter(List, FCursor);
    std::vector<int> Accepted;
    for (int I = 0; I < FCursor.RecordCount(); ++I) {
      if (Filter.Accept(FCursor.GetData(I)->Data, IgnoreCase)) {
        Accepted.push_back(I);
      }
    }
    return Accepted;
  }

  TVolgaCursor FCursor;
};

TEST_F(VolgaFilterEval, ExpressionsAndTheirRows)
{
  TCLocaleGuard Locale;
  const struct {
    const char* Text;
    bool IgnoreCase;
    // Results worth knowing: an empty boolean counts as both NULL and FALSE; LIKE ignores case
    // even without IgnoreCase; a quoted text that names a field is read as that field, so Call =
    // 'Other' compares two columns; *= rejects no record here; and comparing N with Day accepts
    // nothing instead of failing. Call < 'E' leaves out dl2x because small letters sort after
    // capitals.
    std::vector<int> Expected;
  } Cases[] = {
      {"Call = 'DL1ABC'", false, {0}},
      {"call = 'dl1abc'", true, {0}},
      {"N > 0", false, {0, 2}},
      {"N >= -3 AND N <= 5", false, {0, 1, 3}},
      {"N <> 0", false, {0, 1, 2}},
      {"N > -4 AND N < 0", false, {1}},
      {"Flag = TRUE", false, {0, 2}},
      {"Flag = NULL", false, {1, 3}},
      {"Flag = FALSE", false, {1, 3}},
      {"F < 1.5", false, {1, 2}},
      {"F = -2.5", false, {2}},
      {"Call LIKE 'dl%'", false, {0, 1}},
      {"Call LIKE '%A'", false, {2}},
      {"Call = 'Other'", false, {0, 3}},
      {"Call = Other", false, {0, 3}},
      {"Other = 'it''s'", false, {2}},
      {"Call = NULL", false, {3}},
      {"Call < 'E'", false, {0, 3}},
      {"Call *= 'zzz'", false, {0, 1, 2, 3}},
      {"Day = '2024-03-01'", false, {0, 3}},
      {"Day > '2024-03-01'", false, {1}},
      {"N = Day", false, {}},
      {"'Call' = 'UA9A'", false, {2}},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Rows(Case.Text, Case.IgnoreCase), Case.Expected) << Case.Text;
  }
}

TEST_F(VolgaFilterEval, PreparingErrors)
{
  // All of these are raised before a record is tested. An unknown field is reported on either
  // side, and LIKE is accepted neither on a number nor with a field or NULL as its pattern.
  const std::vector<std::pair<QByteArray, QString>> Cases = {
      {"Missing = 1", "Field Missing is not found"},          {"Call = Missing", "Field Missing is not found"},
      {"Call = N", "Types of compared fields are not equal"}, {"N LIKE 5", "Error in comparison expression"},
      {"Call LIKE Other", "Error in comparison expression"},  {"Call LIKE NULL", "Error in comparison expression"},
  };
  for (const auto& [Text, Message] : Cases) {
    EXPECT_EQ(ErrorOf([&] { Rows(Text); }), Message) << Text.constData();
  }
}

}  // namespace
