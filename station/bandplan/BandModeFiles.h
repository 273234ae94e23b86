#pragma once
// The shipped text files of the band and mode tables, DATA/BandPlan.txt,
// DATA/Modes.txt and DATA/SubModes.txt: ";"-separated records, one a line,
// read by byte-order mark (else the 8-bit code page). A line whose field
// count is not the file's is skipped, which passes over comment lines. Also
// the two value tables of the band plan: segment colour and radio mode.
// Stateless; any thread. Shows no message: the imports do.

#include "station/bandplan/BandModeDatabase.h"

#include <QString>
#include <QStringList>

#include <vector>

// Radio-mode bits (OmniRig's mode parameters, shared with the radio state).
inline constexpr quint32 TrxModeUnknown = 1;
inline constexpr quint32 TrxModeCW = 0x00800000;
inline constexpr quint32 TrxModeCW_R = 0x01000000;
inline constexpr quint32 TrxModeUSB = 0x02000000;
inline constexpr quint32 TrxModeLSB = 0x04000000;
inline constexpr quint32 TrxModeDIG_U = 0x08000000;
inline constexpr quint32 TrxModeDIG_L = 0x10000000;
inline constexpr quint32 TrxModeAM = 0x20000000;
inline constexpr quint32 TrxModeFM = 0x40000000;

// "CW", "CW_R", "USB", "LSB", "DIG_U", "DIG_L", "AM", "FM" (exact case) to
// their bit; anything else, the empty text too, gives TrxModeUnknown.
quint32 StrToTrxMode(const QString& Text);

// The drawing colour (0x00BBGGRR) of a band-plan segment by its mode.
qint32 BandModeColor(const QString& Mode);

// The fields of one line: every ";" separates, an empty field between two
// separators counts, and one separator at the very end adds no field.
QStringList SplitBandModeLine(const QString& Line);

// The rows of each file, in file order; false when the file is missing or
// unreadable. ReadBandPlanRows throws EConvertError (Utils/StringUtils.h)
// when a record's edge is not an integer, before anything is returned.
bool ReadBandPlanRows(const QString& FileName, std::vector<TBandRow>& Rows);
bool ReadModeRows(const QString& FileName, std::vector<TModeRow>& Rows);
bool ReadSubModeRows(const QString& FileName, std::vector<TSubModeRow>& Rows);
