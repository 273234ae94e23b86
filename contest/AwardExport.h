#pragma once
// The award results export: the award table by bands and the same table by
// modes side by side, each cell read as confirmed, QSL sent or worked, and a
// line of totals; saved as a semicolon-separated text file or an .xlsx
// workbook. Files are written whole or not at all: a temporary file beside
// the target replaces it only when complete. Main thread.

#include "contest/AwardCrosstab.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct TAwardExportCell {
  QString Text;
  TCfmWkdType Type = cwNone;  // cwNone for the criteria values too
  bool Bold = false;
};

// The exported table: the header, one row per award row, the totals line
// (references first, then every band and mode column).
struct TAwardExport {
  QStringList Header;
  QVector<QVector<TAwardExportCell>> Rows;
  QStringList Totals;
  int KeyColumns = 0;  // criteria columns of each half
  int BandColumns = 0;
};

// Reads ByBands and ByModes (the same rows in the same order) with the chosen
// methods; Detail shows the methods' marks instead of "Cfm"/"Snt"/"Wkd".
TAwardExport BuildAwardExport(const TCrosstab& ByBands, const TCrosstab& ByModes, bool Detail,
                              const TQSLChoice& Choice);

// Called after each written row with the rows done and the row count; false
// breaks the export off and leaves no file.
using TAwardExportProgress = std::function<bool(int Done, int Count)>;

// Fill colours of the confirmed, sent and worked cells, as 0xRRGGBB.
struct TAwardExportColors {
  unsigned Cfm = 0x90EE90;
  unsigned Snt = 0xFFFFA0;
  unsigned Wkd = 0xFFB6B6;
};

// Each returns false with Error set (empty on a break) and the target file
// left as it was.
bool WriteAwardCsv(const QString& FileName, const TAwardExport& Table, const TAwardExportProgress& Progress,
                   QString& Error);
bool WriteAwardXlsx(const QString& FileName, const TAwardExport& Table, const TAwardExportColors& Colors,
                    const TAwardExportProgress& Progress, QString& Error);
