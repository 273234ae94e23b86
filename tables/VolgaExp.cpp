/*
 * Writes the records of a dataset out as an XML rowset, a DBF table or a spreadsheet workbook.
 * Each converter opens the dataset if needed, describes the fields, then walks the records from
 * First to Eof, which moves the dataset's cursor. The DBF path walks them twice, because column
 * widths must be known before the table is created. DBF and workbook output goes to a temporary
 * file beside the target, renamed over it once the writer has closed it, so a failed export leaves
 * the old target alone. XML is built as lines in memory first.
 */
#include "tables/VolgaExp.h"

#include "Utils/FileUtils.h"
#include "tables/VolgaDataset.h"
#include "tables/vxDBF.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <set>

void TExportProgress::Step()
{
  ++FDone;
  if (!FCallback || FTotal <= 0) {
    return;
  }
  const int Percent = int(std::nearbyint(double(FDone) * 100.0 / double(FTotal)));
  // Of 1000 records, record 5 gives 0.5, which rounds to 0 and equals the start value, so nothing
  // is called; record 6 gives 0.6 and reports 1, and record 7 stays silent.
  if (Percent != FLast) {
    FLast = Percent;
    FCallback(Percent);
  }
}

namespace {
// A temporary file beside Target that replaces it only when complete.
class TReplacingFile {
public:
  explicit TReplacingFile(const QString& Target) : FTarget(Target)
  {
    // The temporary file sits in the target's own directory because rename cannot move a file from
    // one file system to another.
    const QFileInfo Info(Target);
    FTemp.setFileTemplate(Info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(Info.fileName())));
    // Opening creates the file and settles its name; closing it lets the real writer open it by
    // that name. Commit treats an empty name as failure.
    if (FTemp.open()) {
      FTemp.close();
    }
  }
  QString Name() const { return FTemp.fileName(); }
  bool Commit()
  {
    if (Name().isEmpty() ||
        std::rename(QFile::encodeName(Name()).constData(), QFile::encodeName(FTarget).constData()) != 0) {
      return false;
    }
    // The temporary name is gone after the rename, so the destructor has nothing to remove.
    // Without a successful Commit, also when an exception passes through, it deletes the temporary
    // file and the target stays as it was.
    FTemp.setAutoRemove(false);
    return true;
  }

private:
  QString FTarget;
  QTemporaryFile FTemp;
};

void OpenIfClosed(TVolgaDataset& DataSet)
{
  if (!DataSet.Active()) {
    DataSet.Open();
  }
}

// Decides whether a field name can be an attribute name as it stands: "_id" and "Price2" pass,
// "2nd" fails on its first character and "Unit price" on the blank.
bool IsXmlName(const QString& Name)
{
  if (Name.isEmpty() || !(Name[0].isLetter() || Name[0] == QLatin1Char('_'))) {
    return false;
  }
  for (const QChar C : Name) {
    const bool Ok = C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('-') || C == QLatin1Char('.');
    if (!Ok) {
      return false;
    }
  }
  return true;
}

// String kinds take their length from the field; the others have fixed lines. Kinds without a
// case, vftLargeInt and the blob kinds among them, give an empty string, and AddSchema then writes
// no datatype.
QString XmlDataTypeLine(const TDataField& Field)
{
  switch (Field.DataType()) {
    case vftSmallStr:
    case vftString:
      return QStringLiteral("<s:datatype dt:type=\"string\" dt:maxLength=\"%1\"/>").arg(Field.Size());
    case vftSmallInt:
      return QStringLiteral(
          "<s:datatype dt:type=\"i2\" dt:maxLength=\"2\" rs:precision=\"5\" rs:fixedlength=\"true\"/>");
    case vftInteger:
    case vftAutoInc:
      return QStringLiteral(
          "<s:datatype dt:type=\"int\" dt:maxLength=\"4\" rs:precision=\"10\" rs:fixedlength=\"true\"/>");
    case vftBoolean:
      return QStringLiteral("<s:datatype dt:type=\"boolean\"/>");
    case vftDouble:
      return QStringLiteral(
          "<s:datatype dt:type=\"float\" dt:maxLength=\"8\" rs:precision=\"19\" rs:fixedlength=\"true\"/>");
    case vftCurrency:
      return QStringLiteral(
          "<s:datatype dt:type=\"i8\" rs:dbtype=\"currency\" dt:maxLength=\"8\" "
          "rs:precision=\"19\" rs:fixedlength=\"true\"/>");
    case vftDate:
      return QStringLiteral("<s:datatype dt:type=\"date\"/>");
    case vftTime:
      return QStringLiteral("<s:datatype dt:type=\"time.iso8601\"/>");
    case vftDateTime:
      return QStringLiteral("<s:datatype dt:type=\"datetime.iso8601\"/>");
    default:
      return QString();
  }
}
}  // namespace

