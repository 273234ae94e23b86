#pragma once
// The favourite spots as the cluster window's grid shows them: the rows of
// the spot machine's favourites table that pass the favourites band and mode
// filters, sorted by one of its fields. Main thread.

#include "spots/gui/SpotGridsGui.h"

class TVolgaTable;

struct TFavoriteSpot {
  QString Call;
  quint64 Freq = 0;
  QString Mode;
  QString Band;
};

class TFavoriteSpotsModel : public TSpotGridModel {
public:
  explicit TFavoriteSpotsModel(QObject* Parent = nullptr);
  int rowCount(const QModelIndex& Parent = {}) const override;
  bool HasField(const QString& Field) const override;
  QVariant FieldValue(int Row, const QString& Field) const override;
  bool IsFavorites() const override { return true; }

  // Reads the table again; a field the table does not have sorts by "Call".
  void Reload(TVolgaTable& Table, const QString& BandFilter, const QString& ModeFilter, const QString& SortField,
              bool Ascending);
  const std::vector<TFavoriteSpot>& Rows() const { return FRows; }

private:
  std::vector<TFavoriteSpot> FRows;
};

// The favourites table's field names.
const QStringList& FavoriteSpotFields();
// Deletes the favourites rows of Call on Freq.
void DeleteFavoriteSpot(TVolgaTable& Table, const QString& Call, quint64 Freq);
// Adds a row (Call, Freq, Band, Mode, visible) and posts it.
void AppendFavoriteSpot(TVolgaTable& Table, const TFavoriteSpot& Spot);
