/*
 * Splits an 8-bit text into typed tokens and builds condition lists or the parts of a SELECT
 * statement from them. TScanner makes one pass over the text and fills FTokenList; the parsing
 * methods then walk that list by index, each handing on the position where it stopped.
 * PrepareSQLText runs columns, sources, conditions and grouping in that order, and checks the
 * aliases last, once the sources are known. A filter text needs only ParseText followed by
 * PrepareFilterExpr. Errors leave by exception, with the lists as filled up to then.
 */
#include "tables/VolgaParser.h"

#include "platform/CodePage.h"
#include "tables/TableErrors.h"

#include <QLocale>

namespace {
[[noreturn]] void Raise(const QString& Text)
{
  throw EVolgaError(Text);
}
[[noreturn]] void RaiseWith(const char* Format, const QByteArray& Arg)
{
  Raise(QString::fromLatin1(Format).arg(DecodeText8(Arg)));
}
[[noreturn]] void RaiseComparison()
{
  Raise(QStringLiteral("Error in comparison expression"));
}

bool IsLetter(char C)
{
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}
bool IsDigit(char C)
{
  return C >= '0' && C <= '9';
}
// Wider than IsIdentifier by "$", so "A$B" is read as one word and then refused whole instead of
// being split.
bool IsWordChar(char C)
{
  return IsLetter(C) || IsDigit(C) || C == '_' || C == '$';
}

bool IsIdentifier(const QByteArray& Word)
{
  if (Word.isEmpty() || !(IsLetter(Word[0]) || Word[0] == '_')) {
    return false;
  }
  for (const char C : Word) {
    if (!(IsLetter(C) || IsDigit(C) || C == '_')) {
      return false;
    }
  }
  return true;
}

const char* const KReserved[] = {"SELECT", "FROM", "WHERE", "AS",    "AND",      "OR",   "NOT", "NULL",
                                 "JOIN",   "LEFT", "ON",    "LIKE",  "GROUP",    "BY",   "SUM", "MAX",
                                 "MIN",    "AVG",  "TRUE",  "FALSE", "DISTINCT", "COUNT"};

bool IsReserved(const QByteArray& Upper)
{
  for (const char* Word : KReserved) {
    if (Upper == Word) {
      return true;
    }
  }
  return false;
}

// Relies on the enum keeping vttCount to vttAvg together; a kind placed between them would count
// as an aggregate.
bool IsAggregate(TVolgaTokenType Type)
{
  return Type >= vttCount && Type <= vttAvg;
}

TVolgaTokenType AggregateType(const QByteArray& Upper)
{
  if (Upper == "SUM") {
    return vttSum;
  }
  if (Upper == "MAX") {
    return vttMax;
  }
  if (Upper == "MIN") {
    return vttMin;
  }
  if (Upper == "AVG") {
    return vttAvg;
  }
  if (Upper == "COUNT") {
    return vttCount;
  }
  return vttUnknown;
}

// Falls back to "." when the locale's separator is not a single ASCII character, because the
// scanner compares single bytes.
char LocaleDecimalSeparator()
{
  const QString Sep = QLocale().decimalPoint();
  return Sep.size() == 1 && Sep[0].unicode() < 128 ? char(Sep[0].unicode()) : '.';
}

// The tokeniser's running state over one text.
struct TScanner {
  // Both references must outlive the scanner; ParseText keeps the trimmed text in a local for
  // this.
  const QByteArray& Text;
  std::vector<TVolgaToken>& Tokens;
  int Pos = 0;
  // Open and Close count only brackets that become tokens; an aggregate's own pair is tracked by
  // Argument instead.
  int Open = 0;
  int Close = 0;
  bool Argument = false;

  void Add(const QByteArray& Token, TVolgaTokenType Type) { Tokens.push_back({Token, Type}); }

  // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote is an ordinary
  // character inside, and a zero byte counts as the end of the text.
  void ScanQuoted()
  {
    const char Quote = Text[Pos];
    QByteArray Token;
    int I = Pos + 1;
    while (true) {
      if (I >= Text.size() || Text[I] == 0) {
        Raise(QStringLiteral("Unmatched quote"));
      }
      if (Text[I] == Quote) {
        if (I + 1 < Text.size() && Text[I + 1] == Quote) {
          Token += Quote;
          I += 2;
          continue;
        }
        break;
      }
      Token += Text[I++];
    }
    Add(Token, vttQuoted);
    Pos = I + 1;
  }

