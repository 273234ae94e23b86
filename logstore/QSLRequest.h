#pragma once
// The QSL request: a short text that asks the other station to confirm the
// chosen QSOs, one line each, and the QSL-requested mark on those QSOs. The
// file is written first; only a file in place marks its QSOs, all in one
// transaction. Main thread only.

#include "logstore/ADIFExport.h"

#include <QString>
#include <QStringList>

// "Please CFM my QSOs:", a dashed line, "My call: " + OwnCall, a dashed line.
QStringList QSLRequestHeaderLines(const QString& OwnCall);
// Call padded to 10, the date as dd-MMM-yyyy, time, band, mode and sent RST.
QString QSLRequestLine(const TSqlStatement& Row);

// Walks Query, writes the lines to FileName (CR LF, 8-bit) and marks the
// listed QSOs as QSL requested. After a break the lines so far are written
// and marked. False when broken off or when the file could not be written
// (then no QSO is marked).
bool WriteQSLRequest(TLogDataModule& Module, const QString& FileName, const QString& OwnCall, const TExportQuery& Query,
                     bool ShowMessages);
