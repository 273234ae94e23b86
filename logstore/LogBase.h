#pragma once
// The open log database file: opening it (with recovery of a damaged file
// from its automatic "_bkp" copy), the ownership lock that tells which copy of
// the program keeps that copy, and the activity timer that writes it. The
// log data module owns one and hands it its connection; the steps that belong
// to the log tables, the band plan and the spots are its owner's
// (TLogBaseSteps). Main thread only.

#include "platform/NamedMutex.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class TFileRenamer;
class TSqlConnection;

// The steps of opening a database that belong to the owner of the log base
// (the log data module): the spots, the log tables and the band plan.
class TLogBaseSteps {
public:
  virtual ~TLogBaseSteps() = default;
  // Close the spot sources and clear the spot stores (their statuses belong
  // to the old log).
  virtual void ResetSpots() = 0;
  // Bring the log tables of the file up to the field model; false when the
  // file cannot be read. Runs after the file has opened as a database.
  virtual bool UpgradeLogTables(const QString& FileName) = 0;
  // Store the statistics of the active log of the database being left and
  // clear the active log.
  virtual void LeaveDatabase() = 0;
  // Create missing band and mode tables and reload the band plan.
  virtual void PrepareTables(TSqlConnection& Connection) = 0;
  // Add the newer columns of an old band table; after every open.
  virtual void UpgradeBandsTable(TSqlConnection& Connection) = 0;
  // This copy has just become the owner (the log grid shows it).
  virtual void BecameOwner() = 0;
};

class TLogBase {
public:
  static constexpr int ActivityIntervalMs = 60000;

  // Connection is the log data module's connection; LogFolder the data
  // folder's Log folder, where names without a folder are taken. Steps (may
  // be null: no steps, the tables count as up to date) must outlive the
  // base.
  TLogBase(TSqlConnection& Connection, const QString& LogFolder, TLogBaseSteps* Steps = nullptr);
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

private:
  bool OpenNewFile(const QString& Name);
  bool ReadAndUpgrade(const QString& Name, QString& ReadOnlyReason);
  bool OfferRecovery(const QString& Name);
  void WarnIfOnNetwork(const QString& Name);
  void RunBandsUpgrade();

  TSqlConnection& FConnection;
  QString FLogFolder;
  TLogBaseSteps* FSteps;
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
