#pragma once
// `TVolgaDatabase` groups engine tables under a folder, applies or cancels
// their pending changes together and rebuilds a table file with a new field
// list; `TVolgaSession` is the engine's one process-wide object with the
// databases, the table cipher and the known table passwords. Main thread only.
// Neither shows a window: the password dialog is the handler `OnPassword`
// that the program's window layer installs.

#include "tables/Sapphire.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;
class TVolgaCursor;
class TVolgaDataset;

class TVolgaDatabase {
public:
  TVolgaDatabase();
  // Closes every attached dataset, last first, and makes them forget it.
  ~TVolgaDatabase();
  TVolgaDatabase(const TVolgaDatabase&) = delete;
  TVolgaDatabase& operator=(const TVolgaDatabase&) = delete;

  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  // Always ends with "/" once set.
  const QString& DatabasePath() const { return FDatabasePath; }
  void SetDatabasePath(const QString& Value);
  QChar DateQuot() const { return FDateQuot; }
  void SetDateQuot(QChar Value) { FDateQuot = Value; }
  const QString& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString& Value) { FDateFormat = Value; }

  int DataSetCount() const { return int(FDSList.size()); }
  int UpdatedCount() const { return int(FUpdated.size()); }
  // None for an index out of range.
  TVolgaDataset* GetDataSet(int Index) const;
  TVolgaDataset* GetUpdatedDataSet(int Index) const;

  // Saves the given datasets (all with pending changes when none given); only
  // when every save succeeded are they committed.
  void ApplyUpdates(const std::vector<TVolgaDataset*>& ADataSets = {});
  void CancelUpdates(const std::vector<TVolgaDataset*>& ADataSets = {});
  // Rebuilds table file Fn with the fields "NewName=OldName,TypeName,Size".
  void Restructure(const QString& Fn, const QStringList& AList);

  // Called by the datasets.
  void DataSetAttached(TVolgaDataset* DataSet);
  void DataSetDetached(TVolgaDataset* DataSet);
  void DataSetOpened(TVolgaDataset* DataSet);
  void DataSetClosed(TVolgaDataset* DataSet);
  void AddUpdated(TVolgaDataset* DataSet);
  void RemoveUpdated(TVolgaDataset* DataSet);

private:
  void CheckOwn(TVolgaDataset* DataSet) const;

  QString FName;
  std::vector<TVolgaDataset*> FMembers;
  std::vector<TVolgaDataset*> FDSList;
  std::vector<TVolgaDataset*> FUpdated;
  QString FDatabasePath;
  QChar FDateQuot = QLatin1Char('"');
  QString FDateFormat = QStringLiteral("mm/dd/yyyy");
};

class TVolgaSession {
public:
  // Asked for a password (NewPassw holds the current text); false cancels.
  using TPasswordEvent = std::function<bool(QString& NewPassw)>;
  using TInvalidPasswordEvent = std::function<void(const QString& WrongPassw, bool& TryAgain)>;

  TVolgaSession();
  ~TVolgaSession();
  TVolgaSession(const TVolgaSession&) = delete;
  TVolgaSession& operator=(const TVolgaSession&) = delete;

  int DatabaseCount() const { return int(FDatabases.size()); }
  TVolgaDatabase* GetDatabase(int Index) const;
  void RegisterDatabase(TVolgaDatabase* Database);
  void UnregisterDatabase(TVolgaDatabase* Database);

  void AddPassword(const QString& Passw);
  void DeletePassword(const QString& Passw);
  void ClearPasswords() { FPasswords.clear(); }
  const QStringList& Passwords() const { return FPasswords; }
  TSapphire& Sapphire() { return FSapphire; }

  // Finds the password of a protected stream: the cursor's own, the known
  // ones, then up to TryCount asked through OnPassword.
  bool ResolvePassword(TVolgaCursor& Cursor, const QByteArray& Block, QByteArray& Plain);
  // True when the header and layout of the stream read without a message.
  bool CheckStreamHeader(QIODevice& AStream);
  void GetTableNames(const QString& DatabasePath, const QString& Pattern, bool Extensions, QStringList& List);
  void GetTableNames(const TVolgaDatabase& Database, const QString& Pattern, bool Extensions, QStringList& List);

  TPasswordEvent OnPassword;
  TInvalidPasswordEvent OnInvalidPassword;
  int TryCount = 3;

private:
  bool AskPassword(TVolgaCursor& Cursor, const QByteArray& Block, QByteArray& Plain);

  std::vector<TVolgaDatabase*> FDatabases;
  QStringList FPasswords;
  TSapphire FSapphire;
};

// The process-wide session, made at its first use and freed at exit.
TVolgaSession& VolgaSession();
