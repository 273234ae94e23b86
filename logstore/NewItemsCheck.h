#pragma once
// The new-items check of an import: for each imported record, whether its
// country, state or county (and that area on the record's band or in its
// mode) is new to the active log, or, for a confirmation download, new among
// the QSOs that service confirmed. The findings are the rows of the new-items
// report. The queries run on the log connection inside the import's
// transaction, so records imported earlier in the same import count as
// known. Belongs to the importing thread.

#include "platform/SqliteDatabase.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

struct TADIFRecord;

struct TCountryData;

// The nine "Check for new..." boxes: per area (country, state, county) the
// kinds new, on a new band, in a new mode.
enum TNewAreaKind { nakCountry = 0, nakState = 1, nakCounty = 2 };
enum TNewKind { nkNew = 0, nkBand = 1, nkMode = 2 };
using TNewItemsBoxes = std::array<bool, 9>;
inline int NewItemsBox(TNewAreaKind Area, TNewKind Kind)
{
  return Area * 3 + Kind;
}

// One row of the new-items report.
struct TNewAreaRow {
  qint32 ADIFCode = 0;
  QString Call;
  qint32 Date = 0;  // day number
  double Time = 0;  // fraction of a day
  QString Band;
  QString Mode;
  QString NewAreaIdent;  // "Country", "State" or "County"
  QString NewAreaName;
  bool NewOne = false;
  bool NewBand = false;
  bool NewMode = false;
};

// Rows in the report's order: kind, name, then the three marks, a set mark
// before a cleared one (the new area before its further bands and modes).
std::vector<TNewAreaRow> NewItemsReportOrder(std::vector<TNewAreaRow> Rows);

class TNewItemsCheck {
public:
  // Prepares the queries of the checked areas. ImportType 4..7 counts only
  // the QSOs the service confirmed (LoTW, Club Log, eQSL, Hamlog).
  // Connection is the importing thread's, LogName the log it imports into;
  // Separators are the entities' state/county separators by main prefix
  // (ReadStateCountySeparators, read on the main thread).
  TNewItemsCheck(TSqlConnection& Connection, const QString& LogName, const TNewItemsBoxes& Boxes, int ImportType,
                 QHash<QString, QString> Separators);

  // The check of one record whose slots are still filled (CALL, BAND, MODE,
  // STATE, CNTY) and whose country is Data.
  void CheckForNew(const TADIFRecord& Record, const TCountryData& Data, double Time, qint32 Date);

  // The findings in the order they were made.
  const std::vector<TNewAreaRow>& Rows() const { return FRows; }

private:
  struct TAnswer {
    bool NewOne = false;
    bool NewBand = false;
    bool NewMode = false;
  };
  TAnswer QueryNewArea(TSqlStatement& Query, const QString& MainPref, const QString& State, const QString& County);
  void AddNewArea(qint32 ADIFCode, const QString& AreaIdent, const QString& AreaName, TAnswer Answer);
  void CheckArea(TNewAreaKind Area, TSqlStatement& Query, const TCountryData& Data, const QString& State,
                 const QString& County, const QString& AreaName);

  TNewItemsBoxes FBoxes;
  QHash<QString, QString> FSeparators;
  std::array<TSqlStatement, 3> FQueries;
  std::vector<TNewAreaRow> FRows;
  // The record being checked.
  QString FCall, FBand, FMode;
  qint32 FDate = 0;
  double FTime = 0;
};
