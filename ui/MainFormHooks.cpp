#include "ui/MainFormHooks.h"

#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"

TMainFormHooks& MainFormHooks()
{
  static TMainFormHooks hooks;
  return hooks;
}

TLogDataModuleHooks& ProgramLogDataModuleHooks()
{
  static TLogDataModuleHooks hooks;
  return hooks;
}

TQSOSaveHooks& ProgramSaveHooks()
{
  static TQSOSaveHooks hooks;
  return hooks;
}

void ClearMainFormHooks()
{
  MainFormHooks() = TMainFormHooks();
  ProgramLogDataModuleHooks() = TLogDataModuleHooks();
  ProgramSaveHooks() = TQSOSaveHooks();
}