// ---------------------------------------------------------------- XML

QString EscapeXmlText(const QString& Text)
{
  QString Result;
  Result.reserve(Text.size());
  // The source is read once and inserted entities are not scanned again, so their own "&" is not
  // escaped twice.
  for (const QChar C : Text) {
    switch (C.unicode()) {
      case '&':
        Result += QLatin1String("&amp;");
        break;
      case '"':
        Result += QLatin1String("&quot;");
        break;
      case '<':
        Result += QLatin1String("&lt;");
        break;
      case '>':
        Result += QLatin1String("&gt;");
        break;
      case '\t':
        Result += QLatin1String("&#9;");
        break;
      case '\n':
        Result += QLatin1String("&#10;");
        break;
      case '\r':
        Result += QLatin1String("&#13;");
        break;
      default:
        if (C.unicode() >= 0x20 && C.unicode() != 0xFFFE && C.unicode() != 0xFFFF) {
          Result += C;
        }
        break;
    }
  }
  return Result;
}

// Field names that are no XML names appear as "c" + their number, with the
// real name in rs:name, as rowset readers expect.
void TVolgaXMLConverter::AddSchema(QStringList& Names)
{
  // Names gets one entry per field, blobs included, because BuildDocument indexes it by field
  // number. A field "Unit price" at number 2 becomes "c2" with rs:name="Unit price".
  const QString Origin = EscapeXmlText(FOrigin);
  for (int I = 0; I < FDataset->FieldCount(); ++I) {
    const TDataField& Field = *FDataset->Fields(I);
    const QString Real = EscapeXmlText(Field.FieldName());
    const bool Plain = IsXmlName(Field.FieldName());
    Names << (Plain ? Field.FieldName() : QStringLiteral("c%1").arg(I));
    const QString RsName = Plain ? QString() : QStringLiteral(" rs:name=\"%1\"").arg(Real);
    FXMLText << QStringLiteral("<s:AttributeType name=\"%1\"%2 rs:number=\"%3\"").arg(Names.last(), RsName).arg(I);
    FXMLText << QStringLiteral("rs:basetable=\"%1\" rs:basecolumn=\"%2\" rs:maybenull=\"true\">").arg(Origin, Real);
    const QString TypeLine = XmlDataTypeLine(Field);
    if (!TypeLine.isEmpty()) {
      FXMLText << TypeLine;
    }
    FXMLText << QStringLiteral("</s:AttributeType>");
  }
}

