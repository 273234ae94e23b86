#include "ui/gui/MainForm.h"

// The main form's spot machine steps: it makes the hidden spot machine
// window at start-up, connects its sources with each view, closes them when
// a view closes and frees the window at the end. Apart from MainForm.cpp,
// since the window's table header and the save's header each declare a
// TDataSetState.

#include "Utils/CountryStatus.h"
#include "Utils/gui/AlarmSoundPlayerQt.h"
#include "spots/SpotFiles.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"

#include <memory>

void TMainForm::CreateSpotMachine()
{
  if (FLinks.SpotMachine == nullptr) {
    return;
  }
  auto machine = std::make_unique<TSpotMachine>(FDataFolder, SpotServerExecutable(FProgramFolder),
                                                *FGlobalThreadSaveVariable, *FMainIni, FLinks.SpotMachine->Questions());
  FSpotMachineForm = new TSpotMachineForm(std::move(machine), this);
  FLinks.SpotMachine->Connect(*FSpotMachineForm);
  // The spot machine's player rings the country-status alarms.
  SetAlarmSoundPlayer(std::make_shared<TAlarmSoundPlayerQt>());
}

// Every view (the first always) loads the spot data and connects the
// sources anew.
void TMainForm::RestoreSpots()
{
  if (FSpotMachineForm) {
    FSpotMachineForm->Machine().InitSpotsData();
    FSpotMachineForm->Machine().RequestToConnect();
  }
}

void TMainForm::StopSpots()
{
  if (FSpotMachineForm) {
    FSpotMachineForm->Machine().CloseConnect();
  }
}

void TMainForm::FreeSpotMachine()
{
  if (FSpotMachineForm) {
    SetAlarmSoundPlayer(nullptr);
    delete FSpotMachineForm.data();
  }
}
