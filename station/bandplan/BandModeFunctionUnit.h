#pragma once
// `BandModeFunctionUnit`: the band plan, mode table, per-frequency profiles and
// mode mappings in memory, and the lookups every window and worker asks. Any
// thread may look up: each table has its own lock (band before mode, never the
// reverse) and strings come back as copies. Reloads run on the main thread and
// reach databases only through TBandModeDatabase. Frequency lookups are binary
// searches that allocate nothing: they run on every radio poll and spot.

#include "station/bandplan/BandModeDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One band-plan segment. MHz; Low belongs to the segment, High does not,
// except at the upper edge of its band.
struct TBand {
  double BandName = 0;
  QString ADIFBandName;
  double Low = 0;
  double High = 0;
  QString Mode;
  qint32 Color = 0;
  quint32 TrxMode = 1;
};

// One mode-table row.
struct TMode {
  QString ModeName;
  QString ModeDXCC;
  QString Report;
};

// A station profile that applies while the radio is inside Low..High.
struct TProfileForFreq {
  QString Profile;
  double Low = 0;
  double High = 0;
  double BandName = 0;
  QString Callsign, Operator, Name, QTH, Locator, State, County, IOTA, WFF, Trcvr, Antenna, Power, User1, User2, User3;
  bool UseGPS = false;
};

enum TModeType { mtLog, mtDXCC, mtLogModeFromDXCCMode };

// ---- Folders and loading ----------------------------------------------------

// The program folder holds DATA/ with the shipped text files; the data folder
// holds INI/LastFreq.ini and INI/profile.ini. Until called, the program folder
// is the executable's and the data folder the program folder. Saves and
// replaces the store of INI/LastFreq.ini. Main thread.
void SetBandModeFolders(const QString& ProgramFolder, const QString& DataFolder);
// Saves INI/LastFreq.ini when changed and empties every table (shutdown).
void FreeBandModeTables();

// Rebuild the database tables from the shipped files. A missing file shows
// "File " + program folder + "DATA/<file> not found!" (caption "Error") and
// leaves the table as it was; so does a band plan edge that is not an
// integer, which is thrown as EConvertError.
void ImportBandPlan(TBandModeDatabase& Database);
void ImportModes(TBandModeDatabase& Database);
void ImportSubModes(TBandModeDatabase& Database);
// Replaces every in-memory table from the databases and reads the profiles.
void LoadBandModeTables(TBandModeDatabase& Database);
// What opening a log database does: imports Bands and Modes when the log
// database lacks them, then LoadBandModeTables.
void PrepareBandModeTables(TBandModeDatabase& Database);

// ---- Band lookups (f in MHz) ------------------------------------------------
// A segment holds f when Low <= f < High or f equals its BandName, and the
// last segment of a band also holds its band's upper edge (ADIF's band
// limits are inclusive); the first segment in band-plan order wins.

double GetBandFromFreq(double Freq);
qint32 GetBandColorFromFreq(double Freq);
QString GetBandADIFFromFreq(double Freq);
// Else the band whose value is nearest, when that distance is below Freq.
QString GetNearestBandADIF(double Freq);
QString GetBandADIFFromBand(double Band);
// Name compared upper-cased.
double GetBandFromBandADIF(const QString& Name);
bool IsBandADIF(const QString& Name);
// A copy of the band plan's segments in table order.
std::vector<TBand> GetBandPlanSegments();
// Smallest Low and largest High of the band; both 0 when unknown.
void GetBandLimits(const QString& ADIFName, double& Low, double& High);
void GetBandLimitsHz(const QString& ADIFName, quint64& Low, quint64& High);
double GetSegmentLowFreq(const QString& ADIFName, const QString& Mode);
// Both edges inclusive; 1 when no segment of that mode holds f.
quint32 GetTrxModeForMode(const QString& Mode, double Freq);
// The mode for a frequency, narrowed to AllowedModes when given (may be null).
void GetModeDataFromFreq(QString& ModeName, quint32& RadioMode, const QStringList* AllowedModes, double Freq);
void FillBandADIFList(QStringList& Strings, bool Clear);
void FillBandList(QStringList& Strings, bool Clear);

// ---- Per-frequency profiles ----------------------------------------------------

int GetProfileIndexForFreq(double Freq);
// A copy of the entry; false for an index out of range.
bool GetProfileForFreq(int Index, TProfileForFreq& Profile);

// ---- Last frequency and mode per band (INI/LastFreq.ini) -------------------

void SaveLastFreqAndMode(const QString& ModeName, quint64 FreqHz);
void GetLastFreqAndMode(const QString& ADIFName, quint64& FreqHz, QString& ModeName, bool UseBandEdge);
void WriteHerzInPoint(const QString& Section, quint64 Value, const QString& Prefix);
// 100 when missing; clamped to 10..5000.
quint64 ReadHerzInPoint(const QString& Section, const QString& Prefix);
// Any other whole-number key of a band's section (the band maps' first
// frequency).
void WriteLastFreqValue(const QString& Section, const QString& Ident, quint64 Value);
quint64 ReadLastFreqValue(const QString& Section, const QString& Ident, quint64 Default);

// ---- Mode lookups -----------------------------------------------------------------
// Rows match by containment: the row's name contains the mode or is contained
// in it; the first row wins.

QString GetModeDXCC(const QString& Mode);
QString GetDefaultReport(const QString& Mode);
bool IsKnownMode(const QString& Mode, bool ByGroup, bool Exact);
QString GetModeForModeType(const QString& Mode, TModeType ModeType, bool Quoted);
QString GetModeListForModeDXCC(const QString& Group, const QString& Separator, bool Quoted);
void FillModeList(QStringList& Strings, bool Clear);
void FillModeDXCCList(QStringList& Strings, bool Clear);

// ---- Mode mappings ----------------------------------------------------------------

// The mapping tables' first matching row decides. Without one, a log mode
// that ADIF has only as a sub-mode (FT4, Q65, ...: a shipped sub-mode row
// whose sub-mode is in the mode table) and no log sub-mode is written as its
// ADIF mode and sub-mode (MFSK, FT4), and read back the same way.
void LogModeToADIFMode(const QString& Mode, const QString& SubMode, QByteArray& ADIFMode, QByteArray& ADIFSubMode);
// A mode that ADIF has only as a sub-mode of a log mode (USB, LSB) maps to
// that log mode with the sub-mode, as NormalizeModeAndSubMode says.
bool ADIFModeToLogMode(const QByteArray& ADIFMode, const QByteArray& ADIFSubMode, QString& Mode, QString& SubMode);
// Every intake of a QSO: a mode that no log mode is but ADIF lists as a
// sub-mode of one (USB and LSB of SSB, in any letter case) becomes that log
// mode, and the sub-mode, when empty, that sub-mode. True when it changed.
bool NormalizeModeAndSubMode(QString& Mode, QString& SubMode);
bool ExtProgModeToLogMode(const QString& ExtProgMode, QString& Mode, QString& SubMode);

// ---- Formatting ---------------------------------------------------------------------

// Hz as kHz with one decimal and "." (14025000 gives "14025.0").
QString FreqHzToKHzStr(quint64 FreqHz);
// Rounded to 4 decimals, general form, "." (1.8, 14, 7).
QString BandToStr(double Band);
