#pragma once
// Whether a state, or a county of a state, of an entity is still needed:
// never worked, not worked on the given band, or worked there. Reads the
// open log on the caller's connection; every value is bound.

#include <QColor>
#include <QString>
#include <QStringList>

class TSqlConnection;

enum TAreaNeed { anNeedAnyBand, anNeedOnBand, anNotNeeded };

// Keys: the entity's main prefix, the state code and, for a county, the
// county code.
TAreaNeed GetAreaNeed(TSqlConnection& Log, const QString& LogTable, const QStringList& Keys, const QString& Band);

// The statistic label of "State" or "County": its text, colour and weight.
struct TAreaLabel {
  QString Text;
  QColor Color;
  bool Bold = false;
};
TAreaLabel AreaNeedLabel(const QString& Title, TAreaNeed Need, const QString& Band);
// The label without an area to judge ("State:" in plain black).
TAreaLabel PlainAreaLabel(const QString& Title);
// The label of an area: plain when a key is empty, else what it needs.
TAreaLabel AreaStatusLabel(TSqlConnection& Log, const QString& LogTable, const QString& Title, const QStringList& Keys,
                           const QString& Band);
