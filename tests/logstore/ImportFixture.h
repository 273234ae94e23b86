#pragma once
// A log store with what an import needs around it: the shipped reference
// databases with their state/county rules, the default log open and the
// country file of the Debian package hamradio-files loaded.

#include "Utils/NeighbourServices.h"
#include "logstore/ADIFReader.h"
#include "logstore/DataBaseModule.h"
#include "logstore/StateCounty.h"
#include "refdata/CountryLoader.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/logstore/ShippedDatabases.h"

#include <memory>

class TImportTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(CopyShippedDatabases(FDir.path() + "/DATA/"));
    FReference = std::make_unique<TDataBaseModule>(FDir.path());
    SetDataBaseModule(FReference.get());
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0))
        << "install the Debian package hamradio-files";
  }
  void TearDown() override
  {
    FreeCountryTables();
    ClearNeighbourServices();
    SetDataBaseModule(nullptr);
    FModule.reset();
    FReference.reset();
    TLogStoreTest::TearDown();
  }

  std::unique_ptr<TDataBaseModule> FReference;
};
