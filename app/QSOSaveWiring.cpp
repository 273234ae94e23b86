#include "app/QSOSaveWiring.h"

#include "app/ContestRegistration.h"
#include "app/SpotHooks.h"
#include "logstore/QSOSave.h"
#include "ui/MainFormHooks.h"

void RegisterQSOSaveHooks()
{
  TQSOSaveHooks& hooks = ProgramSaveHooks();
  hooks.RecalcColorForSpots = RecolourSpotsOfCountry;
  hooks.ContestWindowOpen = ContestWindowOpen;
  hooks.RecalculateContest = RecalculateOpenContest;
}
