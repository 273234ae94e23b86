#pragma once
// The QSOs the label program prints: the records of the ADIF file the main
// program hands it, each as its fields by upper-case ADIF name, and the
// texts of a label form filled from them. Reads the whole file at once; no
// log, no settings, no window.

#include <QHash>
#include <QList>
#include <QString>

using TQSOFields = QHash<QString, QString>;

// The records after the header ("<EOH>", when there is one). False with
// Error set when the file cannot be read; a file without records gives true
// and no QSOs.
bool ReadADIFQSOs(const QString& FileName, QList<TQSOFields>& QSOs, QString& Error);

// Text with every "<FIELD>" replaced by that field of QSO: dates as
// YYYY-MM-DD, times as HH:MM, the rest as written. Filled, when given, tells
// whether any field named in Text had a value (true for a text naming none).
QString FillQSOFields(const QString& Text, const TQSOFields& QSO, bool* Filled = nullptr);

// QSOs in groups of one call each, in the order the calls first come, each
// cut into runs of at most PerGroup QSOs (one label each).
QList<QList<TQSOFields>> GroupQSOsByCall(const QList<TQSOFields>& QSOs, int PerGroup);
