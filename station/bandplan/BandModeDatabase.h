#pragma once
// The rows of the band and mode database tables and the interface through
// which the band and mode tables reach them. The band tables never touch a
// database themselves: the log store implements TBandModeDatabase over the
// open log database (Bands, Modes) and the user database (SubModes and the
// mode mappings) and hands it to the imports and the reload. Main thread.

#include <QByteArray>
#include <QString>

#include <vector>

// One row of the table Bands. Frequencies in MHz.
struct TBandRow {
  double BandName = 0;
  QString BandADIF;
  double LowFreq = 0;
  double HighFreq = 0;
  QString Mode;
  qint32 Color = 0;
  bool Visible = true;
  QString Profile;
  QString TrxMode;
};

// One row of the table Modes.
struct TModeRow {
  QString Mode;
  QString ModeDXCC;
  QString Report;
  bool Visible = true;
};

// One row of the table SubModes of the user database.
struct TSubModeRow {
  QString SubMode;
  QString Mode;
};

// One row of each mode-mapping table of the user database.
struct TLogModeToADIFMode {
  QString LogMode;
  QString LogSubMode;
  QString ADIFMode;
  QString ADIFSubMode;
};

struct TADIFModeToLogMode {
  QByteArray ADIFMode;
  QByteArray ADIFSubMode;
  QString LogMode;
  QString LogSubMode;
};

struct TExtProgModeToLogmode {
  QString ExtProgMode;
  QString LogMode;
  QString LogSubMode;
};

// The SQL of the two tables that live in every log database, in SQLite form;
// the implementation of TBandModeDatabase runs them.
inline constexpr const char* BandsCreateSQL =
    "CREATE TABLE Bands (Id INTEGER PRIMARY KEY AUTOINCREMENT, BandName REAL, BandADIF TEXT, LowFreq REAL, "
    "HighFreq REAL, Mode TEXT, Color INTEGER, Visible INTEGER NOT NULL DEFAULT 0, Profile TEXT, TrxMode TEXT)";
inline constexpr const char* BandsIndexSQL[] = {"CREATE INDEX Bands_BandName ON Bands(BandName)",
                                                "CREATE INDEX Bands_BandADIF ON Bands(BandADIF)"};
inline constexpr const char* ModesCreateSQL =
    "CREATE TABLE Modes (Id INTEGER PRIMARY KEY AUTOINCREMENT, Mode TEXT, ModeDXCC TEXT, Report TEXT, "
    "Visible INTEGER NOT NULL DEFAULT 0)";
inline constexpr const char* ModesIndexSQL[] = {"CREATE INDEX Modes_Mode ON Modes(Mode)",
                                                "CREATE INDEX Modes_ModeDXCC ON Modes(ModeDXCC)"};
// The reads of the reload; their row order is part of the band plan's rules.
inline constexpr const char* BandsSelectSQL =
    "SELECT BandName,BandADIF,LowFreq,HighFreq,Mode,Color,Visible,Profile,TrxMode FROM Bands "
    "WHERE Visible = 1 ORDER BY BandName, LowFreq";
inline constexpr const char* ModesSelectSQL = "SELECT Mode,ModeDXCC,Report,Visible FROM Modes WHERE Visible = 1";
inline constexpr const char* LogModesToADIFModesSelectSQL = "SELECT * FROM LogModesToADIFModes ORDER BY LogMode";
inline constexpr const char* ADIFModesToLogModesSelectSQL = "SELECT * FROM ADIFModesToLogModes ORDER BY ADIFMode";
inline constexpr const char* ExtProgModesToLogModesSelectSQL =
    "SELECT * FROM ExtProgModesToLogModes ORDER BY ExtProgMode";

// The database side of the band and mode tables. Errors are thrown as
// exceptions and reach the caller of the import or reload.
class TBandModeDatabase {
public:
  virtual ~TBandModeDatabase() = default;

  // True when the log database holds a table of that name ("Bands", "Modes").
  virtual bool HasLogTable(const QString& Table) = 0;
  // Drops Bands when present, creates it (BandsCreateSQL, BandsIndexSQL) and
  // inserts the rows, all in one transaction.
  virtual void RebuildBands(const std::vector<TBandRow>& Rows) = 0;
  // The same for Modes (ModesCreateSQL, ModesIndexSQL).
  virtual void RebuildModes(const std::vector<TModeRow>& Rows) = 0;
  // Empties SubModes of the user database and inserts the rows, one
  // transaction.
  virtual void ReplaceSubModes(const std::vector<TSubModeRow>& Rows) = 0;

  // The rows of BandsSelectSQL and ModesSelectSQL, in the order returned.
  virtual std::vector<TBandRow> ReadVisibleBands() = 0;
  virtual std::vector<TModeRow> ReadVisibleModes() = 0;
  // The mapping tables of the user database, in the order of their queries.
  virtual std::vector<TLogModeToADIFMode> ReadLogModesToADIFModes() = 0;
  virtual std::vector<TADIFModeToLogMode> ReadADIFModesToLogModes() = 0;
  virtual std::vector<TExtProgModeToLogmode> ReadExtProgModesToLogModes() = 0;
};
