#pragma once
// The band and mode tables' database side over the open log database (Bands,
// Modes) and the user database (SubModes and the mode mappings). Created for
// one reload or import by the log data module on the main thread; holds no
// statement between calls. Without a user database, or without a mapping
// table in it, the mappings read as empty and SubModes is not written.

#include "station/bandplan/BandModeDatabase.h"

#include <QString>

#include <functional>

class TSqlConnection;

class TLogBandModeDatabase : public TBandModeDatabase {
public:
  // UserDatabase may be null.
  TLogBandModeDatabase(TSqlConnection& LogDatabase, TSqlConnection* UserDatabase);

  bool HasLogTable(const QString& Table) override;
  void RebuildBands(const std::vector<TBandRow>& Rows) override;
  void RebuildModes(const std::vector<TModeRow>& Rows) override;
  void ReplaceSubModes(const std::vector<TSubModeRow>& Rows) override;

  std::vector<TBandRow> ReadVisibleBands() override;
  std::vector<TModeRow> ReadVisibleModes() override;
  std::vector<TLogModeToADIFMode> ReadLogModesToADIFModes() override;
  std::vector<TADIFModeToLogMode> ReadADIFModesToLogModes() override;
  std::vector<TExtProgModeToLogmode> ReadExtProgModesToLogModes() override;

private:
  // The user database when it holds Table, else null.
  TSqlConnection* UserTable(const QString& Table);

  TSqlConnection& FLog;
  TSqlConnection* FUser;
};

// Runs Work (an import, a preparation or a reload of the band and mode
// tables) over the log database and the user database (a closed one counts
// as none); a failure is shown as FailureText with its cause. Main thread.
void WithBandModeDatabase(TSqlConnection& LogDatabase, TSqlConnection* UserDatabase,
                          const std::function<void(TBandModeDatabase& Database)>& Work,
                          const QString& FailureText = QStringLiteral("Error load band and mode tables"));
