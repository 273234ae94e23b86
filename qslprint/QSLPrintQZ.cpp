// QSLPrintQZ, the label program: prints QSL labels or the log from a print
// form and an ADIF file of QSOs, as the main program starts it:
//   QSLPrintQZ <form.lxq> <qsos.adi> [--pdf <file.pdf>]
// With a printer set up on the desktop the print dialog chooses it; with
// none, the print goes into a PDF file in the documents folder, which then
// opens. --pdf prints into that file without a window and reports errors on
// standard error. Started without files (the label setup's "Design"), it
// shows a chosen form filled with sample QSOs in the print preview.

#include "Utils/MessageBox.h"
#include "Utils/gui/QtMessageSink.h"
#include "qslprint/LabelPrinter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

int Fail(const QString& Error)
{
  MSG(Error, ErrorCaption, mbOK | mbIconError);
  return 1;
}

// A file of the documents folder for a print without a printer.
QString DocumentsPdfFile(const QString& FormFile)
{
  QDir folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  folder.mkpath(QStringLiteral("."));
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
  return folder.filePath(QFileInfo(FormFile).completeBaseName() + QLatin1Char(' ') + stamp + QStringLiteral(".pdf"));
}

void SetPdfOutput(QPrinter& Printer, const QString& File)
{
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(File);
}

// Prints QSOs of AdifFile by FormFile into PdfFile, or, when PdfFile is
// empty, on the printer the operator chooses.
int Print(const QString& FormFile, const QString& AdifFile, QString PdfFile)
{
  TLabelForm form;
  QList<TQSOFields> qsos;
  QString error;
  if (!ReadLabelForm(FormFile, form, error) || !ReadADIFQSOs(AdifFile, qsos, error)) {
    return Fail(error);
  }
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinterForForm(printer, form);
  const bool toPrinter = PdfFile.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty();
  if (toPrinter) {
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) {
      return 0;
    }
  } else {
    const bool opened = PdfFile.isEmpty();
    if (opened) {
      PdfFile = DocumentsPdfFile(FormFile);
    }
    SetPdfOutput(printer, PdfFile);
    if (!PrintQSOs(printer, form, qsos, error)) {
      return Fail(error);
    }
    std::fprintf(stdout, "Printed %lld QSOs into %s\n", qlonglong(qsos.size()), qPrintable(PdfFile));
    if (opened) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(PdfFile));
    }
    return 0;
  }
  return PrintQSOs(printer, form, qsos, error) ? 0 : Fail(error);
}

QList<TQSOFields> SampleQSOs()
{
  const auto qso = [](const char* Call, const char* Date, const char* Time, const char* Band, const char* Mode) {
    return TQSOFields{
        {QStringLiteral("CALL"), QLatin1String(Call)},       {QStringLiteral("QSO_DATE"), QLatin1String(Date)},
        {QStringLiteral("TIME_ON"), QLatin1String(Time)},    {QStringLiteral("BAND"), QLatin1String(Band)},
        {QStringLiteral("MODE"), QLatin1String(Mode)},       {QStringLiteral("RST_SENT"), QStringLiteral("599")},
        {QStringLiteral("RST_RCVD"), QStringLiteral("599")}, {QStringLiteral("NAME"), QStringLiteral("Sample")}};
  };
  return {qso("DL1ABC", "20260105", "1203", "20M", "CW"), qso("DL1ABC", "20260107", "0815", "40M", "SSB"),
          qso("JA1XYZ", "20260110", "2231", "15M", "FT8")};
}

// The form the operator chooses, filled with sample QSOs, in the preview.
int Design()
{
  const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Print form"), QString(),
                                                    QStringLiteral("Print form (*.lxq)"));
  if (file.isEmpty()) {
    return 0;
  }
  TLabelForm form;
  QString error;
  if (!ReadLabelForm(file, form, error)) {
    return Fail(error);
  }
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinterForForm(printer, form);
  QPrintPreviewDialog preview(&printer);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&form](QPrinter* Printer) {
    QString ignored;
    PrintQSOs(*Printer, form, SampleQSOs(), ignored);
  });
  preview.exec();
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Prints QSL labels or the log from a print form and an ADIF file."));
  parser.addHelpOption();
  const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Print into <file> instead of a printer."),
                               QStringLiteral("file"));
  parser.addOption(pdf);
  parser.addPositionalArgument(QStringLiteral("form"), QStringLiteral("The print form (.lxq)."));
  parser.addPositionalArgument(QStringLiteral("qsos"), QStringLiteral("The ADIF file of the QSOs to print."));
  parser.process(app);
  const QStringList files = parser.positionalArguments();
  // A print into a named file has nobody at a window: errors go to standard error.
  if (!parser.isSet(pdf)) {
    SetMessageSink(std::make_shared<TQtMessageSink>());
  }
  if (files.isEmpty()) {
    return Design();
  }
  if (files.size() != 2) {
    return Fail(QStringLiteral("QSLPrintQZ needs a print form and an ADIF file of QSOs."));
  }
  return Print(files[0], files[1], parser.value(pdf));
}
