#pragma once
// The EDI (REG1TEST) export of VHF and higher contests: the 36 header keys
// that the set-up dialog keeps in INI/EDI.ini, the remarks, the record count
// and one ";"-separated record per chosen QSO, CR LF throughout. Main thread
// only.

#include "logstore/ADIFExport.h"
#include "logstore/ExportTextFile.h"

#include <QString>
#include <QStringList>

class TQZIniFile;

// The header keys in file order ("TName" ... "CODXC").
QStringList EDIHeaderKeys();
// "SSB" 1, "CW" 2, "AM" 5, "FM" 6, "RTTY" 7, "SSTV" 8, "ATV" 9; else empty.
QString EDIModeCode(const QString& Mode);
// The record of one QSO (without line end): date, time, call, mode code,
// sent RST and number, received RST and number, the received locator (4 or
// 6 characters, else empty) and six empty fields.
QString EDIRecordLine(const TSqlStatement& Row);
// "[REG1TEST;1]", the keys with Values (by position), "[Remarks]" and the
// remark lines.
QStringList EDIHeaderLines(const QStringList& Values, const QStringList& Remarks);

// Section `Header` of INI/EDI.ini, one value per key (missing keys empty).
QStringList LoadEDIHeaderValues(const TQZIniFile& Settings);
void SaveEDIHeaderValues(TQZIniFile& Settings, const QStringList& Values);

// Writes the header and, when a choice was made, "[QSORecords;N]" and the
// records of Query into File and puts it in place. False when the walk was
// broken off or the file could not be written.
bool WriteEDILog(TLogDataModule& Module, TExportTextFile& File, const QStringList& Values, const QStringList& Remarks,
                 const TExportQuery* Query, bool ShowMessages);
