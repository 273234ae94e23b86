#pragma once
// The reference databases the build ships in the program folder's DATA/,
// and a writable copy of them for a test's own data folder.

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>

// DATA/ of the test's program folder, with a trailing "/".
inline QString ShippedData()
{
  return TestProgramFolder() + QStringLiteral("/DATA/");
}

// Copies DataBase.mdb and MasterDat.mdb into DataFolder (made if missing),
// writable by the owner; false when a copy fails.
inline bool CopyShippedDatabases(const QString& DataFolder)
{
  QDir().mkpath(DataFolder);
  for (const QString name : {"DataBase.mdb", "MasterDat.mdb"}) {
    if (!QFile::copy(ShippedData() + name, DataFolder + name)) {
      return false;
    }
    QFile::setPermissions(DataFolder + name, QFile::ReadOwner | QFile::WriteOwner);
  }
  return true;
}
