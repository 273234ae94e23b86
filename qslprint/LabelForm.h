#pragma once
// A form of the label program: how QSL labels or the pages of a printed log
// are laid out, read from a form file (.lxq: a settings text of sections
// and keys, see data/Labels). Sizes are millimetres. Read once per print;
// nothing here paints.

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

enum TLabelFormKind { lfkQSL, lfkLog };

// One column of a printed log.
struct TLogColumn {
  QString Field;
  QString Title;
  double Width = 20;
};

struct TLabelForm {
  TLabelFormKind Kind = lfkQSL;
  QSizeF Page{210, 297};
  double LeftMargin = 10;
  double TopMargin = 10;
  QString FontName;
  double FontSize = 8;

  // QSL labels: a grid of Columns x Rows labels of Label's size per page;
  // each label holds the Head lines (of the label's first QSO), the Title,
  // one Line per QSO of its call and the Foot lines.
  int Columns = 3;
  int Rows = 8;
  QSizeF Label{70, 37};
  int QSOsPerLabel = 4;
  QStringList Head;
  QString Title;
  QString Line;
  QStringList Foot;

  // A log: the Heading on every page, then a row per QSO under the titles
  // of the columns.
  QString Heading;
  QList<TLogColumn> LogColumns;
};

// Reads FileName into Form. False with Error set when the file is missing
// or holds nothing to print (no label line, no log column).
bool ReadLabelForm(const QString& FileName, TLabelForm& Form, QString& Error);
