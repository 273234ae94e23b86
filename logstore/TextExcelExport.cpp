#include "logstore/TextExcelExport.h"

#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "tables/CsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

QString ExportFormatFileName(const QString& DataFolder, bool Excel)
{
  return QDir(DataFolder)
      .filePath(Excel ? QStringLiteral("Forms/ConvertToExcel.frm") : QStringLiteral("Forms/ConvertToText.frm"));
}

namespace {

// The records of a format file, header line included; false when unreadable.
bool ReadFormatRecords(const QString& FileName, std::vector<QStringList>& Records)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  Records = ParseCsvText(DecodeTextFile(file.readAll()), u';');
  return true;
}

bool IsBlankRecord(const QStringList& Record)
{
  return Record.size() == 1 && Record.constFirst().trimmed().isEmpty();
}

}  // namespace

bool ReadExportFormatFile(const QString& FileName, bool Excel, TExportFieldList& Fields, QString& Error)
{
  Fields.clear();
  std::vector<QStringList> records;
  if (!ReadFormatRecords(FileName, records)) {
    Error = QStringLiteral("Can not open file: ") + FileName;
    return false;
  }
  for (size_t i = 1; i < records.size(); ++i) {
    const QStringList& record = records[i];
    if (IsBlankRecord(record)) {
      continue;
    }
    bool numeric = true;
    const int position = Excel ? 0 : record.value(2).trimmed().toInt(&numeric);
    if (record.size() != 3 || !numeric || GetFieldTagIndex(record[0].trimmed()) < 0) {
      Error = QStringLiteral("Error in record: ") + record.join(u';');
      Fields.clear();
      return false;
    }
    Fields.push_back({record[0].trimmed(), position, record[1]});
  }
  return true;
}

bool WriteExportFormatFile(const QString& FileName, const std::vector<QStringList>& Rows)
{
  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  file.write(QByteArray(ExportFormatHeader) + "\r\n");
  for (const QStringList& row : Rows) {
    file.write(EncodeText8(CsvLine(row, u';', false)));
  }
  return file.commit();
}

std::vector<QStringList> ReadExportFormatRows(const QString& FileName)
{
  std::vector<QStringList> records;
  if (!ReadFormatRecords(FileName, records) || records.empty()) {
    return {};
  }
  records.erase(records.begin());
  std::erase_if(records, IsBlankRecord);
  return records;
}

namespace {

// Text written over Line from the 1-based Position, the line lengthened
// with blanks where it is too short.
void WriteAt(QString& Line, int Position, const QString& Text)
{
  const int start = std::max(Position, 1) - 1;
  if (Line.size() < start + Text.size()) {
    Line = PadRight(Line, start + int(Text.size()));
  }
  Line.replace(start, Text.size(), Text);
}

}  // namespace

QStringList TextExportHeaderLines(const TExportFieldList& Fields)
{
  int width = 0;
  for (const TExportFields& field : Fields) {
    width = std::max(width, int(field.HeaderName.size()) + field.Position);
  }
  QString header(width, u' ');
  for (const TExportFields& field : Fields) {
    WriteAt(header, field.Position, field.HeaderName);
  }
  return {header, QString(header.size(), u'-')};
}

int TextExportLineWidth(const TExportFieldList& Fields)
{
  if (Fields.empty()) {
    return 0;
  }
  const TExportFields& last = Fields.back();
  return std::max(GetFieldTagSize(last.FieldName), 0) + last.Position;
}

QString TextExportLine(const TSqlStatement& Row, const TExportFieldList& Fields, int Width, const QString& DatePattern)
{
  QString line(Width, u' ');
  for (const TExportFields& field : Fields) {
    QString value;
    if (field.FieldName == QLatin1String("DateQSO")) {
      const double date = RowDouble(Row, "DateQSO");
      value = date > 1 ? FormatDateByPattern(DatePattern, false, SerialToDate(date)) : QString();
    } else if (field.FieldName == QLatin1String("TimeQSO")) {
      value = QSOMoment(Row).toString(QStringLiteral("HH:mm"));
    } else {
      value = RowText(Row, field.FieldName.toLatin1().constData());
    }
    WriteAt(line, field.Position, value);
  }
  return line;
}

bool WriteTextExport(TLogDataModule& Module, TExportTextFile& File, const TExportFieldList& Fields,
                     const QString& DatePattern, const TExportQuery& Query, bool ShowMessages)
{
  for (const QString& line : TextExportHeaderLines(Fields)) {
    File.WriteLine(line);
  }
  const int width = TextExportLineWidth(Fields);
  const auto writeRow = [&](const TSqlStatement& Row) {
    File.WriteLine(TextExportLine(Row, Fields, width, DatePattern));
  };
  const auto finish = [&File] { return File.Commit(); };
  TSqlStatement rows = Query.Prepare(Module);
  return ExportRows(Module, File.FileName(), rows, Query.RowCount(Module), writeRow, ShowMessages, TExportPoc(),
                    finish);
}

