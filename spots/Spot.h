#pragma once
// `TSpot`, the one record every spot travels in: the record of the main
// program's spot stores and, as exactly 277 little-endian bytes written field
// by field, the record of the spot files through which the spot server hands
// spots to the main program. A plain value without a lock: a record belongs
// to whoever holds it (a store under its lock, a thread in a local). Texts are
// 8-bit (UTF-8) and cut at a character boundary, so a field never ends inside
// a character and its last byte is always zero.

#include <QByteArray>
#include <QString>

// Which spots of a source reach the general spot table.
enum TGetSpotType : quint8 { gstAll, gstAlarmed, gstAlarmedColored };

// A set of source numbers 0-7, bit n for source n; empty means all sources.
using TSetSpotSource = quint8;

// Where a spot came from (`SpotSource`).
enum : quint8 { ssTelnet1 = 1, ssTelnet2 = 2, ssTelnet3 = 3, ssWWWCluster = 4, ssLocalSpot = 5 };

// The bytes of one record in a spot file.
constexpr int SpotRecordSize = 277;

struct TSpot {
  TSpot() { ClearData(); }

  char arDXCall[21];
  char arCountry[21];
  char arInfo[101];
  char arSpotterCall[21];
  char arBandADIF[31];
  char arMode[21];
  char arIOTA[12];
  double DateTimeSpot;   // UTC day serial: when the spot was made
  double DateTimeOfGet;  // UTC day serial: when it was received; ageing uses it
  quint64 Freq;          // Hz
  double BandName;       // MHz of arBandADIF, 0 when unknown
  bool LoTWUser;
  bool eQSLUser;
  bool HamlogUser;
  quint8 SpotSource;
  quint32 CountryStatus;
  double InsertedInBase;  // day serial; local time inside a store
  bool Skimmer;

  // Getters drop leading and trailing blanks and control characters;
  // setters store at most the field's capacity of bytes (its size - 1).
  QString GetDXCall() const;
  void SetDXCall(const QString& Value);
  QString GetCountry() const;
  void SetCountry(const QString& Value);
  QString GetInfo() const;
  void SetInfo(const QString& Value);
  QString GetSpotterCall() const;
  void SetSpotterCall(const QString& Value);
  QString GetBandADIF() const;
  void SetBandADIF(const QString& Value);
  QString GetMode() const;
  void SetMode(const QString& Value);
  QString GetIOTA() const;
  void SetIOTA(const QString& Value);

  // Empty texts, zero numbers, source 5 and the status "no country known".
  void ClearData();
  // Same DX call, comment and spotter (exact, case-sensitive), the same spot
  // time and the same frequency; nothing else counts.
  bool IsEqual(const TSpot& Spot) const;
};
using PSpot = TSpot*;

// The 277 bytes of a record: the fields in order, numbers little-endian,
// Booleans as 0 or 1, no padding.
void SpotToRecord(const TSpot& Spot, char* Record);
QByteArray SpotToRecordBytes(const TSpot& Spot);
// Reads a record written by SpotToRecord (any nonzero Boolean byte is true).
void SpotFromRecord(const char* Record, TSpot& Spot);

// "1", "2", "3".
QString TelnetNumberToStr(int Number);
// The part of a settings key or file name that names a telnet connection:
// empty for connection 1, else its number ("Telnet2_AutoLogin").
QString GetTelnetKeySuffix(int Number);
