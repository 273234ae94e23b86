#include "contest/AwardExport.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

struct TCounter {
  int Cfm = 0;
  int Wkd = 0;
  void Add(TCfmWkdType Type)
  {
    Cfm += Type == cwCfm;
    Wkd += Type != cwNone;
  }
  QString Text() const { return QString::number(Cfm) + "/" + QString::number(Wkd); }
};

QStringList HeaderOf(const TCrosstab& Table)
{
  return Table.KeyColumns + Table.Columns;
}

// Appends one half of a row (criteria bold, then the read cells) and counts
// its cells into Counters from First on.
void AppendHalf(const TCrosstab& Table, int Row, bool Detail, const TQSLChoice& Choice,
                QVector<TAwardExportCell>& Cells, QVector<TCounter>& Counters, int First, TCounter& Reference)
{
  for (const QString& Key : Table.Keys[Row]) {
    Cells.push_back({Key, cwNone, true});
  }
  for (int Column = 0; Column < Table.Columns.size(); ++Column) {
    const TCfmWkd Cell = GetCfmWkd(Table.Cells[Row].value(Column), Detail, Choice);
    Cells.push_back({Cell.CfmWkdType == cwNone ? QString() : Cell.CfmWkdValue, Cell.CfmWkdType, false});
    Counters[First + Column].Add(Cell.CfmWkdType);
    Reference.Add(Cell.CfmWkdType);
  }
}

// A cell as it goes into the semicolon-separated file: a value holding the
// separator, a quote or a line break is quoted so the columns stay in place.
QByteArray CsvCell(const QString& Text)
{
  static const QRegularExpression NeedsQuotes(QStringLiteral("[;\"\r\n]"));
  if (!Text.contains(NeedsQuotes)) {
    return EncodeText8(Text);
  }
  QString Quoted = Text;
  Quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return EncodeText8(QLatin1Char('"') + Quoted + QLatin1Char('"'));
}

bool Continue(const TAwardExportProgress& Progress, int Done, int Count)
{
  return !Progress || Progress(Done, Count);
}

}  // namespace

TAwardExport BuildAwardExport(const TCrosstab& ByBands, const TCrosstab& ByModes, bool Detail, const TQSLChoice& Choice)
{
  TAwardExport Result;
  Result.Header = HeaderOf(ByBands) + HeaderOf(ByModes);
  Result.KeyColumns = int(ByBands.KeyColumns.size());
  Result.BandColumns = int(ByBands.Columns.size());
  QVector<TCounter> Counters(ByBands.Columns.size() + ByModes.Columns.size());
  TCounter References;
  const int Rows = int(std::min(ByBands.Keys.size(), ByModes.Keys.size()));
  for (int Row = 0; Row < Rows; ++Row) {
    QVector<TAwardExportCell> Cells;
    TCounter RowCounter;
    AppendHalf(ByBands, Row, Detail, Choice, Cells, Counters, 0, RowCounter);
    // The references are counted on the band half only, each row once.
    References.Cfm += RowCounter.Cfm > 0;
    References.Wkd += RowCounter.Wkd > 0;
    TCounter Ignored;
    AppendHalf(ByModes, Row, Detail, Choice, Cells, Counters, Result.BandColumns, Ignored);
    Result.Rows.push_back(Cells);
  }
  Result.Totals << References.Text();
  for (const TCounter& Counter : Counters) {
    Result.Totals << Counter.Text();
  }
  return Result;
}

bool WriteAwardCsv(const QString& FileName, const TAwardExport& Table, const TAwardExportProgress& Progress,
                   QString& Error)
{
  const auto Line = [](const QStringList& Cells) {
    QByteArray Bytes;
    for (const QString& Cell : Cells) {
      Bytes += CsvCell(Cell) + ";";
    }
    return Bytes + "\r\n";
  };
  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) {
    Error = "Can not create file: " + FileName;
    return false;
  }
  File.write(Line(Table.Header));
  for (int Row = 0; Row < Table.Rows.size(); ++Row) {
    QStringList Texts;
    for (const TAwardExportCell& Cell : Table.Rows[Row]) {
      Texts << Cell.Text;
    }
    File.write(Line(Texts));
    if (!Continue(Progress, Row + 1, int(Table.Rows.size()))) {
      File.cancelWriting();
      Error.clear();
      return false;
    }
  }
  File.write(Line(Table.Totals));
  if (!File.commit()) {
    Error = "Error write to file: " + FileName;
    return false;
  }
  return true;
}