TExcelExportWriter::TExcelExportWriter(const QString& FileName, TExportFieldList Fields,
                                       std::function<QString(const QString&)> CountryName)
    : FFileName(FileName), FFields(std::move(Fields)), FCountryName(std::move(CountryName))
{
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;  // rows go to disk as written: big logs stay small in memory
  // The workbook is written beside the target and replaces it only whole.
  FBook = workbook_new_opt(QFile::encodeName(PartFileName()).constData(), &options);
  if (FBook == nullptr) {
    return;
  }
  FSheet = workbook_add_worksheet(FBook, nullptr);
  FHeaderFormat = workbook_add_format(FBook);
  format_set_bold(FHeaderFormat);
  format_set_align(FHeaderFormat, LXW_ALIGN_CENTER);
  FTextFormat = workbook_add_format(FBook);
  format_set_align(FTextFormat, LXW_ALIGN_LEFT);
  FDateFormat = workbook_add_format(FBook);
  format_set_align(FDateFormat, LXW_ALIGN_LEFT);
  format_set_num_format(FDateFormat, "yyyy-mm-dd");
  FTimeFormat = workbook_add_format(FBook);
  format_set_align(FTimeFormat, LXW_ALIGN_LEFT);
  format_set_num_format(FTimeFormat, "hh:mm");
  WriteHeader();
}

TExcelExportWriter::~TExcelExportWriter()
{
  Close();
}

void TExcelExportWriter::WriteHeader()
{
  for (size_t column = 0; column < FFields.size(); ++column) {
    worksheet_write_string(FSheet, 0, lxw_col_t(column), FFields[column].HeaderName.toUtf8().constData(),
                           FHeaderFormat);
  }
}

void TExcelExportWriter::WriteRow(const TSqlStatement& Row)
{
  for (size_t column = 0; column < FFields.size(); ++column) {
    const QString& name = FFields[column].FieldName;
    const int index = GetFieldTagIndex(name);
    const lxw_col_t col = lxw_col_t(column);
    if (index < 0 || Row.IsNull(index)) {
      continue;
    }
    switch (FieldTags[size_t(index)].DataType) {
      case ftFloat:
        worksheet_write_number(FSheet, lxw_row_t(FRow), col, Row.ColumnDouble(index), FTextFormat);
        break;
      case ftDate:
        worksheet_write_number(FSheet, lxw_row_t(FRow), col, Row.ColumnDouble(index), FDateFormat);
        break;
      case ftTime:
        worksheet_write_number(FSheet, lxw_row_t(FRow), col, Row.ColumnDouble(index), FTimeFormat);
        break;
      default: {
        QString text = Row.ColumnText(index);
        if (FCountryName && name == QLatin1String("Country")) {
          text = FCountryName(text);
        }
        worksheet_write_string(FSheet, lxw_row_t(FRow), col, text.toUtf8().constData(), FTextFormat);
      }
    }
  }
  ++FRow;
}

bool TExcelExportWriter::Close()
{
  if (FBook == nullptr) {
    return false;
  }
  const lxw_error result = workbook_close(FBook);
  FBook = nullptr;
  if (result != LXW_NO_ERROR) {
    QFile::remove(PartFileName());
    return false;
  }
  // rename() replaces an older file in one step.
  return std::rename(QFile::encodeName(PartFileName()).constData(), QFile::encodeName(FFileName).constData()) == 0;
}

QString TExcelExportWriter::PartFileName() const
{
  return FFileName + QStringLiteral(".part");
}

bool WriteExcelExport(TLogDataModule& Module, const QString& FileName, const TExportFieldList& Fields,
                      const TExportQuery& Query, bool ShowMessages, std::function<QString(const QString&)> CountryName)
{
  TExcelExportWriter writer(FileName, Fields, std::move(CountryName));
  if (!writer.IsOpen()) {
    ReportCannotCreateFile(FileName);
    return false;
  }
  const auto writeRow = [&writer](const TSqlStatement& Row) { writer.WriteRow(Row); };
  const auto finish = [&writer] { return writer.Close(); };
  TSqlStatement rows = Query.Prepare(Module);
  return ExportRows(Module, FileName, rows, Query.RowCount(Module), writeRow, ShowMessages, TExportPoc(), finish);
}
