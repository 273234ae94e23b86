#pragma once
// The open contest: its configuration record `ContestCfg` (name, exchange,
// multiplier kinds with their worked tables, modes and bands), the flag
// `ContestOpened` and `ContestModeList`, the look-ups from band and mode
// names, and the worked-multiplier tables (.qzd files of the configuration's
// folder). The contest lock (re-entrant, one for the program's one contest
// window) serialises plug-in calls, table changes and the reads of workers;
// every function here that touches the tables takes it.

#include "tables/QZTable.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct TMults {
  QString MultName;
  QStringList MultsList;       // allowed values, trimmed; empty: any value
  std::uint16_t MultType = 0;  // bit 1: per band, bit 2: per mode
};

struct TBandContest {
  QString BandName;
  std::uint16_t BandMask = 0;
  std::uint16_t BandNumber = 0;
};

struct TModeContest {
  QString ModeName;
  std::uint16_t ModeNumber = 0;
};

// A contest has at most this many bands: each owns one bit of a 16-bit mask.
inline constexpr int MaxContestBands = 16;

struct TContestCfg {
  QString ContestName;
  QString UserExchange;
  std::vector<TMults> Mults;
  std::vector<std::unique_ptr<TQZTable>> WkdMults;
  std::vector<TModeContest> Mode;
  std::vector<TBandContest> Band;

  // The name unchanged when it is one of the contest's, else empty (exact).
  QString CheckMode(const QString& ModeName) const;
  QString CheckBand(const QString& BandName) const;
  // Empties and reloads (saves) every kind's table from (to) DirName.
  void RestoreMults(const QString& DirName);
  void SaveMults(const QString& DirName) const;
  // Forgets everything.
  void Clear();
};

TContestCfg& ContestCfg();
std::recursive_mutex& ContestLock();
extern std::atomic<bool> ContestOpened;
// The open contest's modes in the plug-in's order; empty while closed.
QStringList ContestModeList();
void SetContestModeList(const QStringList& Modes);

// -1 when the band (mode) is not one of the contest's.
int BandMaskOf(const QString& Band);
int BandNumberOf(const QString& Band);
int ModeNumberOf(const QString& Mode);

// An empty worked table with the columns of kind Kind.
void CreateWkdMultTable(TQZTable& Table, const TMults& Kind, const std::vector<TModeContest>& Modes);

// Whether Value is new for kind Kind on Band and Mode (read only).
bool IsNewMult(const QString& Value, int Kind, const QString& Band, const QString& Mode);
// The values of kind Kind worked on Band and Mode as the kind counts them
// (all worked values for a kind counted once), in the table's order; empty
// for a band or mode that is not the contest's.
QStringList WorkedMultValues(int Kind, const QString& Band, const QString& Mode);
// Records Value; true when it was new.
bool AddWkdMult(const QString& Value, int Kind, const QString& Band, const QString& Mode);

// Configuration, plug-in and multiplier names become folder and file names:
// letters, digits, "_", "-" and blanks between them; never a separator or dot,
// so a name stays inside its folder.
bool IsValidContestFileName(const QString& Name);
