#include "qslprint/LabelPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

// Device units of the painter per millimetre.
double UnitsPerMM(const QPrinter& Printer)
{
  return Printer.resolution() / 25.4;
}

struct TPagePainter {
  QPainter& Painter;
  double MM;
  double LineHeight;

  // Draws Text clipped to Width at the line Line (from 0) below Top.
  void Text(double Left, double Top, double Width, int Line, const QString& Text) const
  {
    const QRectF line(Left * MM, Top * MM + Line * LineHeight, Width * MM, LineHeight);
    Painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
  }
};

// The lines of one label: the head lines of its first QSO (those naming
// only empty fields are left out), the title, a line per QSO, the foot.
QStringList LabelLines(const TLabelForm& Form, const QList<TQSOFields>& QSOs)
{
  QStringList lines;
  const auto addFilled = [&lines, &QSOs](const QStringList& Texts) {
    for (const QString& text : Texts) {
      bool filled = false;
      const QString line = FillQSOFields(text, QSOs.first(), &filled);
      if (filled) {
        lines.append(line);
      }
    }
  };
  addFilled(Form.Head);
  if (!Form.Title.isEmpty()) {
    lines.append(Form.Title);
  }
  for (const TQSOFields& qso : QSOs) {
    lines.append(FillQSOFields(Form.Line, qso));
  }
  addFilled(Form.Foot);
  return lines;
}

bool PrintLabels(QPrinter& Printer, TPagePainter& Page, const TLabelForm& Form, const QList<TQSOFields>& QSOs)
{
  const QList<QList<TQSOFields>> labels = GroupQSOsByCall(QSOs, Form.QSOsPerLabel);
  const int perPage = Form.Columns * Form.Rows;
  const double inset = 2;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    if (i > 0 && i % perPage == 0 && !Printer.newPage()) {
      return false;
    }
    const int place = int(i % perPage);
    const double left = Form.LeftMargin + (place % Form.Columns) * Form.Label.width() + inset;
    const double top = Form.TopMargin + (place / Form.Columns) * Form.Label.height() + inset;
    const QStringList lines = LabelLines(Form, labels[i]);
    for (int line = 0; line < lines.size(); ++line) {
      Page.Text(left, top, Form.Label.width() - 2 * inset, line, lines[line]);
    }
  }
  return true;
}

bool PrintLog(QPrinter& Printer, TPagePainter& Page, const TLabelForm& Form, const QList<TQSOFields>& QSOs)
{
  const double usable = Form.Page.height() - 2 * Form.TopMargin;
  const int rowsPerPage = qMax(1, int(usable * Page.MM / Page.LineHeight) - 2);
  for (qsizetype first = 0; first < QSOs.size(); first += rowsPerPage) {
    if (first > 0 && !Printer.newPage()) {
      return false;
    }
    Page.Text(Form.LeftMargin, Form.TopMargin, Form.Page.width() - 2 * Form.LeftMargin, 0,
              FillQSOFields(Form.Heading, QSOs[first]));
    double left = Form.LeftMargin;
    for (const TLogColumn& column : Form.LogColumns) {
      Page.Text(left, Form.TopMargin, column.Width, 1, column.Title);
      for (qsizetype row = first; row < qMin(first + rowsPerPage, QSOs.size()); ++row) {
        const QString text = FillQSOFields(QLatin1Char('<') + column.Field + QLatin1Char('>'), QSOs[row]);
        Page.Text(left, Form.TopMargin, column.Width, int(row - first) + 2, text);
      }
      left += column.Width;
    }
  }
  return true;
}

}  // namespace

void SetUpPrinterForForm(QPrinter& Printer, const TLabelForm& Form)
{
  Printer.setPageLayout(QPageLayout(QPageSize(Form.Page, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                                    QPageLayout::Millimeter));
  Printer.setFullPage(true);
}

bool PrintQSOs(QPrinter& Printer, const TLabelForm& Form, const QList<TQSOFields>& QSOs, QString& Error)
{
  if (QSOs.isEmpty()) {
    Error = QStringLiteral("No QSO to print.");
    return false;
  }
  QPainter painter;
  if (!painter.begin(&Printer)) {
    Error = QStringLiteral("The printer could not be started: ") +
            (Printer.outputFileName().isEmpty() ? Printer.printerName() : Printer.outputFileName());
    return false;
  }
  QFont font(Form.FontName);
  font.setPointSizeF(Form.FontSize);
  painter.setFont(font);
  TPagePainter page{painter, UnitsPerMM(Printer), QFontMetricsF(font, &Printer).height() * 1.15};
  const bool printed =
      Form.Kind == lfkLog ? PrintLog(Printer, page, Form, QSOs) : PrintLabels(Printer, page, Form, QSOs);
  painter.end();
  if (!printed) {
    Error = QStringLiteral("The printer stopped before the last page.");
  }
  return printed;
}
