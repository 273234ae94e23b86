#pragma once
// What the spot and spot-server tests share: a log database in a test data
// folder holding the shipped band plan and mode table (as the spot server
// reads it), those tables loaded into the band tables of this process, and
// the country tables of the test program folder. Main thread of a test.

#include "logstore/JetDatabase.h"
#include "logstore/LogBandModeDatabase.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

// Log/<Name> of DataFolder (ending with "/") with the shipped Bands and
// Modes tables, loaded into the band tables too.
inline void CreateBandPlanLog(const QString& DataFolder, const QString& Name)
{
  QDir().mkpath(DataFolder + QStringLiteral("Log"));
  SetBandModeFolders(TestProgramFolder() + u'/', DataFolder);
  QString error;
  CreateJetDatabase(DataFolder + QStringLiteral("Log/") + Name, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const std::unique_ptr<TSqlConnection> connection = CreateADOConnection(DataFolder + QStringLiteral("Log/") + Name);
  ASSERT_TRUE(connection);
  TLogBandModeDatabase database(*connection, nullptr);
  ImportBandPlan(database);
  ImportModes(database);
  LoadBandModeTables(database);
}

// The public country file of the test program folder, alone in the tables:
// loaded afresh, as an earlier test of the process may have freed the tables
// or loaded other files into them.
inline void LoadTestCountryTables()
{
  FreeCountryTables();
  ASSERT_TRUE(LoadCountryTables(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0));
}
