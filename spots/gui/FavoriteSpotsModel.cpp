/*
 * Serves the favourites table to the grid as sorted, filtered rows, and edits that table row by
 * row. Reload copies the matching records into FRows, and the grid then reads that copy through
 * rowCount and FieldValue without touching the table. DeleteFavoriteSpot and AppendFavoriteSpot
 * change only the table, so the rows on screen stay as they were until the next Reload. Reload and
 * DeleteFavoriteSpot move the table's cursor and do not put it back.
 */
#include "spots/gui/FavoriteSpotsModel.h"

#include "spots/ClusterTables.h"
#include "tables/VolgaTable.h"

#include <algorithm>

namespace {

std::vector<TSpotGridModel::TColumn> FavoriteColumns()
{
  std::vector<TSpotGridModel::TColumn> columns;
  for (const char* field : {"Call", "Freq", "Mode", "Band"}) {
    columns.push_back({QLatin1String(field), QLatin1String(field)});
  }
  return columns;
}

TFavoriteSpot CurrentFavorite(const TVolgaTable& Table)
{
  return {Table.FieldByName(QStringLiteral("Call"))->AsString(),
          quint64(Table.FieldByName(QStringLiteral("Freq"))->AsInteger()),
          Table.FieldByName(QStringLiteral("Mode"))->AsString(), Table.FieldByName(QStringLiteral("Band"))->AsString()};
}

}  // namespace

const QStringList& FavoriteSpotFields()
{
  // FieldValue's switch depends on this order: Call is 0, Freq 1, Mode 2, Band 3. A reordered list
  // needs its cases reordered too.
  static const QStringList fields = {QStringLiteral("Call"), QStringLiteral("Freq"), QStringLiteral("Mode"),
                                     QStringLiteral("Band")};
  return fields;
}

TFavoriteSpotsModel::TFavoriteSpotsModel(QObject* Parent) : TSpotGridModel(FavoriteColumns(), Parent) {}

int TFavoriteSpotsModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FRows.size());
}

bool TFavoriteSpotsModel::HasField(const QString& Field) const
{
  return FavoriteSpotFields().contains(Field);
}

QVariant TFavoriteSpotsModel::FieldValue(int Row, const QString& Field) const
{
  // A row outside the copy gives an empty QVariant, as does an unknown field, whose indexOf of -1
  // reaches the default case.
  if (Row < 0 || Row >= int(FRows.size())) {
    return {};
  }
  const TFavoriteSpot& spot = FRows[size_t(Row)];
  switch (FavoriteSpotFields().indexOf(Field)) {
    case 0:
      return spot.Call;
    case 1:
      return spot.Freq;
    case 2:
      return spot.Mode;
    case 3:
      return spot.Band;
    default:
      return {};
  }
}

void TFavoriteSpotsModel::Reload(TVolgaTable& Table, const QString& BandFilter, const QString& ModeFilter,
                                 const QString& SortField, bool Ascending)
{
  std::vector<TFavoriteSpot> rows;
  // A closed table leaves rows empty, so the reset below clears the grid instead of keeping old
  // rows.
  if (Table.Active()) {
    for (Table.First(); !Table.Eof(); Table.Next()) {
      TFavoriteSpot spot = CurrentFavorite(Table);
      if (PassesSpotFilter(BandFilter, spot.Band) && PassesSpotFilter(ModeFilter, spot.Mode)) {
        rows.push_back(std::move(spot));
      }
    }
  }
  const QString field = HasField(SortField) ? SortField : QStringLiteral("Call");
  const auto text = [&field](const TFavoriteSpot& S) {
    return field == QLatin1String("Mode") ? S.Mode : field == QLatin1String("Band") ? S.Band : S.Call;
  };
  const auto less = [&](const TFavoriteSpot& A, const TFavoriteSpot& B) {
    // Freq compares as a number, so 7000 comes before 14000; as text, 14000 would come first.
    return field == QLatin1String("Freq") ? A.Freq < B.Freq : text(A) < text(B);
  };
  // Descending order swaps the arguments instead of reversing the result, so the comparison stays
  // strict and rows with equal keys keep table order in both directions.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const TFavoriteSpot& A, const TFavoriteSpot& B) { return Ascending ? less(A, B) : less(B, A); });
  // The rows are swapped inside the reset, so views never see a row count that disagrees with
  // FRows.
  beginResetModel();
  FRows = std::move(rows);
  endResetModel();
}

void DeleteFavoriteSpot(TVolgaTable& Table, const QString& Call, quint64 Freq)
{
  Table.First();
  while (!Table.Eof()) {
    // The loop goes on after a match, so duplicates of the same call and frequency all go. Next is
    // skipped after Delete because the cursor is then expected to stand on the following record;
    // stepping as well would jump over it.
    const TFavoriteSpot spot = CurrentFavorite(Table);
    if (spot.Call == Call && spot.Freq == Freq) {
      Table.Delete();
    } else {
      Table.Next();
    }
  }
}

void AppendFavoriteSpot(TVolgaTable& Table, const TFavoriteSpot& Spot)
{
  Table.Append();
  Table.FieldByName(QStringLiteral("Call"))->SetAsString(Spot.Call);
  Table.FieldByName(QStringLiteral("Freq"))->SetAsInteger(qint64(Spot.Freq));
  Table.FieldByName(QStringLiteral("Band"))->SetAsString(Spot.Band);
  Table.FieldByName(QStringLiteral("Mode"))->SetAsString(Spot.Mode);
  Table.FieldByName(QStringLiteral("Visible"))->SetAsBoolean(true);
  Table.Post();
}
