#pragma once
// The country and prefix lookup: which DXCC entity, zones, position and
// WPX-style prefix a call sign has at a date. It runs for every keystroke and
// every spot on any thread, so it reads the process-wide tables without a
// lock and never sorts or scans a whole table per lookup. The tables are
// filled once by the loader (CountryLoader.h) on the main thread before any
// looking-up thread starts, and never change while those threads run.

#include "Utils/HintText.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The country data of a call at a date. MainPref empty: no entity found.
struct TCountryData {
  QString MainPref;  // main (DXCC) prefix; "-" first for a deleted entity
  QString P150C;     // the entity's code in the P-150-C country list
  QString Prefix;    // WPX-style prefix of the looked-up call
  QString HomeCall;  // home call of the looked-up call
  QString Country;
  QString Continent;
  qint32 WAZ = 0;  // CQ zone
  qint32 ITU = 0;
  double Lon = 0;  // degrees, east positive
  double Lat = 0;  // degrees, north positive
  double UTC = 0;  // time offset in hours, as the country file gives it
  qint32 FlagNumer = 0;
  qint32 ADIFCode = 0;
  bool IsDistrictPref = false;
  QString State;
  qint32 BeginDate = 0;  // day numbers (days since 1899-12-30), 0 = open
  qint32 EndDate = 0;
};

// A call split into the part that names the station and the part that
// decides its country.
struct TCallData {
  bool Valid = false;
  bool ValidForDXCC = true;  // false for aeronautical and maritime mobile
  QString HomeCall;
  QString FlashCall;      // "DL" of 'DL/K1ABC'; empty when the home call decides
  QChar DigitAfterFlash;  // "3" of 'K1ABC/3'; null when none
};

// One row of the prefix table or of the exact-call table.
struct TPrefix_Record {
  QString Pref;             // a scanner mask (prefix table) or a whole call (exact calls)
  qint32 LengthPrefix = 0;  // characters the mask stands for
  quint32 CountryIndex = 0;
  quint16 WAZ = 0;  // zone overrides, 0 = none
  quint16 ITU = 0;
  bool ExactLength = false;  // counts only for keys of exactly LengthPrefix characters
  bool IsDistrictPref = false;
  qint32 BeginDate = 0;
  qint32 EndDate = 0;
};

using TCountryData_Records_Array = std::vector<TCountryData>;
using TPrefix_Records_Array = std::vector<TPrefix_Record>;

// The process-wide tables. The prefix and exact-call tables are sorted by
// Pref (ordinal UTF-16 order); the deleted-entity prefix tables are kept for
// the tools but consulted by no lookup. The WAE tables hold the public file's
// "*" entities (Sicily, European Turkey, ...): countries of the WAE list that
// are no DXCC entity. DXCC results take only their zones; the rules that
// count the WAE list ask for them by GetWAECountryDataForCall.
struct TCountryTables {
  TCountryData_Records_Array Countries;
  TPrefix_Records_Array Prefixes;
  TPrefix_Records_Array ExactCalls;
  TCountryData_Records_Array DeletedCountries;
  TPrefix_Records_Array DeletedPrefixes;
  TPrefix_Records_Array DeletedExactCalls;
  TCountryData_Records_Array WAECountries;
  TPrefix_Records_Array WAEPrefixes;
  TPrefix_Records_Array WAEExactCalls;
};

// Written only by the loader, on the main thread, before lookups start.
TCountryTables& CountryTables();
// Rebuilds the search form of the sorted prefix and exact-call tables; the
// loader calls it after every change of the tables.
void RebuildCountrySearchIndex();

// Today's UTC date as a day number of the country tables.
qint32 TodayDayNumber();

// Call parts that say how a station operates, not where ("/P", "/QRP"),
// in the order they are tried.
inline constexpr std::array<QStringView, 9> cRemovableSuffixes = {u"R",   u"P",  u"M",   u"A",  u"B",
                                                                  u"BCN", u"LH", u"ANT", u"QRP"};

// ---- Lookups (any thread) ----------------------------------------------------

// The entity, zones and position of Call (upper case) at Date. A portable
// prefix without a digit names its entity as written ('OH/DF7PN' is Finland,
// though its WPX prefix is OH0). Where a WAE entry knows the call better than
// the DXCC match (IG9 is Italy, in zones 33 and 37), its zones are taken.
void GetCountryDataForCall(const QString& Call, qint32 Date, TCountryData& Data);
// The same, but a call of a WAE country gets that country: main prefix
// ("*IT9"), name, continent, zones and position; its flag and ADIF code stay
// those of the DXCC entity. For the rules that count the WAE list (CQ WW).
void GetWAECountryDataForCall(const QString& Call, qint32 Date, TCountryData& Data);
// The entity of ADIF code Code for Call at Date, as a log record that names
// its DXCC code gets it: the call's own look-up when that finds the same
// entity (its zones follow the call areas, VE3 is ITU zone 4), else the
// entity's row with its default zones. Prefix and HomeCall are the call's.
void GetCountryDataForCallInEntity(const QString& Call, qint32 Date, quint16 Code, TCountryData& Data);
// The DX-station hint's country part of Data: prefix, name, P-150-C,
// continent and zones, and, when the own position is known, the short-path
// heading and the distance from it.
TDXInfoHintValues DXInfoHintValuesOf(const TCountryData& Data);
// Splits Call; with CheckShape the home call must also have a call's shape.
void ParseCall(const QString& Call, qint32 Date, bool CheckShape, TCallData& Data);
// WPX-style prefix and lookup key of one call part; Digit null when none.
void GetCallPrefix(const QString& Part, QChar Digit, QString& Prefix, QString& Key);
void FindExactCall(const QString& Call, qint32 Date, TCountryData& Data);
void FindPrefix(const QString& Key, qint32 Date, TCountryData& Data);

// Empties everything but BeginDate and EndDate.
void ClearCountryData(TCountryData& Data);

// ---- Table access --------------------------------------------------------------

// The first row with that main prefix; a "-" prefix is a deleted entity.
void GetCountryDataByMainPrefix(const QString& MainPref, TCountryData& Data);
bool IsKnownMainPrefix(const QString& MainPref);
void GetCountryDataByP150C(const QString& Code, TCountryData& Data);
void GetCountryDataByName(const QString& Country, TCountryData& Data);
// Code 0 gives the empty record; an unknown code gives ADIFCode -1.
void GetCountryDataByADIFCode(quint16 Code, TCountryData& Data);
void GetCountryDataByIndex(int Index, TCountryData& Data);
// Index of the last country row, -1 when the table is empty.
int LastCountryIndex();

// Each main prefix once, in table order; a Continent keeps only its
// entities; IncludeDeleted adds the deleted entities' main prefixes.
void FillMainPrefixList(QStringList& Strings, bool IncludeDeleted, const QString& Continent);
void FillP150CList(QStringList& Strings, const QString& Continent);
// Hands InsertRow one row per entity for the country memory table (columns
// CountryName, DXCC, P150C, WAZ, ITU, Continent): every entity of the public
// file, and a district entity only when its main prefix or its P150C code is
// not yet among the rows handed on.
void FillCountryMemTable(const std::function<void(const TCountryData&)>& InsertRow);