namespace {

// The workbook's formats: every cell text ("@") and centred, bold or filled.
class TAwardFormats {
public:
  TAwardFormats(lxw_workbook* Book, const TAwardExportColors& Colors)
      : FPlain(Make(Book, false, 0)),
        FBold(Make(Book, true, 0)),
        FCfm(Make(Book, false, Colors.Cfm)),
        FSnt(Make(Book, false, Colors.Snt)),
        FWkd(Make(Book, false, Colors.Wkd))
  {
  }
  lxw_format* Plain() const { return FPlain; }
  lxw_format* Bold() const { return FBold; }
  lxw_format* Of(const TAwardExportCell& Cell) const
  {
    if (Cell.Bold) {
      return FBold;
    }
    switch (Cell.Type) {
      case cwCfm:
        return FCfm;
      case cwSnt:
        return FSnt;
      case cwWkd:
        return FWkd;
      case cwNone:
        break;
    }
    return FPlain;
  }

private:
  static lxw_format* Make(lxw_workbook* Book, bool Bold, unsigned Fill)
  {
    lxw_format* Format = workbook_add_format(Book);
    format_set_num_format(Format, "@");
    format_set_align(Format, LXW_ALIGN_CENTER);
    if (Bold) {
      format_set_bold(Format);
    }
    if (Fill) {
      format_set_bg_color(Format, Fill);
      format_set_pattern(Format, LXW_PATTERN_SOLID);
    }
    return Format;
  }
  lxw_format* FPlain;
  lxw_format* FBold;
  lxw_format* FCfm;
  lxw_format* FSnt;
  lxw_format* FWkd;
};

lxw_error WriteText(lxw_worksheet* Sheet, int Row, int Column, const QString& Text, lxw_format* Format)
{
  return worksheet_write_string(Sheet, lxw_row_t(Row), lxw_col_t(Column), Text.toUtf8().constData(), Format);
}

// Writes the sheet; LXW_NO_ERROR when every cell went in. Broken when the
// progress asked to stop.
lxw_error WriteSheet(lxw_worksheet* Sheet, const TAwardFormats& Formats, const TAwardExport& Table,
                     const TAwardExportProgress& Progress, bool& Broken)
{
  lxw_error Status = LXW_NO_ERROR;
  for (int Column = 0; Column < Table.Header.size() && !Status; ++Column) {
    Status = WriteText(Sheet, 0, Column, Table.Header[Column], Formats.Bold());
  }
  for (int Row = 0; Row < Table.Rows.size() && !Status; ++Row) {
    const QVector<TAwardExportCell>& Cells = Table.Rows[Row];
    for (int Column = 0; Column < Cells.size() && !Status; ++Column) {
      Status = WriteText(Sheet, Row + 1, Column, Cells[Column].Text, Formats.Of(Cells[Column]));
    }
    Broken = !Continue(Progress, Row + 1, int(Table.Rows.size()));
    if (Broken) {
      return Status;
    }
  }
  // References in column 1, then each total under its band or mode column.
  const int TotalsRow = int(Table.Rows.size()) + 1;
  for (int Index = 0; Index < Table.Totals.size() && !Status; ++Index) {
    const int Band = Index - 1;
    const int Column = Index == 0                 ? 0
                       : Band < Table.BandColumns ? Table.KeyColumns + Band
                                                  : 2 * Table.KeyColumns + Band;
    Status = WriteText(Sheet, TotalsRow, Column, Table.Totals[Index], Formats.Bold());
  }
  return Status;
}

}  // namespace

bool WriteAwardXlsx(const QString& FileName, const TAwardExport& Table, const TAwardExportColors& Colors,
                    const TAwardExportProgress& Progress, QString& Error)
{
  const QFileInfo Target(FileName);
  QTemporaryFile Temporary(Target.absoluteDir().filePath(Target.fileName() + ".XXXXXX"));
  if (!Temporary.open()) {
    Error = "Can not create file: " + FileName;
    return false;
  }
  Temporary.close();
  lxw_workbook* Book = workbook_new(QFile::encodeName(Temporary.fileName()).constData());
  if (!Book) {
    Error = "Can not create file: " + FileName;
    return false;
  }
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, nullptr);
  const TAwardFormats Formats(Book, Colors);
  bool Broken = false;
  const lxw_error Written = WriteSheet(Sheet, Formats, Table, Progress, Broken);
  const lxw_error Closed = workbook_close(Book);
  Error.clear();
  if (Broken) {
    return false;
  }
  // The temporary file replaces the target in one step, only when the
  // workbook is whole.
  if (Written != LXW_NO_ERROR || Closed != LXW_NO_ERROR ||
      std::rename(QFile::encodeName(Temporary.fileName()).constData(), QFile::encodeName(FileName).constData()) != 0) {
    Error = "Error write to file: " + FileName;
    return false;
  }
  return true;
}
