#pragma once
// The open log database file: opening it (with recovery of a damaged file
// from its automatic "_bkp" copy), the ownership lock that tells which copy of
// the program keeps that copy, and the activity timer that writes it. The
// log data module owns one and hands it its connection; the steps that belong
// to the log tables, the band plan and the spots come in through hooks. Main
// thread only.

#include "platform/NamedMutex.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TFileRenamer;
class TSqlConnection;

// What opening a database asks of the layers around it; an empty hook is
// skipped.
struct TLogBaseHooks {
  // Close the spot sources and clear the spot stores (their statuses belong
  // to the old log).
  std::function<void()> ResetSpots;
  // Bring the log tables of the file up to the field model; false when the
  // file cannot be read. Runs after the file has opened as a database.
  std::function<bool(const QString& FileName)> UpgradeLogTables;
  // Store the statistics of the active log of the database being left and
  // clear the active log.
  std::function<void()> LeaveDatabase;
  // Create missing band and mode tables and reload the band plan.
  std::function<void(TSqlConnection& Connection)> PrepareTables;
  // Add the newer columns of an old band table; after every open.
  std::function<void(TSqlConnection& Connection)> UpgradeBandsTable;
  // This copy has just become the owner (the log grid shows it).
  std::function<void()> BecameOwner;
};

class TLogBase {
public:
  static constexpr int ActivityIntervalMs = 60000;

  // Connection is the log data module's connection; LogFolder the data
  // folder's Log folder, where names without a folder are taken.
  TLogBase(TSqlConnection& Connection, const QString& LogFolder);
  ~TLogBase();
  TLogBase(const TLogBase&) = delete;
  TLogBase& operator=(const TLogBase&) = delete;

  // Opens a database file; Active() tells whether it succeeded, OpenError()
  // why not. A file that cannot be written (write-protected, or in a folder
  // where no journal can be made) opens for reading only (ReadOnly()); a
  // damaged one goes to the recovery from its "_bkp" copy.
  void Open(const QString& FileName);
  // Takes the lock without waiting when it is free (also when its holder
  // died); true when this copy is the owner.
  bool CheckForOwner();
  // Stops the activity timer and gives the lock up.
  void CloseDataBase();
  // The file name without folder and extension.
  QString GetBaseName() const;

  // After each saved QSO: remembers the time and starts the activity timer.
  void NoteSavedQSO();
  // One tick of the activity timer (the timer calls it).
  void ActivityTimerTick();
  // Writes the "_bkp" copy: an online backup, checked, replacing the old copy
  // only when good. A failure is shown and keeps the previous copy. Renamer,
  // when given, puts the copy in place (tests).
  bool WriteBackupCopy(TFileRenamer* Renamer = nullptr);

  QString FileName() const { return FFileName; }
  bool Active() const { return FActive; }
  // What was wrong with the file the last Open could not open.
  QString OpenError() const { return FOpenError; }
  // The open file is read only; ReadOnlyReason says why.
  bool ReadOnly() const { return !FReadOnlyReason.isEmpty(); }
  QString ReadOnlyReason() const { return FReadOnlyReason; }
  bool Owner() const { return FOwner; }
  bool ActivityTimerActive() const { return FActivityTimer.isActive(); }

  TLogBaseHooks Hooks;

private:
  bool OpenNewFile(const QString& Name);
  bool ReadAndUpgrade(const QString& Name, QString& ReadOnlyReason);
  bool OfferRecovery(const QString& Name);
  void WarnIfOnNetwork(const QString& Name);
  void RunBandsUpgrade();

  TSqlConnection& FConnection;
  QString FLogFolder;
  QString FFileName;
  std::unique_ptr<TNamedMutex> FUseBaseMutex;
  bool FActive = false;
  bool FOwner = false;
  QString FOpenError;
  QString FReadOnlyReason;
  QTimer FActivityTimer;
  QElapsedTimer FLastActivity;
  QSet<QString> FWarnedNetworkFiles;
};