  // Takes digits, "-" and the locale's separator, so 2024-01-15 is a single token. The form is not
  // checked here. A leading minus is not part of it: it arrives as a separate operator token,
  // which PrepareFilterExpr joins to the number. Where the separator is a comma, 1,5 is one
  // number.
  void ScanNumber()
  {
    const char Sep = LocaleDecimalSeparator();
    int I = Pos + 1;
    while (I < Text.size() && (IsDigit(Text[I]) || Text[I] == '-' || Text[I] == Sep)) {
      ++I;
    }
    Add(Text.mid(Pos, I - Pos), vttNumber);
    Pos = I;
  }

  void ScanWord()
  {
    if (!IsWordChar(Text[Pos])) {
      Raise(QStringLiteral("Invalid symbol in parameter/identificator/reserved word"));
    }
    int I = Pos + 1;
    while (I < Text.size() && IsWordChar(Text[I])) {
      ++I;
    }
    const QByteArray Word = Text.mid(Pos, I - Pos);
    // Moved past the word before AddReserved, which looks at the next byte for a "(".
    Pos = I;
    const QByteArray Upper = Word.toUpper();
    if (!IsReserved(Upper)) {
      if (!IsIdentifier(Word)) {
        RaiseWith("Parameter %1 is not valid identifier", Word);
      }
      Add(Word, vttIdent);
      return;
    }
    AddReserved(Upper);
  }

  // The logical words and NULL, TRUE and FALSE are tested before the bracket, so "AND(" is no
  // function call. For the other reserved words a "(" directly behind means a function, and one
  // that is no aggregate raises. With a space between, the word becomes a plain reserved token.
  void AddReserved(const QByteArray& Upper)
  {
    if (Upper == "OR" || Upper == "AND" || Upper == "NOT") {
      Add(Upper, vttLOper);
    } else if (Upper == "NULL") {
      Add(Upper, vttNull);
    } else if (Upper == "TRUE") {
      Add(Upper, vttTrue);
    } else if (Upper == "FALSE") {
      Add(Upper, vttFalse);
    } else if (Pos < Text.size() && Text[Pos] == '(') {
      const TVolgaTokenType Type = AggregateType(Upper);
      if (Type == vttUnknown) {
        RaiseWith("Unsupported function %1 in query", Upper);
      }
      Add(Upper, Type);
      // The "(" is consumed without a token or a count; Argument stays set until the matching ")".
      ++Pos;
      Argument = true;
    } else {
      Add(Upper, vttReserved);
    }
  }

  // Inside an aggregate only a point and the closing bracket are accepted as symbols; others, "*"
  // included, raise. SUM(a.Qty) thus leaves four tokens: SUM, a, the point and Qty.
  void ScanArgumentSymbol()
  {
    const char C = Text[Pos];
    if (C == ')') {
      Argument = false;
    } else if (C == '.') {
      Add(".", vttPoint);
    } else {
      RaiseWith("Symbol %1 is not supported in aggregate function argument", QByteArray(1, C));
    }
    ++Pos;
  }

  // Operators and punctuation; false when the byte starts a word.
  bool ScanSymbol()
  {
    const char C = Text[Pos];
    const char Next = Pos + 1 < Text.size() ? Text[Pos + 1] : 0;
    auto Two = [&](const char* Token, TVolgaTokenType Type) {
      Add(Token, Type);
      Pos += 2;
      return true;
    };
    auto One = [&](TVolgaTokenType Type) {
      Add(QByteArray(1, C), Type);
      ++Pos;
      return true;
    };
    // Two-byte operators are looked for first, otherwise ">=" would fall apart into ">" and "=".
    switch (C) {
      case '>':
        return Next == '=' ? Two(">=", vttCOper) : One(vttCOper);
      case '<':
        return Next == '=' ? Two("<=", vttCOper) : (Next == '>' ? Two("<>", vttCOper) : One(vttCOper));
      case '*':
        return Next == '=' ? Two("*=", vttCOper) : One(vttAster);
      case '=':
        return One(vttCOper);
      case '(':
        ++Open;
        return One(vttLBracket);
      case ')':
        ++Close;
        return One(vttRBracket);
      case '+':
      case '-':
      case '/':
        return One(vttAOper);
      case ',':
        return One(vttComma);
      case '.':
        return One(vttPoint);
      default:
        return false;
    }
  }

