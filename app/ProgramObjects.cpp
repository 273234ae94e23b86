#include "app/ProgramObjects.h"

#include "app/CompanionHooks.h"
#include "app/RadioHooks.h"

void TAppProgramObjects::RadioSetupClosed(int NumberRadio, bool Reopen)
{
  ::RadioSetupClosed(NumberRadio, Reopen);
}

void TAppProgramObjects::MapProgramItemToggled(const QString& MenuName)
{
  ::MapProgramItemToggled(MenuName);
}
