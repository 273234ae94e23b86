#include "ui/GridHelpers.h"

namespace {

QString EscapeLike(const QString& Text)
{
  QString result;
  for (const QChar c : Text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
      result += QLatin1Char('\\');
    }
    result += c;
  }
  return result;
}

QString Param(int Number)
{
  return QStringLiteral("FindCall") + QString::number(Number);
}

QString LikeOf(int Number)
{
  return QStringLiteral("Call LIKE :") + Param(Number) + QStringLiteral(" ESCAPE '\\'");
}

}  // namespace

QString HomeCallOf(const QString& Call)
{
  QString home;
  for (const QString& part : Call.split(QLatin1Char('/'))) {
    if (part.size() > home.size()) {
      home = part;
    }
  }
  return home;
}

TFilterData GetCallMaskCondition(const QString& Call, TCallMaskType Kind)
{
  TFilterData filter;
  if (Call.isEmpty()) {
    return filter;
  }
  auto add = [&filter](const QString& Value) {
    filter.Params.emplace_back(Param(int(filter.Params.size())), ftString, Value);
  };
  switch (Kind) {
    case cmtExactMatch:
      filter.FilterStr = QStringLiteral("Call = :") + Param(0);
      add(Call);
      break;
    case cmtExactMatchWithSlashes: {
      const QString home = HomeCallOf(Call);
      const QString like = EscapeLike(home);
      filter.FilterStr = QStringLiteral("(Call = :") + Param(0) + QStringLiteral(" OR ") + LikeOf(1) +
                         QStringLiteral(" OR ") + LikeOf(2) + QStringLiteral(" OR ") + LikeOf(3) + QLatin1Char(')');
      add(home);
      add(like + QStringLiteral("/%"));
      add(QStringLiteral("%/") + like);
      add(QStringLiteral("%/") + like + QStringLiteral("/%"));
      break;
    }
    case cmtHomeCall:
      filter.FilterStr = LikeOf(0);
      add(QLatin1Char('%') + EscapeLike(HomeCallOf(Call)) + QLatin1Char('%'));
      break;
    case cmtAtBegin:
      filter.FilterStr = LikeOf(0);
      add(EscapeLike(Call) + QLatin1Char('%'));
      break;
    case cmtUseMask:
      filter.FilterStr = LikeOf(0);
      add(QLatin1Char('%') + EscapeLike(Call) + QLatin1Char('%'));
      break;
  }
  return filter;
}

QStringList ColumnSortFields(const QString& FieldName)
{
  const QStringList dateTime = {QStringLiteral("DateQSO"), QStringLiteral("TimeQSO")};
  if (dateTime.contains(FieldName)) {
    return dateTime;
  }
  return QStringList{FieldName} + dateTime;
}