  // The order of the tests matters: quotes and digits are taken before the argument check, so they
  // scan alike inside and outside an aggregate. In an argument ScanSymbol is skipped, and what it
  // does not recognise elsewhere goes to ScanWord, which raises for a byte that cannot start a
  // word.
  void Run()
  {
    while (Pos < Text.size() && Text[Pos] != 0) {
      const char C = Text[Pos];
      if (C == ' ' || C == '\t' || C == '\n' || C == '\r') {
        ++Pos;
      } else if (C == '\'' || C == '"') {
        ScanQuoted();
      } else if (IsDigit(C)) {
        ScanNumber();
      } else if (Argument && !IsWordChar(C)) {
        ScanArgumentSymbol();
      } else if (Argument || !ScanSymbol()) {
        ScanWord();
      }
    }
    // An aggregate's "(" still open at the end is unmatched too.
    if (Open != Close || Argument) {
      Raise(QStringLiteral("Unmatched parentheses"));
    }
  }
};

// The unsigned comparison keeps bytes from 128 up, which would be negative as signed chars and be
// cut off as blanks.
QByteArray TrimmedText(const QByteArray& Text)
{
  int Start = 0;
  int End = int(Text.size());
  while (Start < End && static_cast<unsigned char>(Text[Start]) <= ' ') {
    ++Start;
  }
  while (End > Start && static_cast<unsigned char>(Text[End - 1]) <= ' ') {
    --End;
  }
  return Text.mid(Start, End - Start);
}

// LIKE comes from the scanner as a reserved word, not as a comparison operator, so it is tested
// apart; vcNone tells the caller that no comparison stands here.
TVolgaClause ClauseOf(const TVolgaToken& Token)
{
  if (Token.TokenType == vttReserved && Token.Token == "LIKE") {
    return vcLike;
  }
  if (Token.TokenType != vttCOper) {
    return vcNone;
  }
  static const struct {
    const char* Text;
    TVolgaClause Clause;
  } KClauses[] = {{"=", vcEqual},      {">", vcGreat},     {"<", vcLess},      {">=", vcGreatEqual},
                  {"<=", vcLessEqual}, {"<>", vcNotEqual}, {"*=", vcLeftEqual}};
  for (const auto& Entry : KClauses) {
    if (Token.Token == Entry.Text) {
      return Entry.Clause;
    }
  }
  return vcNone;
}
}  // namespace

void TVolgaParser::Clear()
{
  FJoinList.clear();
  FColumnList.clear();
  FSourceList.clear();
  FTokenList.clear();
  FWhereList.clear();
  StartToken = 0;
}

// Replaces the token list only; columns, sources and conditions from an earlier statement stay
// until Clear.
void TVolgaParser::ParseText(const QByteArray& stxt)
{
  FTokenList.clear();
  const QByteArray Text = TrimmedText(stxt);
  TScanner Scanner{Text, FTokenList};
  Scanner.Run();
}

// An index outside the list gives false, so callers may look ahead without a bounds check, and the
// -1 from ParseSources matches nothing. A null Text compares the type alone.
bool TVolgaParser::IsToken(int Index, TVolgaTokenType Type, const char* Text) const
{
  if (Index < 0 || Index >= int(FTokenList.size())) {
    return false;
  }
  const TVolgaToken& Token = FTokenList[size_t(Index)];
  return Token.TokenType == Type && (!Text || Token.Token == Text);
}

