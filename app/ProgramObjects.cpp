#include "app/ProgramObjects.h"

#include "app/CompanionHooks.h"
#include "app/LogStoreHooks.h"
#include "app/RadioHooks.h"
#include "app/SetupDialogCommand.h"
#include "app/SpotHooks.h"
#include "online/gui/CheckNewVersionForm.h"
#include "refdata/SolarIndex.h"
#include "refdata/TimeSync.h"
#include "ui/gui/MainMenuCommands.h"

void TAppProgramObjects::RadioSetupClosed(int NumberRadio, bool Reopen)
{
  ::RadioSetupClosed(NumberRadio, Reopen);
}

void TAppProgramObjects::MapProgramItemToggled(const QString& MenuName)
{
  ::MapProgramItemToggled(MenuName);
}

void TAppProgramSteps::LoadCWServer(TMainForm& Form)
{
  ::LoadCWServer(Form);
}

void TAppProgramSteps::LoadSpotServer(TMainForm& Form)
{
  ::LoadSpotServer(Form);
}

void TAppProgramSteps::DeinitSpotServer()
{
  ::DeinitSpotServer();
}

void TAppProgramSteps::DeinitCwServer()
{
  ::DeinitCwServer();
}

void TAppProgramSteps::EndCompanionProcesses()
{
  ::DeinitCwServer();
  ::DeinitSpotServer();
}

void TAppProgramSteps::MapPrograms(bool Start)
{
  ApplyMapPrograms(Start);
}

bool TAppProgramSteps::CreateDataBaseModule()
{
  return CreateReferenceDataBases();
}

void TAppProgramSteps::FreeDataBaseModule()
{
  FreeReferenceDataBases();
}

void TAppProgramSteps::LoadSolarIndexes()
{
  FetchSolarIndex();
}

void TAppProgramSteps::StartNewVersionCheck(TMainForm& Form)
{
  if (Form.MainIni() != nullptr) {
    ::StartNewVersionCheck(UpdateContextOf(Form));
  }
}

void TAppProgramSteps::StopThreads()
{
  FreeSynchronizeTimeThread();
  FreeGetSolarIndexThread();
}

void TAppProgramSteps::OpenSettingsDialog(TMainForm& Form, const QString& Prompt)
{
  RunSetupDialog(Form, Prompt);
}
