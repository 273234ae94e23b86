#pragma once
// A small reader of .xlsx workbooks: the cells of the first worksheet, each as
// a number (dates and times are day serials, as the sheet stores them) or a
// text. Only what an import needs: no styles, no formulas (their stored
// values are read). Any thread; no shared state.

#include <QString>

#include <map>

struct TXlsxCell {
  bool IsNumber = false;
  double Number = 0;
  QString Text;
  // The text of a number: whole numbers without decimals.
  QString AsText() const;
};

class TXlsxSheet {
public:
  // The cell at Row and Column (both from 1); an empty one when missing.
  TXlsxCell Cell(int Row, int Column) const;
  // The number of the last row that holds a cell; 0 for an empty sheet.
  int LastRow() const { return FCells.empty() ? 0 : FCells.rbegin()->first; }
  void SetCell(int Row, int Column, const TXlsxCell& Value) { FCells[Row][Column] = Value; }

private:
  std::map<int, std::map<int, TXlsxCell>> FCells;
};

// Reads the first worksheet of FileName; false with Error set when the file
// is no readable workbook.
bool ReadFirstXlsxSheet(const QString& FileName, TXlsxSheet& Sheet, QString& Error);

// Column and row of a cell reference ("B12" gives 2 and 12); false when it is
// not one.
bool ParseCellReference(QStringView Reference, int& Row, int& Column);