// Walks the tokens one condition at a time. A list that ends in mid-condition returns 0 without
// adding that condition: "A = 1 AND B" yields only A = 1. For "A = 1 GROUP BY A" from token 0,
// GROUP is token 3 and the result is 4.
int TVolgaParser::PrepareFilterExpr(std::vector<TVolgaCField>& FiltFields, int Start)
{
  const int Count = int(FTokenList.size());
  int I = Start;
  while (I < Count) {
    TVolgaCField Cond;
    // Left operand: [alias "."] field.
    if (IsToken(I, vttIdent) && IsToken(I + 1, vttPoint)) {
      Cond.Alias = FTokenList[size_t(I)].Token;
      I += 2;
    }
    if (I >= Count) {
      return 0;
    }
    if (!IsToken(I, vttIdent) && !IsToken(I, vttQuoted)) {
      RaiseComparison();
    }
    Cond.Name = FTokenList[size_t(I)].Token;
    Cond.TokenType = FTokenList[size_t(I)].TokenType;
    if (++I >= Count) {
      return 0;
    }
    Cond.Clause = ClauseOf(FTokenList[size_t(I)]);
    if (Cond.Clause == vcNone) {
      RaiseComparison();
    }
    if (++I >= Count) {
      return 0;
    }
    // Right operand.
    const TVolgaToken& Right = FTokenList[size_t(I)];
    if (Right.TokenType == vttIdent && IsToken(I + 1, vttPoint)) {
      if (I + 2 >= Count) {
        return 0;
      }
      if (!IsToken(I + 2, vttIdent)) {
        RaiseComparison();
      }
      Cond.Alias2 = Right.Token;
      I += 2;
      Cond.Name2 = FTokenList[size_t(I)].Token;
      Cond.TokenType2 = vttIdent;
    } else if (Right.TokenType == vttAOper && Right.Token == "-") {
      if (I + 1 >= Count) {
        return 0;
      }
      if (!IsToken(I + 1, vttNumber)) {
        RaiseComparison();
      }
      ++I;
      // The sign and the digits are two tokens; joined, "-" and "5" give the constant -5.
      Cond.Name2 = "-" + FTokenList[size_t(I)].Token;
      Cond.TokenType2 = vttNumber;
    } else if (Right.TokenType == vttIdent || Right.TokenType == vttQuoted || Right.TokenType == vttNumber ||
               Right.TokenType == vttNull || Right.TokenType == vttTrue || Right.TokenType == vttFalse) {
      Cond.Name2 = Right.Token;
      Cond.TokenType2 = Right.TokenType;
    } else {
      RaiseComparison();
    }
    // Added only when both operands and the clause are complete.
    FiltFields.push_back(Cond);
    if (++I >= Count) {
      return 0;
    }
    // Joining: AND goes on; GROUP BY ends the list.
    if (IsToken(I, vttLOper, "AND")) {
      ++I;
    } else if (IsToken(I, vttReserved, "GROUP")) {
      if (I + 1 >= Count) {
        return 0;
      }
      if (!IsToken(I + 1, vttReserved, "BY")) {
        RaiseComparison();
      }
      return I + 1;
    } else {
      // OR, NOT and brackets end up here when they follow a condition, since AND is the only
      // joining word.
      RaiseComparison();
    }
  }
  return 0;
}

// Reads one column and leaves Index on the token after it; false means that no column can start or
// continue here, and nothing is added.
bool TVolgaParser::ParseColumn(int& Index)
{
  TVolgaQColumn Column;
  if (IsAggregate(FTokenList[size_t(Index)].TokenType)) {
    // The argument follows the aggregate token; its parentheses give no token.
    Column.TokenType = FTokenList[size_t(Index)].TokenType;
    ++Index;
    if (IsToken(Index, vttIdent) && IsToken(Index + 1, vttPoint)) {
      Column.Alias = FTokenList[size_t(Index)].Token;
      Index += 2;
    }
    if (Index >= int(FTokenList.size())) {
      return false;
    }
    // The output name is the field's own name unless an AS below replaces it.
    Column.Name = Column.AsName = FTokenList[size_t(Index)].Token;
  } else {
    if (IsToken(Index, vttIdent) && IsToken(Index + 1, vttPoint)) {
      Column.Alias = FTokenList[size_t(Index)].Token;
      Index += 2;
    }
    const TVolgaTokenType Type = Index < int(FTokenList.size()) ? FTokenList[size_t(Index)].TokenType : vttUnknown;
    if (Type != vttIdent && Type != vttQuoted && Type != vttNumber && Type != vttAster) {
      return false;
    }
    Column.Name = Column.AsName = FTokenList[size_t(Index)].Token;
    Column.TokenType = Type;
  }
  ++Index;
  // An AS with nothing behind it is left in place, and ParseColumns then rejects it as an invalid
  // token.
  if (IsToken(Index, vttReserved, "AS") && Index + 1 < int(FTokenList.size())) {
    Column.AsName = FTokenList[size_t(Index + 1)].Token;
    Index += 2;
  }
  FColumnList.push_back(Column);
  return true;
}

