#pragma once
// Paints QSOs by a label form onto a printer or a PDF file: a grid of QSL
// labels per page, or the pages of a log. Main thread (it paints with
// QPainter on a QPrinter); no box: errors come back as text.

#include "qslprint/LabelForm.h"
#include "qslprint/QSORecords.h"

class QPrinter;

// Sets the printer's page to the form's paper with no margins of its own
// (the form places everything itself).
void SetUpPrinterForForm(QPrinter& Printer, const TLabelForm& Form);

// Paints QSOs by Form on Printer, which SetUpPrinterForForm has set up.
// False with Error set when there is nothing to print or the printer
// refused to start.
bool PrintQSOs(QPrinter& Printer, const TLabelForm& Form, const QList<TQSOFields>& QSOs, QString& Error);
