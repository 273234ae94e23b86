#pragma once
// The text of a PDF file as poppler's pdftotext reads it, page by page, with
// the layout kept; empty when the file cannot be read. Blocks until
// pdftotext ends (main thread of a test).

#include <QString>

QString PdfText(const QString& FileName);
