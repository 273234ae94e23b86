#pragma once
// The Cabrillo 3.0 export: the header tags from the set-up dialog's values,
// one fixed-column "QSO:" line per chosen QSO and the closing tag, as the
// contest robots read them. The contest names come from
// DATA/ContestCabrillo.dat. Main thread only.

#include "logstore/ADIFExport.h"
#include "logstore/ExportTextFile.h"

#include <QString>
#include <QStringList>

// The values of the set-up dialog, as typed or picked.
struct TCabrilloHeader {
  QString Location;
  QString Contest;
  QString Callsign;
  QString Name;
  QString Assisted;
  QString Band;
  QString Mode;
  QString Operator;
  QString Power;
  QString Station;
  QString Time;
  QString Transmitter;
  QString Overlay;
  QString Operators;
  QString Club;
  QStringList Address;
  QStringList Soapbox;
};

// The drop-down lists of the set-up dialog.
QStringList CabrilloLocations();
QStringList CabrilloBandCategories();

// The contest names of DATA/ContestCabrillo.dat in the program folder: one
// per line, trimmed, the first line dropped. A missing or empty file gives
// an empty list and sets Error.
QStringList LoadCabrilloContests(const QString& FileName, QString* Error = nullptr);

// "PH" for SSB and AM, "CW", "FM", "RY" for RTTY, "DG" for every other mode.
QString CabrilloMode(const QString& Mode);
// RST padded to 3, a blank, the exchange padded to 6.
QString CabrilloRSTExch(const QString& RST, const QString& Exchange);
// The frequency field: kHz below 50 MHz, the band designator from there up
// ("144", "1.2G"); kHz for a frequency outside every band.
QString CabrilloFrequency(double MHz);
// The text behind "QSO:" for the row; OwnCall is the dialog's call sign.
QString GetCabrilloQSOLine(const TSqlStatement& Row, const QString& OwnCall);
// The header lines from "START-OF-LOG: 3.0" to the soapbox, every value
// trimmed.
QStringList CabrilloHeaderLines(const TCabrilloHeader& Header);

// Writes the header, the QSOs of Query (none when the choice was cancelled)
// and "END-OF-LOG:" into File and puts it in place. False when the walk was
// broken off or the file could not be written.
bool WriteCabrilloLog(TLogDataModule& Module, TExportTextFile& File, const TCabrilloHeader& Header,
                      const TExportQuery* Query, bool ShowMessages);