// Rebuilds FXMLText from nothing on each call. The schema has to come before the rows, since
// AddSchema also fills the attribute names the rows use.
void TVolgaXMLConverter::BuildDocument()
{
  OpenIfClosed(*FDataset);
  FXMLText.clear();
  FXMLText << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
           << QStringLiteral("<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\"")
           << QStringLiteral("xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"")
           << QStringLiteral("xmlns:rs=\"urn:schemas-microsoft-com:rowset\"")
           << QStringLiteral("xmlns:z=\"#RowsetSchema\">") << QStringLiteral("<s:Schema id=\"RowsetSchema\">")
           << QStringLiteral("<s:ElementType name=\"row\" content=\"eltOnly\">");
  QStringList Names;
  AddSchema(Names);
  FXMLText << QStringLiteral("</s:ElementType>") << QStringLiteral("</s:Schema>") << QStringLiteral("<rs:data>");
  TExportProgress Progress(OnCallback, FDataset->RecordCount());
  for (FDataset->First(); !FDataset->Eof(); FDataset->Next()) {
    QString Row = QStringLiteral("<z:row");
    for (int I = 0; I < FDataset->FieldCount(); ++I) {
      const TDataField& Field = *FDataset->Fields(I);
      if (!Field.IsBlob()) {
        // Name and value go into one arg call, so a "%1" inside the field's text is not taken for
        // a place marker.
        Row += QStringLiteral(" %1=\"%2\"").arg(Names[I], EscapeXmlText(Field.AsString()));
      }
    }
    FXMLText << Row + QStringLiteral("/>");
    Progress.Step();
  }
  FXMLText << QStringLiteral("</rs:data>") << QStringLiteral("</xml>");
}

// The encoding must match the UTF-8 that BuildDocument declares. The join puts breaks only between
// lines, so the last one is added here.
QByteArray TVolgaXMLConverter::DocumentBytes() const
{
  return (FXMLText.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void TVolgaXMLConverter::XMLToFile(const QString& AFileName)
{
  if (!FDataset || AFileName.isEmpty()) {
    return;
  }
  BuildDocument();
  WriteToFile(AFileName, DocumentBytes());
}

void TVolgaXMLConverter::XMLToStream(QIODevice& AStream)
{
  if (!FDataset) {
    return;
  }
  BuildDocument();
  AStream.write(DocumentBytes());
}

// ---------------------------------------------------------------- DBF

namespace {
// Field points at the dataset's own field object, which must outlive the column. Memo and blob
// kinds replace only the letter and so keep the width of 10.
struct TDBFColumn {
  const TDataField* Field = nullptr;
  QString Name;
  char Letter = 'C';
  int Width = 10;
  int Decimals = 0;
};

// The fixed letter, width and decimals of a field's kind. Integer columns
// hold every value of their kind, sign included.
TDBFColumn BaseColumn(const TDataField& Field)
{
  TDBFColumn Column;
  Column.Field = &Field;
  switch (Field.DataType()) {
    case vftSmallStr:
    case vftString:
      Column.Width = std::clamp(Field.Size(), 1, 254);
      break;
    case vftSmallInt:
      // "-32768" takes 6 characters; likewise "-2147483648" takes the 11 and
      // "-9223372036854775808" the 20 of the kinds below.
      Column = {&Field, {}, 'N', 6, 0};
      break;
    case vftInteger:
    case vftAutoInc:
      Column = {&Field, {}, 'N', 11, 0};
      break;
    case vftLargeInt:
      Column.Width = 20;
      break;
    case vftBoolean:
      Column = {&Field, {}, 'L', 1, 0};
      break;
    case vftDouble:
    case vftCurrency:
      // Four decimals and the point leave 11 characters for sign and whole digits; FitFloatColumns
      // widens the column when a value needs more.
      Column = {&Field, {}, 'N', 16, 4};
      break;
    case vftDate:
      Column = {&Field, {}, 'D', 8, 0};
      break;
    case vftTime:
      Column.Width = 8;
      break;
    case vftDateTime:
      Column.Width = 19;
      break;
    case vftMemo:
    case vftFmtMemo:
      Column.Letter = 'M';
      break;
    case vftBlob:
    case vftGraphic:
      Column.Letter = 'P';
      break;
    default:
      break;
  }
  return Column;
}

QString FloatCellText(double Value)
{
  return std::isfinite(Value) ? QString::number(Value, 'f', 4) : QString();
}

// The text of the current record's field in its column; blanks for null.
QString DBFCellText(const TDBFColumn& Column)
{
  const TDataField& Field = *Column.Field;
  // This comes before the null test, so a logical column gets T or F even for a null field.
  if (Field.DataType() == vftBoolean) {
    return Field.AsBoolean() ? QStringLiteral("T") : QStringLiteral("F");
  }
  if (Field.IsNull()) {
    return QString();
  }
  const QVariant Value = Field.Value();
  switch (Field.DataType()) {
    case vftSmallStr:
    case vftString:
      return Field.AsString().trimmed();
    case vftSmallInt:
    case vftInteger:
    case vftAutoInc:
    case vftLargeInt:
      return QString::number(Field.AsInteger()).rightJustified(Column.Width);
    case vftDouble:
    case vftCurrency:
      return FloatCellText(Field.AsFloat()).rightJustified(Column.Width);
    case vftDate:
      return Value.toDate().toString(QStringLiteral("yyyyMMdd"));
    case vftTime:
      return Value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case vftDateTime:
      return Value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
      return QString();
  }
}

// Column names cut to 10 characters stay distinct.
QString UniqueDBFName(const QString& Name, std::set<QString>& Used)
{
  // With "CustomerName" and then "CustomerNameOld" the first gives "CUSTOMERNA" and the second
  // "CUSTOMERN1": the number takes the place of the last characters, so the length stays within
  // 10.
  QString Base = Name.trimmed().left(10).toUpper();
  Base.replace(QLatin1Char('.'), QLatin1Char('_'));
  QString Result = Base;
  for (int N = 1; Used.count(Result) > 0; ++N) {
    const QString Tail = QString::number(N);
    Result = Base.left(10 - Tail.size()) + Tail;
  }
  Used.insert(Result);
  return Result;
}

// Widens the float columns to their longest value; refuses one no column holds.
void FitFloatColumns(TVolgaDataset& DataSet, std::vector<TDBFColumn>& Columns)
{
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    for (TDBFColumn& Column : Columns) {
      if (Column.Decimals == 0 || Column.Field->IsNull()) {
        continue;
      }
      const int Needed = int(FloatCellText(Column.Field->AsFloat()).size());
      // 123456789012.5 prints as "123456789012.5000", 17 characters, and widens the column from 16
      // to 17. 1e300 would need 306 and is refused, before DBFToFile has created a file.
      if (Needed > 254) {
        throw EVolgaError(QStringLiteral("Value of field %1 is too long for a DBF column").arg(Column.Name));
      }
      Column.Width = std::max(Column.Width, Needed);
    }
  }
}

void DefineDBFFields(TvxDBF& Table, const std::vector<TDBFColumn>& Columns)
{
  // The first byte of a dBASE record is its deletion mark, so data starts at 1. Widths 6, 11 and 8
  // give the positions 1, 7 and 18.
  int Position = 1;
  for (size_t I = 0; I < Columns.size(); ++I) {
    const TDBFColumn& Column = Columns[I];
    Table.MakeField(int(I), Column.Name, Column.Letter, Column.Width, Column.Decimals, QString(), dbfDuplicates,
                    dbfAscending);
    TDBField* Field = Table.DBFields().GetItem(int(I));
    TDBFieldRec Rec = Field->Rec();
    Rec.Data = quint32(Position);
    Rec.len = quint8(Column.Width);
    Rec.places = quint8(Column.Decimals);
    Rec.dfIdent = (Column.Letter == 'M' || Column.Letter == 'P') ? 4 : 0;
    Rec.idxtyp = 0;
    Rec.idxsrt = 0;
    Rec.idx.fill('\0');
    Field->SetRec(Rec);
    Position += Column.Width;
  }
}
}  // namespace

void TRedirARFConverter::DBFToFile(const QString& AFileName)
{
  if (!FDataset || QFileInfo(AFileName).suffix().toUpper() != QLatin1String("DBF")) {
    return;
  }
  OpenIfClosed(*FDataset);
  std::vector<TDBFColumn> Columns;
  std::set<QString> Used;
  for (int I = 0; I < FDataset->FieldCount(); ++I) {
    Columns.push_back(BaseColumn(*FDataset->Fields(I)));
    Columns.back().Name = UniqueDBFName(FDataset->Fields(I)->FieldName(), Used);
  }
  FitFloatColumns(*FDataset, Columns);

  QString Error;
  TvxDBF Table;
  // The handlers only keep the message; the record loop stops on it and the exception follows once
  // the table is closed. Warnings count as errors here. Error is declared before Table so that it
  // outlives them.
  Table.OnError = [&](TvxDBF*, const QString& Message) { Error = Message; };
  Table.OnWarn = Table.OnError;
  // The system's 8-bit code page is UTF-8, which has no language driver.
  Table.SetLanguageDriver(0);
  DefineDBFFields(Table, Columns);
  TReplacingFile File(AFileName);
  Table.CreateDB(File.Name());
  if (Error.isEmpty() && !Table.Open()) {
    Error = QStringLiteral("Cannot open DBF file");
  }
  TExportProgress Progress(OnCallback, FDataset->RecordCount());
  for (FDataset->First(); Error.isEmpty() && !FDataset->Eof(); FDataset->Next()) {
    Table.Cancel();
    for (const TDBFColumn& Column : Columns) {
      Table.InternalSave(Column.Name, DBFCellText(Column));
    }
    Table.Append();
    Table.Post();
    Progress.Step();
  }
  // The table is closed before Commit so that the file is complete when it is renamed. With an
  // Error set, Commit is not called.
  Table.Close();
  if (!Error.isEmpty() || !File.Commit()) {
    throw EVolgaError(QStringLiteral("Error writing file %1: %2").arg(AFileName, Error));
  }
}

// ---------------------------------------------------------------- spreadsheet

namespace {
const QString KExcelError = QStringLiteral("Error when exporting data to Microsoft Excel");

// The formats belong to the workbook, and workbook_close frees them with it, so nothing here
// deletes them.
struct TXlsFormats {
  lxw_format* Bold = nullptr;
  lxw_format* Date = nullptr;
  lxw_format* Time = nullptr;
  lxw_format* DateTime = nullptr;
};

// Writes one cell of the current record; the text it shows, for the width.
lxw_error WriteCell(lxw_worksheet* Sheet, lxw_row_t Row, lxw_col_t Col, const TDataField& Field,
                    const TXlsFormats& Formats, QString& Shown)
{
  // Set before the null test, because the caller measures this text for the column width in either
  // case.
  Shown = Field.AsString();
  if (Field.IsNull()) {
    return LXW_NO_ERROR;
  }
  switch (Field.DataType()) {
    case vftSmallInt:
    case vftInteger:
    case vftAutoInc:
    case vftLargeInt:
    case vftDouble:
    case vftCurrency:
      return worksheet_write_number(Sheet, Row, Col, Field.AsFloat(), nullptr);
    case vftBoolean:
      return worksheet_write_boolean(Sheet, Row, Col, Field.AsBoolean(), nullptr);
    case vftDate:
      return worksheet_write_number(Sheet, Row, Col, Field.AsFloat(), Formats.Date);
    case vftTime:
      return worksheet_write_number(Sheet, Row, Col, Field.AsFloat(), Formats.Time);
    case vftDateTime:
      return worksheet_write_number(Sheet, Row, Col, Field.AsFloat(), Formats.DateTime);
    default:
      return worksheet_write_string(Sheet, Row, Col, Shown.toUtf8().constData(), nullptr);
  }
}

lxw_format* NumberFormat(lxw_workbook* Book, const char* Pattern)
{
  lxw_format* Format = workbook_add_format(Book);
  format_set_num_format(Format, Pattern);
  return Format;
}
}  // namespace

void TVolgaXLSConverter::Report(int Percent) const
{
  if (OnCallback) {
    OnCallback(Percent);
  }
}

void TVolgaXLSConverter::XLSToFile(const QString& AFileName)
{
  if (!FDataset || AFileName.isEmpty()) {
    return;
  }
  OpenIfClosed(*FDataset);
  Report(10);
  std::vector<const TDataField*> Columns;
  for (int I = 0; I < FDataset->FieldCount(); ++I) {
    const TDataField* Field = FDataset->Fields(I);
    // Hidden fields are left out only here; the XML and DBF exports take them. The index in
    // Columns is also the sheet column, so a skipped field leaves no gap.
    if (Field->Visible() && !Field->IsBlob()) {
      Columns.push_back(Field);
    }
  }
  TReplacingFile File(AFileName);
  lxw_workbook* Book = workbook_new(QFile::encodeName(File.Name()).constData());
  if (!Book) {
    throw EVolgaError(KExcelError);
  }
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, nullptr);
  TXlsFormats Formats;
  Formats.Bold = workbook_add_format(Book);
  format_set_bold(Formats.Bold);
  Formats.Date = NumberFormat(Book, "yyyy-mm-dd");
  Formats.Time = NumberFormat(Book, "hh:mm:ss");
  Formats.DateTime = NumberFormat(Book, "yyyy-mm-dd hh:mm:ss");
  std::vector<int> Widths(Columns.size(), 0);
  lxw_error Status = LXW_NO_ERROR;
  for (size_t C = 0; C < Columns.size() && Status == LXW_NO_ERROR; ++C) {
    const QString Label = Columns[C]->DisplayLabel();
    Widths[C] = int(Label.size());
    Status = worksheet_write_string(Sheet, 0, lxw_col_t(C), Label.toUtf8().constData(), Formats.Bold);
  }
  Report(55);
  // Row 0 holds the labels. The first cell that fails sets Status and ends both loops, but control
  // still goes on to workbook_close.
  lxw_row_t Row = 1;
  for (FDataset->First(); Status == LXW_NO_ERROR && !FDataset->Eof(); FDataset->Next(), ++Row) {
    for (size_t C = 0; C < Columns.size() && Status == LXW_NO_ERROR; ++C) {
      QString Shown;
      Status = WriteCell(Sheet, Row, lxw_col_t(C), *Columns[C], Formats, Shown);
      Widths[C] = std::max(Widths[C], int(Shown.size()));
    }
  }
  Report(70);
  for (size_t C = 0; C < Columns.size(); ++C) {
    // A longest text of 12 characters gives a width of 14, and one of 150 is held to 100.
    worksheet_set_column(Sheet, lxw_col_t(C), lxw_col_t(C), std::min(Widths[C] + 2, 100), nullptr);
  }
  Report(85);
  // Runs even after a failed cell, because this call both writes the file and frees the workbook.
  // A return or throw between workbook_new and here would leave the workbook allocated.
  const lxw_error Closed = workbook_close(Book);
  Report(95);
  if (Status != LXW_NO_ERROR || Closed != LXW_NO_ERROR || !File.Commit()) {
    throw EVolgaError(KExcelError);
  }
  Report(100);
}
