#pragma once
// The QSO entry window on a real SQLite log (Log1) with the test country
// tables loaded and home at 52.5 N 13.4 E; each test sets the radio it needs.
// Main thread only.

#include "Utils/GlobalVariable.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "controls/gui/EditQZ.h"
#include "logstore/QSOSave.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "ui/EntryRadio.h"
#include "ui/gui/QSOEntryForm.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// The main radio's switches, noted as the entry works them.
class TRecordingEntryRadio final : public TEntryRadio {
public:
  void SetActiveRadio(int Radio) override { ActiveRadio = Radio; }
  void SelectRadioBackEnd(const QString& BackEnd) override { BackEnds << BackEnd; }
  void SetGrabFocus(bool On, int IntervalMs) override { GrabFocus.emplace_back(On, IntervalMs); }

  int ActiveRadio = 0;
  QStringList BackEnds;
  std::vector<std::pair<bool, int>> GrabFocus;
};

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
  }
  void TearDown() override
  {
    FForm.reset();
    FSave.reset();
    SetViewIniFile(nullptr);
    FreeCountryTables();
    AppState = FAppState;
    TLogStoreTest::TearDown();
  }
  // Without a radio pair the entry's radio is the state saved in the
  // program's view settings: the fixture's view keeps this one.
  void UseSavedRadio(quint64 FreqHz, const char* Mode)
  {
    FView->WriteUInt64("CATSetup", "SavedFreq", FreqHz);
    FView->WriteString("CATSetup", "SavedModeName", Mode);
    SetViewIniFile(FView.get());
  }
  // The window, made and shown at the first call.
  TQSOEntryForm& Form()
  {
    if (!FForm) {
      FForm = std::make_unique<TQSOEntryForm>(*FModule, *FSave, FView.get(), &FRadio);
      FForm->show();
      FForm->activateWindow();
      FForm->CallEdit->setFocus();
    }
    return *FForm;
  }

  TRecordingEntryRadio FRadio;
  TQSOSaveSettings FSaveSettings;
  std::unique_ptr<TQSOSave> FSave;
  std::unique_ptr<TQSOEntryForm> FForm;
  TAppState FAppState = asCreated;
};
