#pragma once
// TDataBaseModule owns the reference databases of the data folder (DATA/
// DataBase.mdb, DATA/UserDataBase.mdb, DATA/MasterDat.mdb) and answers the
// small look-ups of a call: IOTA description, RDA, clubs, RIC data, stored
// locator, modes and sub-modes, and the LoTW/eQSL/Hamlog user lists. Created
// once by the main form on the main thread; the prepared look-ups run on the
// main thread only, the locked ones (IsUserOf, the RIC, locator and mode
// lists) on any thread. It never writes the reference database.

#include "platform/SqliteDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// The services a call uses, in the order of the three user list files.
struct TUserOf {
  bool LoTW = false;
  bool eQSL = false;
  bool Hamlog = false;
};

class TDataBaseModule {
public:
  // DataFolder holds DATA/. Runs DataModuleCreate; Tag is -1 when it failed.
  explicit TDataBaseModule(const QString& DataFolder);
  ~TDataBaseModule();
  TDataBaseModule(const TDataBaseModule&) = delete;
  TDataBaseModule& operator=(const TDataBaseModule&) = delete;

  // 0 when created, -1 when a database could not be opened.
  int Tag = 0;

  TSqlConnection DataBaseConnection;
  TSqlConnection MasterDatConnection;
  TSqlStatement IOTADataSet;
  TSqlStatement RDADataSet;
  TSqlStatement SubModesDataSet;
  TSqlConnection UserDataBaseConnection;
  // Statements of other windows on the module's connections; none of their own.
  TSqlStatement UserDataBaseDataSet;
  TSqlStatement CallMemberDataSet;
  // Main prefix (upper case) -> the state/county separator of the entity;
  // read at the first look-up.
  std::optional<QHash<QString, QString>> StateCountySeparators;
  // 8-bit call -> services; filled by InitUsersList.
  QHash<QByteArray, TUserOf> UserList;

  // The module's lock: guards UserList and the routines that open their own
  // connections. Callers of InitUsersList other than the constructor hold it.
  std::recursive_mutex& Lock() { return FLock; }

  QString DataFolder() const { return FDataFolder; }
  QString DataBaseFile() const;
  QString UserDataBaseFile() const;
  QString MasterDatFile() const;

  // Clears UserList and reloads it from DATA/LoTWUsers.txt, eQSLUsers.txt
  // and HamlogUsers.txt (a missing file adds nothing).
  void InitUsersList();
  // The services of Call; all false when it is in no list. Any thread.
  void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog);

  // Prepared look-ups (main thread): empty for an empty key or no row.
  QString GetIOTADescription(const QString& IOTA);
  QString GetRDA(const QString& Call);
  QString GetModeFromSubmode(const QString& SubMode);
  // The clubs of Call joined by ",", each once.
  QString GetClubs(const QString& Call);

  // Lists from table SubModes of the user database (any thread).
  void GetAllModesNameList(QStringList& SubModes, bool ClearList);
  void GetAllSubModesNameList(QStringList& SubModes, bool ClearList);
  void GetSubModesFromMode(const QString& Mode, QStringList& SubModes, bool ClearList);

  // The user database's connection of its own for one call, opened quietly;
  // null when the file does not open. Callers hold Lock().
  std::unique_ptr<TSqlConnection> OpenOwnConnection(const QString& FileName) const;

private:
  void DataModuleCreate();
  void DataModuleDestroy();
  bool OpenUserDataBase();
  void CopyMissingUserTables();
  void PrepareDataSets();
  void AddUsersFromFile(const QString& FileName, bool TUserOf::*Flag);
  QStringList SubModesColumn(const QString& Sql, const QString& Mode);

  QString FDataFolder;
  std::recursive_mutex FLock;
};

// The tables the user database must hold, copied with their rows from the
// reference database when missing, in this order.
QStringList UserDataBaseTables();

// The module of the program; set by the main form, null before and after.
void SetDataBaseModule(TDataBaseModule* Module);
TDataBaseModule* DataBaseModule();

// Looks Call up in table RIC of the reference database; fills those of IM,
// GOR and EMAIL that are empty. True when the call has a row. Any thread.
bool GetRICDataForCall(const QString& Call, QString& IM, QString& GOR, QString& EMAIL);
// Locator of Call in table Locators of the user database, or empty. Any thread.
QString GetLocatorFromUserDataBase(const QString& Call);
