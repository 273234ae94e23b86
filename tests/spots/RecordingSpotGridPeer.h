#pragma once
// The spot windows' peer of the tests: records what a click hands to the
// QSO entry and the favourites, and is the grids' peer while it lives.

#include "spots/SpotGrids.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

class TRecordingSpotGridPeer : public TSpotGridPeer {
public:
  struct TInsert {
    QString Call;
    QString Info;
    bool ChangeFreq = false;
    QString Mode;
    quint64 FreqHz = 0;
  };
  struct TFavorite {
    QString Call;
    quint64 FreqHz = 0;
    QString Band;
    QString Mode;
  };

  TRecordingSpotGridPeer() { SetSpotGridPeer(this); }
  ~TRecordingSpotGridPeer() override { SetSpotGridPeer(nullptr); }
  TRecordingSpotGridPeer(const TRecordingSpotGridPeer&) = delete;
  TRecordingSpotGridPeer& operator=(const TRecordingSpotGridPeer&) = delete;

  void InsertSpot(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode,
                  quint64 FreqHz) override
  {
    Inserts.push_back({Call, Info, ChangeFreq, Mode, FreqHz});
  }
  void AddFavorite(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode) override
  {
    Favorites.push_back({Call, FreqHz, Band, Mode});
  }
  quint32 FreqSpotDelta() const override { return Delta; }
  QString FreqText(double FreqMHz) const override { return QString::number(FreqMHz * 1000.0, 'f', 1); }
  QString TimeText(const QTime& Time) const override { return Time.toString(QStringLiteral("HH:mm")); }
  QString DateText(const QDate& Date) const override { return Date.toString(QStringLiteral("dd-MM-yyyy")); }

  // The calls inserted, in order.
  QStringList InsertedCalls() const
  {
    QStringList calls;
    for (const TInsert& insert : Inserts) {
      calls << insert.Call;
    }
    return calls;
  }

  std::vector<TInsert> Inserts;
  std::vector<TFavorite> Favorites;
  quint32 Delta = 0;
};
