#pragma once
// `TVolgaParser`, the engine's small query language: the tokeniser, the
// condition lists of filter texts (comparisons joined by AND) and the SELECT
// statement with its columns, sources and grouping. Errors are raised as
// EVolgaError with the engine's texts. One parser per thread; no state is
// shared.

#include "tables/VolgaMask.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

enum TVolgaTokenType {
  vttUnknown,
  vttIdent,
  vttQuoted,
  vttComma,
  vttPoint,
  vttReserved,
  vttNumber,
  vttAster,
  vttAOper,
  vttLOper,
  vttCOper,
  vttLBracket,
  vttRBracket,
  vttNull,
  vttCount,
  vttSum,
  vttMax,
  vttMin,
  vttAvg,
  vttGroup,
  vttTrue,
  vttFalse,
  vttAsterGroup
};

enum TVolgaClause { vcNone, vcEqual, vcGreat, vcLess, vcGreatEqual, vcLessEqual, vcNotEqual, vcLike, vcLeftEqual };

enum TVolgaJoinType { vjInner, vjLeft, vjRight, vjFull };

struct TVolgaToken {
  QByteArray Token;
  TVolgaTokenType TokenType = vttUnknown;
};

// One condition of a filter or WHERE list. The prepared part (constant,
// pattern, right-hand field) is filled when the list is prepared against a
// table (tables/VolgaFilter.h).
struct TVolgaCField {
  QByteArray Alias;
  QByteArray Name;
  QByteArray Alias2;
  QByteArray Name2;
  TVolgaTokenType TokenType = vttUnknown;
  TVolgaTokenType TokenType2 = vttUnknown;
  TVolgaClause Clause = vcNone;
  QByteArray CompText;
  std::shared_ptr<TVolgaMask> Maska;
};

struct TVolgaQColumn {
  QByteArray Alias;
  QByteArray Name;
  QByteArray AsName;
  QByteArray Expr;
  TVolgaTokenType TokenType = vttUnknown;
};

struct TVolgaQSource {
  QByteArray Origin;
  QByteArray Alias;
};

struct TVolgaQJoin {
  QByteArray Alias;
  QByteArray Name;
  QByteArray Alias2;
  QByteArray Name2;
  TVolgaJoinType JoinType = vjInner;
};

class TVolgaParser {
public:
  void Clear();
  // Fills the token list from an 8-bit text.
  void ParseText(const QByteArray& stxt);
  // Appends the conditions found from token Start; returns the index of the
  // BY token when the list ends with GROUP BY, else 0.
  int PrepareFilterExpr(std::vector<TVolgaCField>& FiltFields, int Start);
  // Parses a SELECT statement; true for SELECT DISTINCT.
  bool PrepareSQLText(const QByteArray& AText);

  const std::vector<TVolgaQSource>& SourceList() const { return FSourceList; }
  const std::vector<TVolgaQColumn>& ColumnList() const { return FColumnList; }
  const std::vector<TVolgaQJoin>& JoinList() const { return FJoinList; }
  const std::vector<TVolgaToken>& TokenList() const { return FTokenList; }
  const std::vector<TVolgaCField>& WhereList() const { return FWhereList; }
  int StartToken = 0;

private:
  bool IsToken(int Index, TVolgaTokenType Type, const char* Text = nullptr) const;
  bool ParseColumn(int& Index);
  int ParseColumns(int Index);
  int ParseSources(int Index);
  void ParseGroupBy(int Index);
  void CheckAliases();

  std::vector<TVolgaQJoin> FJoinList;
  std::vector<TVolgaQColumn> FColumnList;
  std::vector<TVolgaQSource> FSourceList;
  std::vector<TVolgaToken> FTokenList;
  std::vector<TVolgaCField> FWhereList;
};
