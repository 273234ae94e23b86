#pragma once
// The text and Excel exports by a column list that the operator keeps in a
// format file (Forms/ConvertToText.frm, Forms/ConvertToExcel.frm): reading
// and writing those files, the fixed-column text lines, and the .xlsx
// workbook (libxlsxwriter) with a bold header row and typed cells. Main
// thread only.

#include "logstore/ADIFExport.h"
#include "logstore/ExportTextFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// One column of an export.
struct TExportFields {
  QString FieldName;  // a log field
  int Position = 0;   // 1-based character position in a text line; 0 for Excel
  QString HeaderName;
};
using TExportFieldList = std::vector<TExportFields>;

// The format file's header line and the section of the Excel format.
inline constexpr const char* ExportFormatHeader = "FieldName;Header;FieldPosition";
inline constexpr const char* ExcelExportSection = "ConvertToExcel";
inline constexpr const char* TextExportSection = "ConvertToTxt";
// Forms/ConvertToExcel.frm or Forms/ConvertToText.frm of DataFolder.
QString ExportFormatFileName(const QString& DataFolder, bool Excel);

// Reads a format file: the first line skipped, each further line field name,
// header name and position (quoted values honoured). False with Error set
// ("Error in record: " + the line, or the file that cannot be read).
bool ReadExportFormatFile(const QString& FileName, bool Excel, TExportFieldList& Fields, QString& Error);
// Writes Rows (field name, header, position each) with the header line.
bool WriteExportFormatFile(const QString& FileName, const std::vector<QStringList>& Rows);
// The table of a format file as the dialog shows it (without header line).
std::vector<QStringList> ReadExportFormatRows(const QString& FileName);

// The text export's two header lines: the header names at their positions,
// then as many "-".
QStringList TextExportHeaderLines(const TExportFieldList& Fields);
// The width of a data line: the last column's field size + its position.
int TextExportLineWidth(const TExportFieldList& Fields);
// One data line: every column's value written over the line from its
// position; DateQSO by DatePattern (upper-cased), TimeQSO as HH:MM.
QString TextExportLine(const TSqlStatement& Row, const TExportFieldList& Fields, int Width, const QString& DatePattern);

// Writes the text export into File: the header, every row of Query, and
// puts the file in place.
bool WriteTextExport(TLogDataModule& Module, TExportTextFile& File, const TExportFieldList& Fields,
                     const QString& DatePattern, const TExportQuery& Query, bool ShowMessages);

// The workbook of an Excel export: header row 1, then one row per QSO.
class TExcelExportWriter {
public:
  // CountryName, when given, turns the main prefix of the Country column
  // into the country's name (the grid's "Show country name").
  TExcelExportWriter(const QString& FileName, TExportFieldList Fields,
                     std::function<QString(const QString&)> CountryName = {});
  ~TExcelExportWriter();
  TExcelExportWriter(const TExcelExportWriter&) = delete;
  TExcelExportWriter& operator=(const TExcelExportWriter&) = delete;

  // False when the workbook could not be started.
  bool IsOpen() const { return FBook != nullptr; }
  void WriteRow(const TSqlStatement& Row);
  // Saves the workbook; false when it could not be written.
  bool Close();

private:
  void WriteHeader();
  QString PartFileName() const;
  QString FFileName;
  TExportFieldList FFields;
  std::function<QString(const QString&)> FCountryName;
  lxw_workbook* FBook = nullptr;
  lxw_worksheet* FSheet = nullptr;
  lxw_format* FHeaderFormat = nullptr;
  lxw_format* FTextFormat = nullptr;
  lxw_format* FDateFormat = nullptr;
  lxw_format* FTimeFormat = nullptr;
  int FRow = 1;
};

// Writes the Excel export of Query into FileName. False when the workbook
// could not be written or the walk was broken off.
bool WriteExcelExport(TLogDataModule& Module, const QString& FileName, const TExportFieldList& Fields,
                      const TExportQuery& Query, bool ShowMessages,
                      std::function<QString(const QString&)> CountryName = {});