// Returns the index of FROM, or the token count when there is none. ColumnDue makes columns and
// commas alternate; opening brackets and NULL are skipped wherever they stand, closing brackets
// only after a column.
int TVolgaParser::ParseColumns(int Index)
{
  const int Count = int(FTokenList.size());
  bool ColumnDue = true;
  while (Index < Count) {
    const TVolgaToken& Token = FTokenList[size_t(Index)];
    if (Token.TokenType == vttLBracket || Token.TokenType == vttNull) {
      ++Index;
    } else if (ColumnDue) {
      if (!ParseColumn(Index)) {
        // Token was bound before ParseColumn moved Index, so the message names the token the
        // column began with.
        RaiseWith("Invalid token %1 in column part of SELECT statement", Token.Token);
      }
      ColumnDue = false;
    } else if (Token.TokenType == vttComma) {
      ColumnDue = true;
      ++Index;
    } else if (Token.TokenType == vttRBracket) {
      ++Index;
    } else if (IsToken(Index, vttReserved, "FROM")) {
      return Index;
    } else {
      // The column list cannot be empty here, because ColumnDue is cleared only after a column was
      // added.
      Raise(QStringLiteral("After %1 , invalid token %2 is found")
                .arg(DecodeText8(FColumnList.back().Name), DecodeText8(Token.Token)));
    }
  }
  return Count;
}

// Returns where the FROM part ended: a WHERE or GROUP token, the end, or -1
// at JOIN, which ends the parse.
int TVolgaParser::ParseSources(int Index)
{
  const int Count = int(FTokenList.size());
  bool SourceDue = true;
  while (Index < Count) {
    const TVolgaToken& Token = FTokenList[size_t(Index)];
    const bool IsName = Token.TokenType == vttIdent || Token.TokenType == vttQuoted;
    if (IsToken(Index, vttReserved, "WHERE") || IsToken(Index, vttReserved, "GROUP")) {
      return Index;
    }
    if (IsToken(Index, vttReserved, "JOIN")) {
      return -1;
    }
    if (SourceDue && IsName) {
      // The table's name serves as its alias until one follows: "Orders o" gives alias o, while
      // plain "Orders" can be used as Orders.Total.
      FSourceList.push_back({Token.Token, Token.Token});
      ++Index;
      if (IsToken(Index, vttIdent) || IsToken(Index, vttQuoted)) {
        FSourceList.back().Alias = FTokenList[size_t(Index)].Token;
        ++Index;
      }
      SourceDue = false;
    } else if (!SourceDue && Token.TokenType == vttComma) {
      SourceDue = true;
      ++Index;
    } else {
      RaiseWith("Invalid token %1 in FROM part of SELECT statement", Token.Token);
    }
  }
  return Count;
}

// Marks the named columns as vttGroup. Names and commas must alternate, and each name must match a
// selected column that is no aggregate.
void TVolgaParser::ParseGroupBy(int Index)
{
  const int Count = int(FTokenList.size());
  const QString Invalid = QStringLiteral("Invalid GROUP BY clause in SELECT statement");
  bool NameDue = true;
  while (Index < Count) {
    if (!NameDue) {
      if (!IsToken(Index, vttComma)) {
        Raise(Invalid);
      }
      NameDue = true;
      ++Index;
      continue;
    }
    QByteArray Alias;
    if (IsToken(Index, vttIdent) && IsToken(Index + 1, vttPoint)) {
      Alias = FTokenList[size_t(Index)].Token;
      Index += 2;
    }
    if (!IsToken(Index, vttIdent) && !IsToken(Index, vttQuoted)) {
      Raise(Invalid);
    }
    const QByteArray Name = FTokenList[size_t(Index)].Token;
    bool Found = false;
    for (TVolgaQColumn& Column : FColumnList) {
      // An empty alias on either side fits, as CheckAliases has not yet filled in the missing
      // ones.
      const bool AliasFits =
          Alias.isEmpty() || Column.Alias.isEmpty() ||
          QString::fromLatin1(Column.Alias).compare(QString::fromLatin1(Alias), Qt::CaseInsensitive) == 0;
      // Names match with regard to case, aliases without. The loop goes on after a match, so a
      // field selected twice is marked in both columns.
      if (Column.Name == Name && AliasFits && !IsAggregate(Column.TokenType)) {
        Column.TokenType = vttGroup;
        Found = true;
      }
    }
    if (!Found) {
      RaiseWith("Invalid field %1 in GROUP BY clause", Name);
    }
    NameDue = false;
    ++Index;
  }
}

