#pragma once
// The CW and PTT port record of a radio (`TCWPTTData`) and the port types
// (`TCWPTTPortType`) with their names in the settings. The radio pair reads
// the type of each record from its back-end file and derives the types that
// are never stored (CW through TCI or Hamlib). Opening and keying the lines
// is station/CWPTTLines.h. Main thread.

#include <QString>
#include <QStringList>

#include <vector>

class TQZIniFile;

enum TCWPTTPortType : quint8 {
  cwpttNone,
  cwpttCOMPort,
  cwpttLPTPort,
  cwpttLPTVrel,
  cwpttWinKey2,
  cwpttRadioPort,
  cwpttOmniRig,
  cwpttOmniRig_v2,
  cwpttPTTviaCAT,
  cwpttTCI,     // never stored: a CW record "None" on a TCI radio
  cwpttHamlib,  // never stored: CW and PTT through rigctld
};

// The names of the nine stored types, in enumeration order.
extern const QStringList CWPTTPortTypeNames;

// The type of a stored name, letter case ignored; cwpttNone when unknown.
TCWPTTPortType StrToCWPTTPortType(const QString& Name);
// The stored name of a type; empty for the two derived types.
QString GetCWPTTPortTypeName(TCWPTTPortType Type);
// The names of Types in their order, without the last one when DropLast.
void FillCWPTTPortTypeList(QStringList& Strings, const std::vector<TCWPTTPortType>& Types, bool DropLast);
// "RTS" and "0" give 0, "DTR" and "1" give 1, anything else 2 (none).
int StrToControlLine(const QString& Text);

inline constexpr quint32 InvalidPortHandle = 0xFFFFFFFF;

struct TCWPTTData {
  bool Opened = false;
  bool IsPTT = false;
  int NumberRadio = 1;
  TCWPTTPortType PortType = cwpttNone;
  // A serial line's descriptor in this process (a CW line handed to the
  // keying server: the number the server knows it by), a parallel port's
  // number among the open ones, or InvalidPortHandle.
  quint32 PortHandle = InvalidPortHandle;
  QString PortName;
  quint16 LPTBase = 0;
  int ControlPin = -1;
  QString Section;
  QString Ident;  // "PTT" or "CW", also the key of the line
};

// Resets the line part of a record; Opened, IsPTT, NumberRadio, Section and
// Ident stay.
void InitCWPTTData(TCWPTTData& Data);

// What decides the derived types of a radio's records.
enum TCWPTTBackEnd { cbeOther, cbeOmniRig, cbeOmniRig2, cbeOwnEngine, cbeTCI, cbeHamlibCW };

// The type of a record as its radio uses it: the stored name of the record's
// section in the back-end file, turned into a derived type where the back end
// asks (Hamlib with CW through rigctld: both records cwpttHamlib; "RadioPort"
// follows the back end; a CW record "None" on TCI is cwpttTCI).
TCWPTTPortType ReadCWPTTPortType(const TQZIniFile& BackEndFile, const TCWPTTData& Data, TCWPTTBackEnd BackEnd);
