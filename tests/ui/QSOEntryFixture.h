#pragma once
// The QSO entry window on a real SQLite log (Log1) with the test country
// tables loaded and home at 52.5 N 13.4 E; each test sets the radio it needs.
// Main thread only.

#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "controls/gui/EditQZ.h"
#include "logstore/QSOSave.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "ui/QSOEntryHooks.h"
#include "ui/gui/QSOEntryForm.h"

#include <memory>

class TQSOEntryFixture : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    // The entry acts only while the program runs; earlier tests may have
    // closed a main window.
    FAppState = AppState.load();
    AppState = asRunning;
    ASSERT_TRUE(OpenLog1());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
    MyData.HomeCoordinate = {52.5, 13.4};
    FSave = std::make_unique<TQSOSave>(*FModule, FSaveSettings);
    EntryRadioSource() = nullptr;
    EntryCheckServices() = {};
    QSOEntryHooks() = {};
  }
  void TearDown() override
  {
    FForm.reset();
    FSave.reset();
    EntryRadioSource() = nullptr;
    EntryCheckServices() = {};
    QSOEntryHooks() = {};
    FreeCountryTables();
    AppState = FAppState;
    TLogStoreTest::TearDown();
  }
  // The window, made and shown at the first call.
  TQSOEntryForm& Form()
  {
    if (!FForm) {
      FForm = std::make_unique<TQSOEntryForm>(*FModule, *FSave, FView.get());
      FForm->show();
      FForm->activateWindow();
      FForm->CallEdit->setFocus();
    }
    return *FForm;
  }

  TQSOSaveSettings FSaveSettings;
  std::unique_ptr<TQSOSave> FSave;
  std::unique_ptr<TQSOEntryForm> FForm;
  TAppState FAppState = asCreated;
};