// Gives names without an alias that of the first source and requires the others to match a source
// without regard to case. With "FROM Orders o, Items i", Total becomes o.Total and I.Qty is
// accepted. It needs at least one source.
void TVolgaParser::CheckAliases()
{
  const QByteArray First = FSourceList.front().Alias;
  auto Check = [&](QByteArray& Alias, const QByteArray& Name) {
    if (Alias.isEmpty()) {
      Alias = First;
      return;
    }
    for (const TVolgaQSource& Source : FSourceList) {
      if (DecodeText8(Source.Alias).compare(DecodeText8(Alias), Qt::CaseInsensitive) == 0) {
        return;
      }
    }
    Raise(QStringLiteral("Field %1.%2 is not belong to any table in FROM part")
              .arg(DecodeText8(Alias), DecodeText8(Name)));
  };
  for (TVolgaQColumn& Column : FColumnList) {
    Check(Column.Alias, Column.Name);
  }
  for (TVolgaCField& Cond : FWhereList) {
    Check(Cond.Alias, Cond.Name);
    // Constants and quoted texts on the right side have no alias to check.
    if (Cond.TokenType2 == vttIdent) {
      Check(Cond.Alias2, Cond.Name2);
    }
  }
}

bool TVolgaParser::PrepareSQLText(const QByteArray& AText)
{
  Clear();
  ParseText(AText);
  const int Count = int(FTokenList.size());
  // The shortest complete statement, SELECT * FROM T, has four tokens.
  if (Count < 4) {
    Raise(QStringLiteral("Fewer than 4 tokens in Select statement"));
  }
  if (!IsToken(0, vttReserved, "SELECT")) {
    Raise(QStringLiteral("SELECT reserved word is not found"));
  }
  const bool Distinct = IsToken(1, vttReserved, "DISTINCT");
  StartToken = Distinct ? 2 : 1;
  int Index = ParseColumns(StartToken);
  if (Index < Count) {
    // Skips the FROM token. A -1 returned at JOIN matches neither WHERE nor GROUP below, so
    // parsing goes straight to the final checks.
    Index = ParseSources(Index + 1);
  }
  const QString InvalidGroup = QStringLiteral("Invalid GROUP BY clause in SELECT statement");
  if (IsToken(Index, vttReserved, "WHERE")) {
    const int By = PrepareFilterExpr(FWhereList, Index + 1);
    // BY as the last token has no names behind it, and ParseGroupBy would accept the empty list
    // silently. In "SELECT A FROM T WHERE A = 1 GROUP BY A" BY is token 9 of 11, so grouping is
    // read from token 10.
    if (By > 0 && By == Count - 1) {
      Raise(InvalidGroup);
    }
    if (By > 0) {
      ParseGroupBy(By + 1);
    }
  } else if (IsToken(Index, vttReserved, "GROUP")) {
    if (!IsToken(Index + 1, vttReserved, "BY") || Index + 1 == Count - 1) {
      Raise(InvalidGroup);
    }
    ParseGroupBy(Index + 2);
  }
  // Must come before CheckAliases, which reads the first source; a statement without FROM is
  // caught here.
  if (FSourceList.empty() || FColumnList.empty()) {
    Raise(QStringLiteral("SELECT or FROM part of select statement is not found"));
  }
  CheckAliases();
  return Distinct;
}
