#include "contest/ContestScoreText.h"

#include "Utils/StringUtils.h"
#include "contest/ContestCfg.h"
#include "tables/QZTable.h"

#include <QStringList>

#include <algorithm>
#include <mutex>

namespace {

// BandMode, QSO and Points come first; the multiplier kinds follow.
constexpr int CountColumns = 1;

struct TScoreRow {
  QString BandMode;
  std::vector<qint64> Counts;  // QSO, points, one per kind
};

std::vector<TScoreRow> WorkedRows(TQZTable& Table)
{
  std::vector<TScoreRow> rows;
  const int fields = Table.Fields().Count();
  for (int r = 0; r < Table.RecordCount(); ++r) {
    Table.GotoRec(r);
    TScoreRow row{Table.Fields().Fields(0)->AsString(), {}};
    for (int f = CountColumns; f < fields; ++f) {
      row.Counts.push_back(Table.Fields().Fields(f)->AsInteger());
    }
    if (!row.Counts.empty() && row.Counts[0] > 0) {
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

QString Line(const QString& First, int FirstWidth, const QStringList& Counts, const std::vector<int>& Widths)
{
  QStringList columns{PadRightStr(First, FirstWidth)};
  for (int i = 0; i < Counts.size(); ++i) {
    columns << PadLeftStr(Counts[i], Widths[size_t(i)]);
  }
  return columns.join(QStringLiteral("  ")) + QStringLiteral("  ");
}

QStringList CountTexts(const std::vector<qint64>& Counts)
{
  QStringList texts;
  for (qint64 count : Counts) {
    texts << QString::number(count);
  }
  return texts;
}

}  // namespace

std::vector<TScoreLine> ScoreTableLines(TQZTable& Table, const QString& ActiveBandMode)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  const std::vector<TScoreRow> rows = WorkedRows(Table);
  if (rows.empty()) {
    return {{QStringLiteral("0 QSO"), slkNoQSO}};
  }
  QStringList names{QStringLiteral("QSO"), QStringLiteral("Pts")};
  for (int f = CountColumns + 2; f < Table.Fields().Count(); ++f) {
    names << Table.Fields().Fields(f)->FieldName();
  }
  std::vector<qint64> totals(names.size(), 0);
  int firstWidth = 0;
  for (const TScoreRow& row : rows) {
    firstWidth = std::max(firstWidth, int(row.BandMode.size()));
    for (size_t i = 0; i < totals.size() && i < row.Counts.size(); ++i) {
      totals[i] += row.Counts[i];
    }
  }
  // Each column is as wide as its name and the digits of its total.
  std::vector<int> widths;
  for (int i = 0; i < names.size(); ++i) {
    widths.push_back(std::max(int(names[i].size()), int(QString::number(totals[size_t(i)]).size())));
  }
  std::vector<TScoreLine> lines{{Line(QString(), firstWidth, names, widths), slkHeader}};
  for (const TScoreRow& row : rows) {
    lines.push_back({Line(row.BandMode, firstWidth, CountTexts(row.Counts), widths),
                     row.BandMode == ActiveBandMode ? slkActiveRow : slkRow});
  }
  lines.push_back({Line(QStringLiteral("Total"), firstWidth, CountTexts(totals), widths), slkTotal});
  qint64 multipliers = 0;
  for (size_t i = 2; i < totals.size(); ++i) {
    multipliers += totals[i];
  }
  lines.push_back({QStringLiteral("Score: %1 points").arg(totals[1] * multipliers), slkScore});
  return lines;
}

int StepScoreFontSize(int Size, int Step)
{
  static const int sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20};
  const int count = int(std::size(sizes));
  const auto at = std::find(std::begin(sizes), std::end(sizes), Size);
  if (at == std::end(sizes)) {
    return Size;
  }
  const int next = int(at - std::begin(sizes)) + Step;
  return next >= 0 && next < count ? sizes[next] : Size;
}
